// Our own compiled type-library format, as tools/idlc writes it
// (platform/typelib_format.h describes it).

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/typelib_format.h"
#include "type_model.h"

namespace tlbcheck {
namespace {

namespace format = zplatform::typelib_format;

// A forward-only cursor over little-endian data: each read starts where the previous one ended and
// throws on truncation, so callers must read every field in the stored order, even ones they
// discard.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& data) : data_(data) {}

  const unsigned char* Bytes(std::size_t n) {
    // at_ is only advanced after this check passes, so it never exceeds the size and the
    // subtraction cannot wrap.
    if (n > data_.size() - at_) throw std::runtime_error("ZTLB: truncated");
    const unsigned char* p = data_.data() + at_;
    at_ += n;
    return p;
  }
  std::uint32_t U(std::size_t n) {
    const unsigned char* p = Bytes(n);
    std::uint32_t v = 0;
    // Bytes are assembled low byte first; with n = 2, the bytes 0x34 0x12 give 0x1234.
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
  }
  // A 4-byte count of 16-bit units follows, each kept as one char; a count of 3 consumes 10 bytes.
  std::string Str() {
    const std::uint32_t count = U(4);
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t unit = U(2);
      if (unit >= 0x80) throw std::runtime_error("ZTLB: a name that is not ASCII");
      out.push_back(static_cast<char>(unit));
    }
    return out;
  }
  std::string Guid() { return GuidText(Bytes(16)); }
  // Consumes a type description without keeping it; pointer and array descriptions nest the
  // described type recursively, and a user-defined one carries a 4-byte reference.
  void TypeDesc() {
    const std::uint32_t vt = U(2);
    if (vt == 26 || vt == 27) TypeDesc();  // VT_PTR, VT_SAFEARRAY
    else if (vt == 29) U(4);                // VT_USERDEFINED
  }
  // Skips a default value, whose size is chosen by its variant type; an unlisted type throws
  // because its size is unknown.
  void Value() {
    const std::uint32_t vt = U(2);
    switch (vt) {
      case 0: case 1: break;                             // VT_EMPTY, VT_NULL
      case 8: Str(); break;                              // VT_BSTR
      case 16: case 17: case 11: Bytes(vt == 11 ? 2 : 1); break;  // VT_I1, VT_UI1, VT_BOOL
      case 2: case 18: Bytes(2); break;                  // VT_I2, VT_UI2
      case 3: case 19: case 4: case 10: case 22: case 23: Bytes(4); break;
      case 5: case 6: case 7: case 20: case 21: Bytes(8); break;
      default: throw std::runtime_error("ZTLB: a default value of type " + std::to_string(vt));
    }
  }

 private:
  const std::vector<unsigned char>& data_;
  std::size_t at_ = 0;
};

}  // namespace

// The first three GUID fields are stored low byte first, so their bytes are reversed; the last
// eight are printed in order. 36 characters plus the terminator fill text.
std::string GuidText(const unsigned char* b) {
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

Library ReadZtlb(const std::vector<unsigned char>& data) {
  Reader in(data);
  if (std::memcmp(in.Bytes(4), format::kMagic, 4) != 0) throw std::runtime_error("ZTLB: not a type library");
  if (in.U(2) != format::kFormatVersion) throw std::runtime_error("ZTLB: unknown format version");
  in.U(2);
  Library lib;
  lib.guid = in.Guid();
  in.U(2), in.U(2), in.U(4), in.U(2);  // version, lcid, flags
  lib.name = in.Str();
  in.Str(), in.U(4), in.Str();  // doc, help context, help file
  const std::uint32_t count = in.U(4);
  // Bases are kept by type index and resolved only after every name is read, because a base may be
  // a later type.
  std::vector<std::int32_t> bases;
  for (std::uint32_t t = 0; t < count; ++t) {
    Type type;
    const std::uint32_t kind = in.U(1);
    type.guid = in.Guid();
    type.name = in.Str();
    in.Str(), in.U(4), in.U(2), in.U(2), in.U(2);  // doc, help context, flags, version
    std::int32_t base = 0;
    if (kind == format::kCoclass) {
      type.kind = Type::kCoclass;
      const std::uint32_t n = in.U(4);
      // Each implemented interface is a 4-byte and a 2-byte field, skipped.
      for (std::uint32_t i = 0; i < n; ++i) in.U(4), in.U(2);
    } else {
      // Every kind other than a coclass is read as an interface record.
      type.kind = Type::kInterface;
      type.dual = kind == format::kDualInterface;
      base = static_cast<std::int32_t>(in.U(4));
      const std::uint32_t functions = in.U(4);
      for (std::uint32_t f = 0; f < functions; ++f) {
        Function function;
        function.memid = static_cast<std::int32_t>(in.U(4));
        function.invkind = static_cast<int>(in.U(2));
        in.U(2);
        function.name = in.Str();
        in.Str(), in.U(4);
        in.TypeDesc();
        function.params = static_cast<int>(in.U(2));
        // Each parameter has a name, 16-bit flags and a type description, and a default value only
        // when the flag bit is set.
        for (int p = 0; p < function.params; ++p) {
          in.Str();
          const std::uint32_t flags = in.U(2);
          in.TypeDesc();
          if (flags & 0x20) in.Value();  // PARAMFLAG_FHASDEFAULT
        }
        type.functions.push_back(std::move(function));
      }
    }
    bases.push_back(base);
    lib.types.push_back(std::move(type));
  }
  for (std::size_t t = 0; t < lib.types.size(); ++t) {
    if (lib.types[t].kind == Type::kCoclass) continue;
    const std::int32_t base = bases[t];
    // The special markers are checked before the index; with five types, base 2 takes the third
    // type's name, and 5 or a negative value throws.
    if (base == format::kBaseIDispatch)
      lib.types[t].base = "IDispatch";
    else if (base == format::kBaseIUnknown)
      lib.types[t].base = "IUnknown";
    else if (base >= 0 && static_cast<std::size_t>(base) < lib.types.size())
      lib.types[t].base = lib.types[static_cast<std::size_t>(base)].name;
    else
      throw std::runtime_error("ZTLB: bad base of " + lib.types[t].name);
  }
  return lib;
}

}  // namespace tlbcheck

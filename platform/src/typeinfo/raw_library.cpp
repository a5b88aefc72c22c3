/*
 * Parses the compiled type-library byte format into a RawLibrary and then checks it. ReadLibrary
 * drives a bounds-checked Cursor through the header, the types and their functions, parameters,
 * type descriptions and default values. It rejects any count that the remaining data could not
 * hold. On success it finishes with CheckLibrary in non-system mode, which checks references
 * between types and base chains, and checks each function through CheckFunc. Libraries built in
 * code call CheckLibrary or CheckFunction directly.
 */
#include "raw_library.h"

#include <cstring>

#include "platform/com_error.h"
#include "platform/typelib_format.h"

namespace zplatform::typeinfo {
namespace {

namespace fmt = typelib_format;

// A cursor over the data that cannot read past its end; a failed read
// leaves it failed, and every later read fails too.
class Cursor {
 public:
  // The cursor only points at the data and does not copy it, so the data must stay valid while the
  // cursor is in use.
  Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  // True only when no read failed and every byte was consumed; ReadLibrary uses it to reject
  // trailing bytes.
  bool AtEnd() const { return ok_ && pos_ == size_; }

  // A failed read zeroes its output, so callers can chain reads and test ok() once. The test uses
  // size_ - pos_ rather than pos_ + n, so a huge n cannot wrap around.
  bool Bytes(void* out, std::size_t n) {
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  std::uint8_t U8() {
    std::uint8_t v = 0;
    Bytes(&v, 1);
    return v;
  }
  // Little-endian: bytes 0x34 0x12 give 0x1234. U32 and U64 build on this, so U32 reads the bytes
  // 01 02 03 04 as 0x04030201.
  std::uint16_t U16() {
    unsigned char b[2];
    Bytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t U32() {
    std::uint32_t lo = U16();
    std::uint32_t hi = U16();
    return lo | (hi << 16);
  }
  std::uint64_t U64() {
    std::uint64_t lo = U32();
    std::uint64_t hi = U32();
    return lo | (hi << 32);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // A count of UTF-16 units followed by the units. The count is checked against the bytes left
  // before anything is allocated. For example, with 5 bytes left a count of 3 needs 6 bytes and
  // fails, so a damaged count cannot force a huge allocation.
  std::u16string Str() {
    std::uint32_t n = U32();
    if (!ok_ || (size_ - pos_) / 2 < n) {
      ok_ = false;
      return {};
    }
    std::u16string s(n, u'\0');
    for (std::uint32_t i = 0; i < n; ++i) s[i] = U16();
    return s;
  }
  // The first three GUID fields are read little-endian and Data4 as 8 raw bytes.
  GUID Guid() {
    GUID g{};
    g.Data1 = U32();
    g.Data2 = U16();
    g.Data3 = U16();
    Bytes(g.Data4, 8);
    return g;
  }
  void Fail() { ok_ = false; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Bounds VT_PTR and VT_SAFEARRAY wrapping both when reading and when checking. Depths 0 to 8 pass,
// so at most eight wrappers can surround a base type, and this also bounds the recursion.
constexpr int kMaxTypeNesting = 8;

// The types a VARIANT can hold by value, as the type information names them.
bool IsValueType(VARTYPE vt) {
  switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR: case VT_DISPATCH:
    case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Reads a tag and, for a pointer or safearray, exactly one nested descriptor. For VT_USERDEFINED
// it reads a type index that CheckTypeDesc bounds later. Other tags are not judged here.
bool ReadTypeDesc(Cursor& c, RawTypeDesc& t, int depth) {
  if (depth > kMaxTypeNesting) return false;
  t.vt = c.U16();
  if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY) {
    t.inner.resize(1);
    return ReadTypeDesc(c, t.inner[0], depth + 1);
  }
  if (t.vt == VT_USERDEFINED) t.userType = c.U32();
  return c.ok();
}

// The width of a default value follows its tag: 1, 2, 4 or 8 bytes go into bits, and VT_BSTR reads
// a string. Empty and null carry no bytes. Any other tag is refused, so a default of such a type
// can never be read.
bool ReadValue(Cursor& c, RawValue& v) {
  v.vt = c.U16();
  switch (v.vt) {
    case VT_EMPTY: case VT_NULL: break;
    case VT_I1: case VT_UI1: v.bits = c.U8(); break;
    case VT_I2: case VT_UI2: case VT_BOOL: v.bits = c.U16(); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: v.bits = c.U32(); break;
    case VT_I8: case VT_UI8: case VT_CY: case VT_R8: case VT_DATE: v.bits = c.U64(); break;
    case VT_BSTR: v.text = c.Str(); break;
    default: return false;
  }
  return c.ok();
}

// A safearray's element must be a plain value type, so no nested pointer, array or user type is
// allowed. A pointer may point to anything that itself passes. A user-defined reference must name
// an existing type that is not a coclass.
bool CheckTypeDesc(const RawTypeDesc& t, const RawLibrary& lib, int depth) {
  if (depth > kMaxTypeNesting) return false;
  switch (t.vt) {
    case VT_PTR:
      return t.inner.size() == 1 && CheckTypeDesc(t.inner[0], lib, depth + 1);
    case VT_SAFEARRAY:
      return t.inner.size() == 1 && IsValueType(t.inner[0].vt);
    case VT_USERDEFINED:
      return t.userType < lib.types.size() && lib.types[t.userType].kind != fmt::kCoclass;
    case VT_VOID: case VT_HRESULT:
      return true;
    default:
      return IsValueType(t.vt);
  }
}

// These are the rules Invoke depends on. For example, HRESULT f([out, retval] long* r) passes. It
// fails if r is not last, is not a pointer or lacks [out], or if the result is not HRESULT.
bool CheckFunc(const RawFunc& f, const RawLibrary& lib) {
  if (f.invkind != INVOKE_FUNC && f.invkind != INVOKE_PROPERTYGET && f.invkind != INVOKE_PROPERTYPUT &&
      f.invkind != INVOKE_PROPERTYPUTREF) {
    return false;
  }
  // The 0x7FFF limit keeps the parameter count within a signed 16-bit count.
  if (f.params.size() > 0x7FFF || !CheckTypeDesc(f.result, lib, 0)) return false;
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    const RawParam& p = f.params[i];
    // void and HRESULT are valid only as results and never as parameter types.
    if (!CheckTypeDesc(p.type, lib, 0) || p.type.vt == VT_VOID || p.type.vt == VT_HRESULT) return false;
    if ((p.flags & PARAMFLAG_FRETVAL) &&
        (i + 1 != f.params.size() || p.type.vt != VT_PTR || !(p.flags & PARAMFLAG_FOUT) || f.result.vt != VT_HRESULT)) {
      return false;
    }
    if (p.flags & PARAMFLAG_FLCID) return false;  // not supported by Invoke
    if (p.flags & PARAMFLAG_FHASDEFAULT) {
      VARTYPE dv = p.defaultValue.vt;
      // A default must hold a value. Unless the parameter is a VARIANT, it must carry exactly the
      // parameter's own tag, so a VT_I4 parameter with a VT_I2 default is refused.
      if (dv == VT_EMPTY || (p.type.vt != VT_VARIANT && dv != p.type.vt)) return false;
    }
  }
  return true;
}

}  // namespace

bool CheckFunction(const RawFunc& f, const RawLibrary& lib) { return CheckFunc(f, lib); }

// system chooses where base chains must end: at kNoBase inside the system library, and elsewhere
// at the IDispatch marker for duals or the IUnknown marker for other interfaces.
HRESULT CheckLibrary(const RawLibrary& lib, bool system) {
  const std::size_t count = lib.types.size();
  for (std::size_t i = 0; i < count; ++i) {
    const RawType& t = lib.types[i];
    if (t.kind == fmt::kCoclass) {
      // A coclass carries only implemented types, and each must be an existing non-coclass index.
      if (!t.funcs.empty()) return TYPE_E_INVDATAREAD;
      for (const auto& impl : t.impls) {
        if (impl.type >= count || lib.types[impl.type].kind == fmt::kCoclass) return TYPE_E_INVDATAREAD;
      }
      continue;
    }
    if (t.kind != fmt::kDualInterface && t.kind != fmt::kUnknownInterface) return TYPE_E_INVDATAREAD;
    // The 0xFFFF limit keeps the function count within 16 bits.
    if (!t.impls.empty() || t.funcs.size() > 0xFFFF) return TYPE_E_INVDATAREAD;
    // The base chain must end at a system interface (or, in the system
    // library itself, at IUnknown), and a dual interface at IDispatch.
    std::int32_t base = t.base;
    std::size_t steps = 0;
    while (base >= 0) {
      // steps bounds the walk. A chain longer than the number of types must revisit a type, so a
      // cycle such as 0 to 1 to 0 fails here instead of looping.
      if (static_cast<std::size_t>(base) >= count || ++steps > count) return TYPE_E_INVDATAREAD;
      const RawType& b = lib.types[static_cast<std::size_t>(base)];
      // A dual may derive only from duals. An ordinary interface may name a dual as its base, but
      // its chain then ends where the dual's does, at the IDispatch marker, and it fails the root
      // test below.
      if (b.kind == fmt::kCoclass || (t.kind == fmt::kDualInterface && b.kind != fmt::kDualInterface)) {
        return TYPE_E_INVDATAREAD;
      }
      base = b.base;
    }
    std::int32_t root = system ? kNoBase : (t.kind == fmt::kDualInterface ? fmt::kBaseIDispatch : fmt::kBaseIUnknown);
    if (base != root) return TYPE_E_INVDATAREAD;
    for (const auto& f : t.funcs) {
      if (!CheckFunc(f, lib)) return TYPE_E_INVDATAREAD;
    }
  }
  return S_OK;
}

// lib is filled as reading goes, so on failure it holds a partial result that the caller must
// discard.
HRESULT ReadLibrary(const void* data, std::size_t size, RawLibrary& lib) {
  if (data == nullptr) return E_INVALIDARG;
  Cursor c(static_cast<const unsigned char*>(data), size);
  char magic[4];
  c.Bytes(magic, 4);
  std::uint16_t version = c.U16();
  c.U16();
  // A buffer too short for the header fails ok() and is reported as an unsupported format rather
  // than as damage. The second 16-bit field is read and ignored.
  if (!c.ok() || std::memcmp(magic, fmt::kMagic, 4) != 0 || version != fmt::kFormatVersion) {
    return TYPE_E_UNSUPFORMAT;
  }
  lib.libid = c.Guid();
  lib.major = c.U16();
  lib.minor = c.U16();
  lib.lcid = c.U32();
  lib.flags = c.U16();
  lib.name = c.Str();
  lib.doc = c.Str();
  lib.helpContext = c.U32();
  lib.helpFile = c.Str();
  std::uint32_t typeCount = c.U32();
  // Every type takes at least 40 bytes: a count beyond that is damage, not a
  // reason to reserve memory.
  if (!c.ok() || typeCount > size / 40) return TYPE_E_INVDATAREAD;
  lib.types.resize(typeCount);
  for (auto& t : lib.types) {
    t.kind = c.U8();
    t.guid = c.Guid();
    t.name = c.Str();
    t.doc = c.Str();
    t.helpContext = c.U32();
    t.flags = c.U16();
    t.major = c.U16();
    t.minor = c.U16();
    if (t.kind == fmt::kCoclass) {
      std::uint32_t n = c.U32();
      // Each implemented type takes 6 bytes (a 32-bit index and 16-bit flags), so n cannot exceed
      // size / 6. Functions and parameters are bounded the same way below, by size / 20 and size /
      // 8.
      if (!c.ok() || n > size / 6) return TYPE_E_INVDATAREAD;
      t.impls.resize(n);
      for (auto& impl : t.impls) {
        impl.type = c.U32();
        impl.flags = c.U16();
      }
      continue;
    }
    if (t.kind != fmt::kDualInterface && t.kind != fmt::kUnknownInterface) return TYPE_E_INVDATAREAD;
    t.base = c.I32();
    // Negative bases other than the two markers are refused here. Whether a non-negative base
    // names an existing type is left to CheckLibrary.
    if (t.base < 0 && t.base != fmt::kBaseIDispatch && t.base != fmt::kBaseIUnknown) return TYPE_E_INVDATAREAD;
    std::uint32_t n = c.U32();
    if (!c.ok() || n > size / 20) return TYPE_E_INVDATAREAD;
    t.funcs.resize(n);
    for (auto& f : t.funcs) {
      f.memid = c.I32();
      f.invkind = c.U16();
      f.flags = c.U16();
      f.name = c.Str();
      f.doc = c.Str();
      f.helpContext = c.U32();
      if (!ReadTypeDesc(c, f.result, 0)) return TYPE_E_INVDATAREAD;
      std::uint16_t pn = c.U16();
      if (!c.ok() || pn > size / 8) return TYPE_E_INVDATAREAD;
      f.params.resize(pn);
      for (auto& p : f.params) {
        p.name = c.Str();
        p.flags = c.U16();
        if (!ReadTypeDesc(c, p.type, 0)) return TYPE_E_INVDATAREAD;
        // A default value is present in the data only for parameters flagged
        // PARAMFLAG_FHASDEFAULT.
        if ((p.flags & PARAMFLAG_FHASDEFAULT) && !ReadValue(c, p.defaultValue)) return TYPE_E_INVDATAREAD;
      }
    }
  }
  // Trailing bytes mean the counts did not describe the data.
  if (!c.AtEnd()) return TYPE_E_INVDATAREAD;
  return CheckLibrary(lib, false);
}

}  // namespace zplatform::typeinfo

// The system's compiled type-library format ("MSFT"), as widl writes it: a
// header, the offsets of the type records, a directory of segments (type
// records, references, GUIDs, names, ...), and per type a block of function
// records. Only what the comparison needs is read; every offset is checked.

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "type_model.h"

namespace tlbcheck {
namespace {

constexpr std::uint32_t kMagic = 0x5446534D;  // "MSFT"
constexpr int kHeaderSize = 0x54;
constexpr int kSegments = 15;
enum Segment { kTypeInfo = 0, kImpInfo, kImpFiles, kRefTab, kGuidHash, kGuid, kNameHash, kName };
constexpr int kTypeInfoSize = 0x64;

class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& data) : data_(data) {}

  std::int32_t I32(std::size_t at) const {
    Need(at, 4);
    std::int32_t v;
    std::memcpy(&v, data_.data() + at, 4);
    return v;
  }
  std::int16_t I16(std::size_t at) const {
    Need(at, 2);
    std::int16_t v;
    std::memcpy(&v, data_.data() + at, 2);
    return v;
  }
  const unsigned char* Bytes(std::size_t at, std::size_t n) const {
    Need(at, n);
    return data_.data() + at;
  }
  void Need(std::size_t at, std::size_t n) const {
    if (at > data_.size() || n > data_.size() - at) throw std::runtime_error("MSFT: offset past the end of the data");
  }

 private:
  const std::vector<unsigned char>& data_;
};

struct Layout {
  std::size_t segment_offset[kSegments] = {};
  std::size_t segment_length[kSegments] = {};
};

std::string NameAt(const Reader& in, const Layout& layout, std::int32_t offset) {
  if (offset < 0) return {};
  const std::size_t at = layout.segment_offset[kName] + static_cast<std::size_t>(offset);
  // hreftype, next hash, then the length in the low byte.
  const std::size_t length = static_cast<std::size_t>(in.I32(at + 8)) & 0xFF;
  const unsigned char* chars = in.Bytes(at + 12, length);
  return std::string(reinterpret_cast<const char*>(chars), length);
}

std::string GuidAt(const Reader& in, const Layout& layout, std::int32_t offset) {
  if (offset < 0) return {};
  return GuidText(in.Bytes(layout.segment_offset[kGuid] + static_cast<std::size_t>(offset), 16));
}

}  // namespace

Library ReadMsft(const std::vector<unsigned char>& data) {
  Reader in(data);
  if (static_cast<std::uint32_t>(in.I32(0)) != kMagic) throw std::runtime_error("MSFT: not a type library");
  const std::int32_t varflags = in.I32(0x14);
  const std::int32_t count = in.I32(0x20);
  if (count < 0 || count > 100000) throw std::runtime_error("MSFT: bad type count");
  std::size_t at = kHeaderSize;
  if (varflags & 0x100) at += 4;  // the help-string DLL's name
  const std::size_t type_offsets = at;
  at += static_cast<std::size_t>(count) * 4;
  Layout layout;
  for (int i = 0; i < kSegments; ++i) {
    layout.segment_offset[i] = static_cast<std::size_t>(in.I32(at + i * 16));
    layout.segment_length[i] = static_cast<std::size_t>(in.I32(at + i * 16 + 4));
  }

  Library lib;
  lib.guid = GuidAt(in, layout, in.I32(0x08));
  lib.name = NameAt(in, layout, in.I32(0x38));

  // A reference to a type: an offset into the reference table for an
  // implemented interface; the base of an interface (datatype1) is an
  // hreftype: a multiple of 0x64 for a type of this library, or, with bit 0
  // set, an import (offset into the import table + 1).
  auto TypeName = [&](std::int32_t hreftype) -> std::string {
    if (hreftype == -1) return {};
    if (hreftype & 1) {
      const std::size_t imp = layout.segment_offset[kImpInfo] + static_cast<std::size_t>(hreftype & ~3);
      // count/flags, impfile offset, then the GUID offset (or the index when not by GUID).
      const std::int32_t guid_offset = in.I32(imp + 8);
      const std::string guid = GuidAt(in, layout, guid_offset);
      if (guid == "00020400-0000-0000-C000-000000000046") return "IDispatch";
      if (guid == "00000000-0000-0000-C000-000000000046") return "IUnknown";
      return "import:" + guid;
    }
    const std::size_t index = static_cast<std::size_t>(hreftype) / kTypeInfoSize;
    const std::size_t base = layout.segment_offset[kTypeInfo] + index * kTypeInfoSize;
    return NameAt(in, layout, in.I32(base + 0x34));
  };

  for (std::int32_t t = 0; t < count; ++t) {
    const std::size_t base = layout.segment_offset[kTypeInfo] + static_cast<std::size_t>(in.I32(type_offsets + t * 4));
    Type type;
    const std::int32_t typekind = in.I32(base);
    const int kind = typekind & 0xF;
    type.kind = kind == 3   ? Type::kInterface
                : kind == 4 ? Type::kDispatchInterface
                : kind == 5 ? Type::kCoclass
                            : Type::kOther;
    const std::int32_t memoffset = in.I32(base + 0x04);
    const std::int32_t elements = in.I32(base + 0x18);
    type.guid = GuidAt(in, layout, in.I32(base + 0x2C));
    const std::int32_t flags = in.I32(base + 0x30);
    type.dual = (flags & 0x40) != 0;  // TYPEFLAG_FDUAL
    type.name = NameAt(in, layout, in.I32(base + 0x34));
    const std::int32_t datatype1 = in.I32(base + 0x54);
    if (type.kind == Type::kInterface || type.kind == Type::kDispatchInterface) type.base = TypeName(datatype1);

    const int functions = elements & 0xFFFF;
    const int variables = (elements >> 16) & 0xFFFF;
    if (functions > 0 && memoffset > 0) {
      const std::size_t block = static_cast<std::size_t>(memoffset);
      const std::size_t records_size = static_cast<std::size_t>(in.I32(block));
      const std::size_t records = block + 4;
      const std::size_t memids = records + records_size;
      const std::size_t names = memids + static_cast<std::size_t>(functions + variables) * 4;
      struct Slot {
        int vtable_offset;
        Function function;
      };
      std::vector<Slot> slots;
      std::size_t record = records;
      for (int f = 0; f < functions; ++f) {
        const std::size_t size = static_cast<std::size_t>(in.I32(record)) & 0xFFFF;
        if (size < 24) throw std::runtime_error("MSFT: bad function record in " + type.name);
        Slot slot;
        slot.vtable_offset = in.I16(record + 12);
        const std::int32_t fkccic = in.I32(record + 16);
        slot.function.invkind = (fkccic >> 3) & 0xF;
        slot.function.params = in.I16(record + 20);
        slot.function.memid = in.I32(memids + static_cast<std::size_t>(f) * 4);
        slot.function.name = NameAt(in, layout, in.I32(names + static_cast<std::size_t>(f) * 4));
        slots.push_back(slot);
        record += size;
      }
      std::stable_sort(slots.begin(), slots.end(),
                       [](const Slot& a, const Slot& b) { return a.vtable_offset < b.vtable_offset; });
      for (auto& slot : slots) type.functions.push_back(slot.function);
    }
    lib.types.push_back(std::move(type));
  }
  return lib;
}

}  // namespace tlbcheck

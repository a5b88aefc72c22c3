#include "core/content/representation/xml_representation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>

#include <pugixml.hpp>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define ZENDRA_LOWER_BLOCKS 1
#endif

#include "core/content/xml/xml_loader.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "foundation/errors/errors.h"

namespace core::zendra::content::representation::xsd {

namespace {

using utils::exception::Exception;
namespace errors = addin::errors;

constexpr std::int32_t kMembersPerKind = 1000;
constexpr std::int32_t kFirstInvalidDispId = 9000;
constexpr std::u16string_view kLoweredSimpleContentName = u"simplecontentvalue";

// The text of an element: its first text or CDATA child, or "".
std::string TextOf(const pugi::xml_node& element) { return element.text().get(); }

// --- writing -------------------------------------------------------------

void WriteNode(pugi::xml_node element, const XmlRepresentation& node);

enum class Kind { Simple, Child, ComplexList, SimpleList };

struct OrderedMember {
  unsigned int order;
  Kind kind;
  std::size_t index;
};

void WriteMember(pugi::xml_node element, const XmlRepresentation& node, const OrderedMember& member) {
  switch (member.kind) {
    case Kind::Simple: {
      const auto& simple = node.GetSimpleElements()[member.index];
      element.append_child(simple.GetName().c_str()).text().set(simple.GetValue().c_str());
      return;
    }
    case Kind::Child: {
      const auto& child = *node.GetChildren()[member.index];
      if (child.IsEmpty()) return;
      WriteNode(element.append_child(child.GetName().c_str()), child);
      return;
    }
    case Kind::ComplexList: {
      const auto& list = node.GetComplexElementLists()[member.index];
      if (list.IsEmpty()) return;
      if (list.GetGroupKind() == ElementList) {
        for (const auto& item : list.GetItems()) {
          if (!item->IsEmpty()) WriteNode(element.append_child(item->GetName().c_str()), *item);
        }
        return;
      }
      if (list.GetGroupKind() == Choice) list.ValidateChoice();
      // Group items have no element of their own.
      for (const auto& item : list.GetItems()) WriteNode(element, *item);
      return;
    }
    case Kind::SimpleList: {
      const auto& list = node.GetSimpleElementLists()[member.index];
      if (list.IsEmpty()) return;
      for (const auto& value : list.GetValues()) {
        element.append_child(list.GetName().c_str()).text().set(value.c_str());
      }
      return;
    }
  }
}

void WriteNode(pugi::xml_node element, const XmlRepresentation& node) {
  for (const auto& attribute : node.GetAttributes()) {
    // A required attribute is always written, empty or not.
    if (attribute.GetUse() != 0 && attribute.GetValue().empty()) continue;
    element.append_attribute(attribute.GetName().c_str()).set_value(attribute.GetValue().c_str());
  }

  std::vector<OrderedMember> members;
  const auto simple = node.GetSimpleElements();
  for (std::size_t i = 0; i < simple.size(); ++i) {
    if (!simple[i].GetValue().empty()) members.push_back({static_cast<unsigned int>(simple[i].GetUse()), Kind::Simple, i});
  }
  const auto children = node.GetChildren();
  for (std::size_t i = 0; i < children.size(); ++i) {
    members.push_back({static_cast<unsigned int>(children[i]->GetOrder()), Kind::Child, i});
  }
  const auto complexLists = node.GetComplexElementLists();
  for (std::size_t i = 0; i < complexLists.size(); ++i) {
    members.push_back({static_cast<unsigned int>(complexLists[i].GetOrder()), Kind::ComplexList, i});
  }
  const auto simpleLists = node.GetSimpleElementLists();
  for (std::size_t i = 0; i < simpleLists.size(); ++i) {
    members.push_back({static_cast<unsigned int>(simpleLists[i].GetOrder()), Kind::SimpleList, i});
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const OrderedMember& a, const OrderedMember& b) { return a.order < b.order; });
  for (const auto& member : members) WriteMember(element, node, member);

  if (const auto& text = node.GetText()) element.append_child(pugi::node_pcdata).set_value(text->c_str());
}

// --- reading -------------------------------------------------------------

void ReadNode(const pugi::xml_node& element, XmlRepresentation& node);

void ReadChoiceList(const pugi::xml_node& element, XmlComplexElementList& list) {
  for (auto child = element.first_child(); child; child = child.next_sibling()) {
    const auto item = list.AddItem();
    for (auto& simple : item->GetSimpleElements()) {
      if (simple.GetName() == child.name()) {
        simple.SetValue(TextOf(child));
        break;
      }
    }
  }
}

// Items are read from the element's children in turn: each item takes the
// simple elements and children of the prototype in their order, skipping
// the ones the document lacks; a node that no member of a fresh item takes
// is passed over.
void ReadSequenceList(const pugi::xml_node& element, XmlComplexElementList& list) {
  auto current = element.first_child();
  if (!current) return;
  auto item = list.AddItem();
  std::size_t simpleCursor = 0;
  std::size_t childCursor = 0;
  auto mark = current;
  while (current) {
    const auto simple = item->GetSimpleElements();
    const auto children = item->GetChildren();
    if (simpleCursor >= simple.size() && childCursor >= children.size()) {
      if (current == mark) {
        current = current.next_sibling();
        mark = current;
      } else {
        item = list.AddItem();
        simpleCursor = 0;
        childCursor = 0;
        mark = current;
      }
      continue;
    }
    bool matched = false;
    if (simpleCursor < simple.size() && simple[simpleCursor].GetName() == current.name()) {
      simple[simpleCursor++].SetValue(TextOf(current));
      current = current.next_sibling();
      matched = true;
    }
    if (current && childCursor < children.size() && children[childCursor]->GetName() == current.name()) {
      ReadNode(current, *children[childCursor++]);
      current = current.next_sibling();
      matched = true;
    }
    if (matched) continue;
    // Nothing took the node: skip the expected member that comes first in
    // the schema (the simple element on a tie), so every pass progresses.
    if (simpleCursor >= simple.size()) {
      ++childCursor;
    } else if (childCursor >= children.size()) {
      ++simpleCursor;
    } else if (static_cast<unsigned int>(simple[simpleCursor].GetUse()) <=
               static_cast<unsigned int>(children[childCursor]->GetOrder())) {
      ++simpleCursor;
    } else {
      ++childCursor;
    }
  }
}

void ReadNode(const pugi::xml_node& element, XmlRepresentation& node) {
  for (auto& simple : node.GetSimpleElements()) {
    if (const auto found = element.child(simple.GetName().c_str())) simple.SetValue(TextOf(found));
  }
  for (auto& attribute : node.GetAttributes()) {
    if (const auto found = element.attribute(attribute.GetName().c_str())) attribute.SetValue(found.value());
  }
  for (const auto& child : node.GetChildren()) ReadNode(element.child(child->GetName().c_str()), *child);
  for (auto& list : node.GetComplexElementLists()) {
    switch (list.GetGroupKind()) {
      case Sequence:
      case GroupReference:
        ReadSequenceList(element, list);
        break;
      case Choice:
        if (!list.GetPrototype()->GetSimpleElements().empty()) {
          ReadChoiceList(element, list);
        } else {
          ReadNode(element, *list.AddItem());
        }
        break;
      default:
        for (auto found = element.child(list.GetName().c_str()); found;
             found = found.next_sibling(list.GetName().c_str())) {
          ReadNode(found, *list.AddItem());
        }
        break;
    }
  }
  for (auto& list : node.GetSimpleElementLists()) {
    for (auto found = element.child(list.GetName().c_str()); found;
         found = found.next_sibling(list.GetName().c_str())) {
      list.AddValue(TextOf(found));
    }
  }
  if (node.GetText()) node.SetText(TextOf(element));
}

class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const std::byte*>(data);
    out.insert(out.end(), bytes, bytes + size);
  }
  std::vector<std::byte> out;
};

}  // namespace

// --- lists ---------------------------------------------------------------

XmlRepresentationPtr XmlComplexElementList::AddItem() {
  items.push_back(prototype->Clone());
  return items.back();
}

bool XmlComplexElementList::IsEmpty() const {
  return std::all_of(items.begin(), items.end(), [](const XmlRepresentationPtr& item) { return item->IsEmpty(); });
}

void XmlComplexElementList::ValidateChoice() const {
  for (const auto& item : items) {
    std::vector<std::string_view> filled;
    for (const auto& child : item->GetChildren()) {
      if (!child->IsEmpty()) filled.push_back(child->GetName());
    }
    for (const auto& simple : item->GetSimpleElements()) {
      if (!simple.GetValue().empty()) filled.push_back(simple.GetName());
    }
    for (const auto& list : item->GetComplexElementLists()) {
      if (!list.IsEmpty()) filled.push_back(list.GetName());
    }
    for (const auto& list : item->GetSimpleElementLists()) {
      if (!list.IsEmpty()) filled.push_back(list.GetName());
    }
    if (filled.size() > 1) {
      std::string names;
      for (const auto& name : filled) {
        if (!names.empty()) names += ", ";
        names += name;
      }
      throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_CHOICE_BROKEN, names);
    }
  }
}

bool XmlSimpleElementList::IsEmpty() const {
  return std::all_of(values.begin(), values.end(), [](const std::string& value) { return value.empty(); });
}

// --- DISPIDs -------------------------------------------------------------

std::int32_t MemberKindToDispId(MemberKind kind, int index) {
  if (kind == MemberKind::NoMember) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_WRONG_REPRESENTATION_TYPE);
  return static_cast<std::int32_t>(kind) * kMembersPerKind + index;
}

Member DispIdToMemberKind(std::int32_t dispid) {
  // A negative DISPID would decode to a negative index of some kind.
  if (dispid < 0 || dispid >= kFirstInvalidDispId) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_WRONG_DISPID);
  return {static_cast<MemberKind>(dispid / kMembersPerKind), dispid % kMembersPerKind};
}

// --- the node ------------------------------------------------------------

namespace {

// Names are lowered and hashed in words of four UTF-16 units, so that a
// lookup costs a few steps per word rather than per unit. A name's last word
// is padded with zero units; lowered names are kept padded the same way, so
// that two of one length compare word by word.
constexpr std::size_t kWordUnits = 4;
constexpr std::uint64_t kLaneOnes = 0x0001000100010001ull;
constexpr std::uint64_t kLaneHighs = 0x8000800080008000ull;

constexpr std::size_t PaddedSize(std::size_t units) { return (units + kWordUnits - 1) / kWordUnits * kWordUnits; }

// A word's units are its lanes from the lowest; both of these compile to a
// single load or store where the order of bytes allows.
std::uint64_t LoadWord(const char16_t* units) {
  return std::uint64_t{units[0]} | std::uint64_t{units[1]} << 16 | std::uint64_t{units[2]} << 32 |
         std::uint64_t{units[3]} << 48;
}
void StoreWord(char16_t* units, std::uint64_t word) {
  for (std::size_t k = 0; k < kWordUnits; ++k) units[k] = static_cast<char16_t>(word >> (16 * k));
}

// The high bit of each lane whose unit, below 0x8000 like every lane given,
// is at least `bound` (1 or more): the sum stays inside the lane.
constexpr std::uint64_t LanesAtLeast(std::uint64_t word, std::uint16_t bound) {
  return (word + (0x8000u - bound) * kLaneOnes) & kLaneHighs;
}

// Four units lowered at once when each is one that lower_case_unit maps
// without its table (below U+0100, or U+0410 to U+045F): 'A'-'Z' and
// U+0410-U+042F gain 0x20, the rest stay. False for any other unit.
bool LowerWord(std::uint64_t word, std::uint64_t& lowered) {
  if ((word & kLaneHighs) != 0) return false;
  const std::uint64_t latin = ~LanesAtLeast(word, 0x100) & kLaneHighs;
  const std::uint64_t cyrillic = LanesAtLeast(word, 0x410);
  if ((latin | (cyrillic & ~LanesAtLeast(word, 0x460))) != kLaneHighs) return false;
  const std::uint64_t upper = (LanesAtLeast(word, u'A') & ~LanesAtLeast(word, u'Z' + 1)) |
                              (cyrillic & ~LanesAtLeast(word, 0x430));
  // Each lane's high bit, moved down to 0x20.
  lowered = word + (upper >> 10);
  return true;
}

#ifdef ZENDRA_LOWER_BLOCKS
// Eight units, two words, lowered at once as LowerWord lowers four; false
// for a block with any other unit. Units are compared signed after their
// top bit is flipped, which orders them as unsigned.
bool LowerBlock(__m128i block, __m128i& lowered) {
  const auto flipped = [](int unit) { return _mm_set1_epi16(static_cast<short>(unit - 0x8000)); };
  const __m128i units = _mm_xor_si128(block, _mm_set1_epi16(static_cast<short>(0x8000)));
  const __m128i cyrillic = _mm_cmpgt_epi16(units, flipped(0x40F));
  const __m128i fast = _mm_or_si128(_mm_cmplt_epi16(units, flipped(0x100)),
                                    _mm_and_si128(cyrillic, _mm_cmplt_epi16(units, flipped(0x460))));
  if (_mm_movemask_epi8(fast) != 0xFFFF) return false;
  const __m128i upper =
      _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(units, flipped(u'A' - 1)), _mm_cmplt_epi16(units, flipped(u'Z' + 1))),
                   _mm_and_si128(cyrillic, _mm_cmplt_epi16(units, flipped(0x430))));
  lowered = _mm_add_epi16(block, _mm_and_si128(upper, _mm_set1_epi16(0x20)));
  return true;
}
#endif

// A multiply per word, and a final mix that brings the high bits, where
// every unit has its effect, down to the low ones that pick a slot.
constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t HashStep(std::uint64_t hash, std::uint64_t word) { return (hash + word) * kHashFactor; }
constexpr std::uint64_t HashEnd(std::uint64_t hash, std::size_t units) {
  hash ^= units;
  hash ^= hash >> 32;
  hash *= 0xD6E8FEB86659FD93ull;
  return hash ^ (hash >> 32);
}

// The hash of lowered units padded to whole words.
std::uint64_t HashPadded(const char16_t* padded, std::size_t units) {
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < units; i += kWordUnits) hash = HashStep(hash, LoadWord(padded + i));
  return HashEnd(hash, units);
}

// A lowered name with its hash, as a lookup makes it; the text's buffer is
// padded to whole words.
struct HashedName {
  std::u16string_view text;
  std::uint64_t hash;
};

// Lowered names, each padded to whole words, and an open-addressed table of
// their hashes (a power of two long, at most half full) to the member of
// each.
class NameTable {
 public:
  // Room for `names` names without growing the table.
  explicit NameTable(std::size_t names) {
    std::size_t size = 4;
    while (size < 2 * names) size *= 2;
    slots.assign(size, Slot{});
    mask = size - 1;
  }

  // Keeps the first member of each name.
  void Add(std::u16string_view lowered, Member member) {
    const std::size_t offset = units.size();
    units.append(lowered);
    units.resize(offset + PaddedSize(lowered.size()), u'\0');
    const HashedName name{std::u16string_view(units).substr(offset, lowered.size()),
                          HashPadded(units.data() + offset, lowered.size())};
    std::size_t h = Probe(name);
    if (slots[h].size != kFree) {
      units.resize(offset);
      return;
    }
    slots[h] = Slot{name.hash, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(lowered.size()), member};
  }

  // The member of the name, or {NoMember, 0}.
  Member Find(const HashedName& name) const {
    const Slot& slot = slots[Probe(name)];
    return slot.size == kFree ? kNone : slot.member;
  }

 private:
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  static constexpr Member kNone{MemberKind::NoMember, 0};
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = kFree;
    Member member{};
  };

  // The slot of the name, or the free slot where it would go.
  std::size_t Probe(const HashedName& name) const {
    for (std::size_t h = static_cast<std::size_t>(name.hash) & mask;; h = (h + 1) & mask) {
      const Slot& slot = slots[h];
      if (slot.size == kFree) return h;
      if (slot.hash == name.hash && slot.size == name.text.size() &&
          SameWords(units.data() + slot.offset, name.text.data(), slot.size))
        return h;
    }
  }

  // Both padded to whole words.
  static bool SameWords(const char16_t* a, const char16_t* b, std::size_t units) {
    for (std::size_t i = 0; i < units; i += kWordUnits) {
      if (LoadWord(a + i) != LoadWord(b + i)) return false;
    }
    return true;
  }

  std::u16string units;
  std::vector<Slot> slots;
  std::size_t mask = 0;
};

}  // namespace

// Each member name lowered as the case-insensitive comparer lowers it, to
// the first member of that name in the order of the search; "Add" targets
// apart, simple lists before complex ones.
struct XmlRepresentation::NameIndex {
  explicit NameIndex(std::size_t names, std::size_t lists) : members(names), addTargets(lists) {}
  NameTable members;
  NameTable addTargets;
};

namespace {

// The word of the units from `units` on, of which `left` remain; those past
// the end are zero.
std::uint64_t WordAt(const char16_t* units, std::size_t left) {
  if (left >= kWordUnits) return LoadWord(units);
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < left; ++k) word |= std::uint64_t{units[k]} << (16 * k);
  return word;
}

// Up to a word of units lowered one by one, the rest of the word zero.
std::uint64_t LowerUnits(const char16_t* units, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < count; ++k) word |= std::uint64_t{zn1cutils::lower_case_unit(units[k])} << (16 * k);
  return word;
}

// A name lowered four units at a time, in place when it is short, so that a
// lookup allocates nothing, and hashed as it is lowered. Units outside the
// fast ranges go through lower_case_unit one by one. Lowering leaves
// surrogates as they are, so a name with a lone surrogate needs no check of
// its own: it cannot equal a member's name, which came from UTF-8.
class LoweredName {
 public:
  explicit LoweredName(std::u16string_view name) {
    const std::size_t padded = PaddedSize(name.size());
    char16_t* out = inline_;
    if (padded > kInline) {
      long_ = std::make_unique<char16_t[]>(padded);
      out = long_.get();
    }
    // While every block and word is in the fast ranges, the loops call
    // nothing, so their values stay in registers; the first that is not ends
    // them.
    const std::size_t size = name.size();
    std::uint64_t hash = 0;
    std::size_t i = 0;
#ifdef ZENDRA_LOWER_BLOCKS
    for (; i + 2 * kWordUnits <= size; i += 2 * kWordUnits) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + i));
      if (!LowerBlock(block, block)) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
      // The block's low word holds its first four units.
      hash = HashStep(hash, static_cast<std::uint64_t>(_mm_cvtsi128_si64(block)));
      hash = HashStep(hash, static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(block, block))));
    }
#endif
    for (; i < size; i += kWordUnits) {
      std::uint64_t word = WordAt(name.data() + i, size - i);
      if (!LowerWord(word, word)) break;
      StoreWord(out + i, word);
      hash = HashStep(hash, word);
    }
    for (; i < size; i += kWordUnits) {
      const std::uint64_t word = LowerUnits(name.data() + i, std::min(kWordUnits, size - i));
      StoreWord(out + i, word);
      hash = HashStep(hash, word);
    }
    text_ = std::u16string_view(out, name.size());
    hash_ = HashEnd(hash, name.size());
  }
  LoweredName(const LoweredName&) = delete;
  LoweredName& operator=(const LoweredName&) = delete;

  std::u16string_view text() const { return text_; }
  HashedName hashed() const { return {text_, hash_}; }

 private:
  static constexpr std::size_t kInline = 64;
  char16_t inline_[kInline];
  std::unique_ptr<char16_t[]> long_;
  std::u16string_view text_;
  std::uint64_t hash_ = 0;
};

// Names that are not UTF-8 cannot equal a lowered name: they are left out.
std::optional<std::u16string> Lowered(std::string_view name) {
  try {
    std::u16string units = zn1cutils::utf8_to_utf16(name);
    for (char16_t& unit : units) unit = zn1cutils::lower_case_unit(unit);
    return units;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

template <typename Records, typename Name>
void AddNames(NameTable& table, const Records& records, MemberKind kind, Name nameOf) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto lowered = Lowered(nameOf(records[i]))) table.Add(*lowered, Member{kind, static_cast<int>(i)});
  }
}

bool StartsWithAdd(std::u16string_view name) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return name.size() >= 4 && lower(name[0]) == u'a' && lower(name[1]) == u'd' && lower(name[2]) == u'd';
}

}  // namespace

XmlRepresentation::XmlRepresentation(std::string name, Body body, const GUID& id)
    : name(std::move(name)), body(std::move(body)), id(id) {
  const std::size_t lists = this->body.simpleElementLists.size() + this->body.complexElementLists.size();
  auto made = std::make_shared<NameIndex>(
      this->body.attributes.size() + this->body.simpleElements.size() + this->body.children.size() + lists, lists);
  auto recordName = [](const auto& record) -> const std::string& { return record.GetName(); };
  AddNames(made->members, this->body.attributes, MemberKind::Attribute, recordName);
  AddNames(made->members, this->body.simpleElements, MemberKind::SimpleElement, recordName);
  AddNames(made->members, this->body.children, MemberKind::Child,
           [](const XmlRepresentationPtr& child) -> const std::string& { return child->GetName(); });
  AddNames(made->members, this->body.simpleElementLists, MemberKind::SimpleElementList, recordName);
  AddNames(made->members, this->body.complexElementLists, MemberKind::ComplexElementList, recordName);
  AddNames(made->addTargets, this->body.simpleElementLists, MemberKind::AddToSimpleElementList, recordName);
  AddNames(made->addTargets, this->body.complexElementLists, MemberKind::AddToComplexElementList, recordName);
  index = std::move(made);
}

XmlRepresentation::XmlRepresentation(std::string name, Body body, const GUID& id,
                                     std::shared_ptr<const NameIndex> index)
    : name(std::move(name)), body(std::move(body)), id(id), index(std::move(index)) {}

XmlRepresentation::~XmlRepresentation() = default;

void XmlRepresentation::SetText(std::string text) {
  if (!body.text) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_NOT_SIMPLE, name);
  body.text = std::move(text);
}

bool XmlRepresentation::IsEmpty() const {
  auto emptyValue = [](const XmlAttribute& record) { return record.GetValue().empty(); };
  return std::all_of(body.attributes.begin(), body.attributes.end(), emptyValue) &&
         std::all_of(body.simpleElements.begin(), body.simpleElements.end(), emptyValue) &&
         std::all_of(body.children.begin(), body.children.end(),
                     [](const XmlRepresentationPtr& child) { return child->IsEmpty(); }) &&
         std::all_of(body.complexElementLists.begin(), body.complexElementLists.end(),
                     [](const XmlComplexElementList& list) { return list.IsEmpty(); }) &&
         std::all_of(body.simpleElementLists.begin(), body.simpleElementLists.end(),
                     [](const XmlSimpleElementList& list) { return list.IsEmpty(); }) &&
         (!body.text || body.text->empty());
}

XmlRepresentationPtr XmlRepresentation::Clone() const {
  Body copy{body.attributes, body.simpleElements, {}, body.complexElementLists, body.simpleElementLists,
            body.text,       body.order};
  copy.children.reserve(body.children.size());
  for (const auto& child : body.children) copy.children.push_back(child->Clone());
  // The clone's member names are this node's: it shares the index.
  return XmlRepresentationPtr(new XmlRepresentation(name, std::move(copy), id, index));
}

// The first kind that has the name wins: attributes, simple elements,
// children, simple element lists, complex element lists; then the node's
// own text, then "Add" followed by a list's name.
Member XmlRepresentation::FindMember(std::u16string_view memberName) const {
  const LoweredName lowered(memberName);
  const Member found = index->members.Find(lowered.hashed());
  if (found.kind != MemberKind::NoMember) return found;
  if (body.text && lowered.text() == kLoweredSimpleContentName) return Member{MemberKind::SimpleContent, 0};
  if (StartsWithAdd(memberName)) {
    // "add" is ASCII: the lowered rest is the rest of the lowered name.
    const LoweredName target(memberName.substr(3));
    return index->addTargets.Find(target.hashed());
  }
  return found;
}

Member XmlRepresentation::FindMember(std::string_view memberName) const {
  std::u16string units;
  try {
    units = zn1cutils::utf8_to_utf16(memberName);
  } catch (const std::exception&) {
    return Member{MemberKind::NoMember, 0};
  }
  return FindMember(std::u16string_view(units));
}

std::vector<std::byte> XmlRepresentation::ToXml() const {
  pugi::xml_document document;
  for (const auto& child : body.children) WriteNode(document.append_child(child->GetName().c_str()), *child);
  StringWriter writer;
  document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
  return std::move(writer.out);
}

void XmlRepresentation::FillFromXml(std::span<const std::byte> content, XmlRepresentation& tree) {
  pugi::xml_document document;
  // The loader transcodes the whole document to UTF-8 once, so values are
  // taken as they are.
  if (!LoadXml(document, content.data(), content.size())) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_PARSE_XML);
  ReadNode(document, tree);
}

}  // namespace core::zendra::content::representation::xsd

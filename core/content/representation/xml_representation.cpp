#include "core/content/representation/xml_representation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <unordered_map>
#include <sstream>

#include <pugixml.hpp>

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

// Each member name lowered as the case-insensitive comparer lowers it, to
// the first member of that name in the order of the search; "Add" targets
// apart, simple lists before complex ones.
namespace {

// FNV-1a over the units of a lowered name.
constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ull;
constexpr std::uint64_t HashStep(std::uint64_t hash, char16_t unit) { return (hash ^ unit) * 0x100000001B3ull; }

// A lowered name with its hash, as a lookup makes it.
struct HashedName {
  std::u16string_view text;
  std::uint64_t hash;
};

}  // namespace

struct XmlRepresentation::NameIndex {
  // Keys are lowered names; a lookup passes its hash along, so that the
  // name is read once, while it is lowered.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const noexcept {
      std::uint64_t hash = kHashStart;
      for (const char16_t unit : name) hash = HashStep(hash, unit);
      return static_cast<std::size_t>(hash);
    }
    std::size_t operator()(const HashedName& name) const noexcept { return static_cast<std::size_t>(name.hash); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
    }
    bool operator()(std::u16string_view a, const HashedName& b) const noexcept { return (*this)(a, b.text); }
    bool operator()(const HashedName& a, std::u16string_view b) const noexcept { return (*this)(a.text, b); }
  };
  using Map = std::unordered_map<std::u16string, Member, Hash, Equal>;
  Map members;
  Map addTargets;

  // The members again, for the lookup of every GetIDsOfNames: an
  // open-addressed table of their hashes (a power of two long, at most half
  // full; a null name marks a free slot) over the keys of `members`.
  struct Slot {
    std::uint64_t hash = 0;
    const std::u16string* name = nullptr;
    Member member{};
  };
  std::vector<Slot> slots;

  void FillSlots() {
    std::size_t size = 4;
    while (size < 2 * members.size()) size *= 2;
    slots.assign(size, Slot{});
    for (const auto& [name, member] : members) {
      const std::uint64_t hash = Hash{}(name);
      std::size_t h = static_cast<std::size_t>(hash) & (size - 1);
      while (slots[h].name != nullptr) h = (h + 1) & (size - 1);
      slots[h] = Slot{hash, &name, member};
    }
  }

  std::optional<Member> FindMember(const HashedName& wanted) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t h = static_cast<std::size_t>(wanted.hash) & mask;; h = (h + 1) & mask) {
      const Slot& slot = slots[h];
      if (slot.name == nullptr) return std::nullopt;
      if (slot.hash == wanted.hash && Equal{}(*slot.name, wanted.text)) return slot.member;
    }
  }
};

namespace {

// A name lowered unit by unit, in place when it is short, so that a lookup
// allocates nothing, and hashed as it is lowered. Lowering leaves surrogates
// as they are, so a name with a lone surrogate needs no check of its own: it
// cannot equal a member's name, which came from UTF-8.
class LoweredName {
 public:
  explicit LoweredName(std::u16string_view name) {
    char16_t* out = name.size() <= kInline ? inline_ : (long_.resize(name.size()), long_.data());
    std::uint64_t hash = kHashStart;
    for (std::size_t i = 0; i < name.size(); ++i) {
      out[i] = zn1cutils::lower_case_unit(name[i]);
      hash = HashStep(hash, out[i]);
    }
    text_ = std::u16string_view(out, name.size());
    hash_ = hash;
  }
  LoweredName(const LoweredName&) = delete;
  LoweredName& operator=(const LoweredName&) = delete;

  std::u16string_view text() const { return text_; }
  HashedName hashed() const { return {text_, hash_}; }

 private:
  static constexpr std::size_t kInline = 64;
  char16_t inline_[kInline];
  std::u16string long_;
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

template <typename Map, typename Records, typename Name>
void AddNames(Map& map, const Records& records, MemberKind kind, Name nameOf) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto lowered = Lowered(nameOf(records[i]))) map.try_emplace(std::move(*lowered), Member{kind, static_cast<int>(i)});
  }
}

bool StartsWithAdd(std::u16string_view name) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return name.size() >= 4 && lower(name[0]) == u'a' && lower(name[1]) == u'd' && lower(name[2]) == u'd';
}

}  // namespace

XmlRepresentation::XmlRepresentation(std::string name, Body body, const GUID& id)
    : name(std::move(name)), body(std::move(body)), id(id) {
  auto made = std::make_shared<NameIndex>();
  auto recordName = [](const auto& record) -> const std::string& { return record.GetName(); };
  AddNames(made->members, this->body.attributes, MemberKind::Attribute, recordName);
  AddNames(made->members, this->body.simpleElements, MemberKind::SimpleElement, recordName);
  AddNames(made->members, this->body.children, MemberKind::Child,
           [](const XmlRepresentationPtr& child) -> const std::string& { return child->GetName(); });
  AddNames(made->members, this->body.simpleElementLists, MemberKind::SimpleElementList, recordName);
  AddNames(made->members, this->body.complexElementLists, MemberKind::ComplexElementList, recordName);
  AddNames(made->addTargets, this->body.simpleElementLists, MemberKind::AddToSimpleElementList, recordName);
  AddNames(made->addTargets, this->body.complexElementLists, MemberKind::AddToComplexElementList, recordName);
  made->FillSlots();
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
std::optional<Member> XmlRepresentation::FindMember(std::u16string_view memberName) const {
  const LoweredName lowered(memberName);
  if (const auto found = index->FindMember(lowered.hashed())) return found;
  if (body.text && lowered.text() == kLoweredSimpleContentName) return Member{MemberKind::SimpleContent, 0};
  if (StartsWithAdd(memberName)) {
    // "add" is ASCII: the rest of the lowered name is the lowered rest.
    if (const auto found = index->addTargets.find(lowered.text().substr(3)); found != index->addTargets.end()) {
      return found->second;
    }
  }
  return std::nullopt;
}

std::optional<Member> XmlRepresentation::FindMember(std::string_view memberName) const {
  std::u16string units;
  try {
    units = zn1cutils::utf8_to_utf16(memberName);
  } catch (const std::exception&) {
    return std::nullopt;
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

#pragma once

// The XSD-shaped content tree of universal and custom titles, of a title's
// signers and of the reply signer block. The schema builder
// (BuildRepresentationFromXsd) makes an empty tree; users fill a Clone of it
// member by member, write it with ToXml or fill it from a document with
// FillFromXml. Names and values are UTF-8.
//
// Every member but an attribute carries an order number, the place of its
// declaration in the schema; the writer puts members in ascending order
// (compared unsigned), equal numbers keeping the sequence simple elements,
// children, complex element lists, simple element lists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/guid.h"

namespace core::zendra::content::representation::xsd {

class XmlRepresentation;
using XmlRepresentationPtr = std::shared_ptr<XmlRepresentation>;

// An attribute (the integer is its use: 0 required, 1 optional, 2
// prohibited) or a simple element (the integer is its order).
class XmlAttribute {
 public:
  XmlAttribute(std::string name, std::string value, int use)
      : name(std::move(name)), value(std::move(value)), use(use) {}

  const std::string& GetName() const { return name; }
  const std::string& GetValue() const { return value; }
  void SetValue(std::string text) { value = std::move(text); }
  int GetUse() const { return use; }
  void SetUse(int number) { use = number; }

 private:
  std::string name;
  std::string value;
  int use;
};

// Group kinds of complex element lists.
enum GroupKind : int {
  ElementList = 0,     // a repeated complex element
  Sequence = 1,        // a repeated sequence group
  Choice = 2,          // a repeated choice group
  GroupReference = 3,  // a repeated reference to a named group
};

// A repeated complex member. Items are copies of the prototype; a node's
// Clone shares the prototype and the items with the node.
class XmlComplexElementList {
 public:
  XmlComplexElementList(std::string name, XmlRepresentationPtr prototype, int groupKind,
                        std::vector<XmlRepresentationPtr> items, int order)
      : name(std::move(name)),
        prototype(std::move(prototype)),
        groupKind(groupKind),
        items(std::move(items)),
        order(order) {}

  const std::string& GetName() const { return name; }
  const XmlRepresentationPtr& GetPrototype() const { return prototype; }
  int GetGroupKind() const { return groupKind; }
  std::span<const XmlRepresentationPtr> GetItems() const { return items; }
  int GetOrder() const { return order; }
  void SetOrder(int number) { order = number; }

  // Appends a Clone of the prototype and returns it.
  XmlRepresentationPtr AddItem();
  // True when every item is empty, also when there are none.
  bool IsEmpty() const;
  // E_ZENDRA_OBJECT_SCHEME_CHOICE_BROKEN, naming the filled members joined
  // by ", ", when an item has more than one filled member (attributes do not
  // count).
  void ValidateChoice() const;

 private:
  std::string name;
  XmlRepresentationPtr prototype;
  int groupKind;
  std::vector<XmlRepresentationPtr> items;
  int order;
};

// A repeated simple element.
class XmlSimpleElementList {
 public:
  XmlSimpleElementList(std::string name, std::vector<std::string> values, int order)
      : name(std::move(name)), values(std::move(values)), order(order) {}

  const std::string& GetName() const { return name; }
  std::span<const std::string> GetValues() const { return values; }
  int GetOrder() const { return order; }
  void SetOrder(int number) { order = number; }
  void AddValue(std::string value) { values.push_back(std::move(value)); }
  // True when every value is empty, also when there are none.
  bool IsEmpty() const;

 private:
  std::string name;
  std::vector<std::string> values;
  int order;
};

enum class MemberKind : int {
  Attribute = 0,
  SimpleElement = 1,
  Child = 2,
  SimpleElementList = 3,
  ComplexElementList = 4,
  AddToSimpleElementList = 5,
  AddToComplexElementList = 6,
  SimpleContent = 7,  // the node's own text, "SimpleContentValue"; index 0
  NoMember = 8,
};

struct Member {
  MemberKind kind;
  int index;
  friend bool operator==(const Member&, const Member&) = default;
};

// kind * 1000 + index; NoMember raises
// E_ZENDRA_OBJECT_SCHEME_WRONG_REPRESENTATION_TYPE.
std::int32_t MemberKindToDispId(MemberKind kind, int index);
// {dispid / 1000, dispid % 1000}. A DISPID of 9000 or more, or a negative
// one, raises E_ZENDRA_OBJECT_SCHEME_WRONG_DISPID. The index is not checked
// against any node.
Member DispIdToMemberKind(std::int32_t dispid);

class XmlRepresentation {
 public:
  // What the builder fills before the node is made.
  struct Body {
    std::vector<XmlAttribute> attributes;
    std::vector<XmlAttribute> simpleElements;
    std::vector<XmlRepresentationPtr> children;
    std::vector<XmlComplexElementList> complexElementLists;
    std::vector<XmlSimpleElementList> simpleElementLists;
    std::optional<std::string> text;
    int order = 0;
  };

  // Member names are fixed from here on: only values and list items change.
  XmlRepresentation(std::string name, Body body, const GUID& id);
  ~XmlRepresentation();

  const std::string& GetName() const { return name; }
  const GUID& GetId() const { return id; }
  int GetOrder() const { return body.order; }
  void SetOrder(int number) { body.order = number; }

  // Views of the node's own vectors; records may be changed through them.
  std::span<XmlAttribute> GetAttributes() { return body.attributes; }
  std::span<const XmlAttribute> GetAttributes() const { return body.attributes; }
  std::span<XmlAttribute> GetSimpleElements() { return body.simpleElements; }
  std::span<const XmlAttribute> GetSimpleElements() const { return body.simpleElements; }
  std::span<const XmlRepresentationPtr> GetChildren() const { return body.children; }
  std::span<XmlComplexElementList> GetComplexElementLists() { return body.complexElementLists; }
  std::span<const XmlComplexElementList> GetComplexElementLists() const { return body.complexElementLists; }
  std::span<XmlSimpleElementList> GetSimpleElementLists() { return body.simpleElementLists; }
  std::span<const XmlSimpleElementList> GetSimpleElementLists() const { return body.simpleElementLists; }
  // Engaged exactly when the node has simple content of its own.
  const std::optional<std::string>& GetText() const { return body.text; }
  // E_ZENDRA_OBJECT_SCHEME_NOT_SIMPLE, naming the node, when the text is not
  // engaged.
  void SetText(std::string text);

  bool IsEmpty() const;
  // A copy with the same name, id, order and text; children are cloned, the
  // complex element lists share their prototypes and items with this node.
  XmlRepresentationPtr Clone() const;

  // The member a name designates, letter case ignored as
  // zn1cutils::to_lower ignores it, or {NoMember, 0} when it designates
  // none; see the source for the order of the search. The names are looked
  // up in an index made with the node and shared by its clones, so a lookup
  // costs one lowering of the name, however many members the node has; a
  // name with a lone surrogate designates nothing.
  Member FindMember(std::u16string_view memberName) const;
  // The same for a UTF-8 name; one that is not UTF-8 designates nothing.
  Member FindMember(std::string_view memberName) const;

  // The document of the root's children: an XML declaration of version 1.0,
  // then the elements indented by tabs, in UTF-8.
  std::vector<std::byte> ToXml() const;
  // Fills `tree` (normally a fresh clone of an empty tree) from a content
  // document. Bytes that are not XML raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML;
  // values set before a failure stay.
  static void FillFromXml(std::span<const std::byte> content, XmlRepresentation& tree);

 private:
  struct NameIndex;
  XmlRepresentation(std::string name, Body body, const GUID& id, std::shared_ptr<const NameIndex> index);

  std::string name;
  Body body;
  GUID id;
  std::shared_ptr<const NameIndex> index;
};

}  // namespace core::zendra::content::representation::xsd

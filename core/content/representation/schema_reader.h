#pragma once

// Reading an XML Schema into the empty representation tree. Only a subset
// of XML Schema is understood (named complex types, groups, attribute
// groups, simple type names, elements, sequences, choices, "all",
// attributes, extensions); everything else is passed over.
//
// A schema cannot exhaust the process: nesting of schema elements and of
// built nodes stops at kMaxDepth, a tree at kMaxNodes nodes (list prototypes
// included), a node at kMaxMembersPerKind members of one kind, and a type,
// group or base met again on its own path is refused. Each fails with
// E_ZENDRA_OBJECT_SCHEME_PARSE naming what it stopped at.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/representation/xml_representation.h"

namespace core::zendra::content::representation::xsd {

inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxNodes = 100000;
inline constexpr std::size_t kMaxMembersPerKind = 1000;

enum ReferenceKind : int {
  Type = 0,            // an element whose type names a type of the schema
  Group = 1,           // a group reference
  AttributeGroup = 2,  // an attribute group reference
  Element = 3,         // an element reference
};

// What one complex type, group, attribute group, anonymous type or list item
// declares. Every addition but an attribute sets the last order.
struct ContentDefinition {
  struct ComplexChild {
    std::unique_ptr<ContentDefinition> definition;
    std::string name;
  };
  struct ComplexList {
    std::unique_ptr<ContentDefinition> definition;
    int groupKind;
    std::string name;
  };
  struct SimpleList {
    int order;
    std::string name;
  };
  struct Reference {
    int order;
    bool isList;
    std::string referencedName;
    std::string memberName;
  };

  int order = 0;
  std::vector<XmlAttribute> attributes;      // use
  std::vector<XmlAttribute> simpleElements;  // order
  std::vector<ComplexChild> complexChildren;
  std::vector<ComplexList> complexLists;
  std::vector<SimpleList> simpleLists;
  std::array<std::vector<Reference>, 4> references;
  std::string base;
  int lastOrder = 0;

  void AddAttribute(std::string name, int use);
  void AddSimpleElement(std::string name, int order);
  void AddSimpleElementList(std::string name, int order);
  ContentDefinition& AddComplexChild(std::string name, int order);
  ContentDefinition& AddComplexList(std::string name, int order, int groupKind);
  void AddReference(std::string memberName, std::string referencedName, ReferenceKind kind, bool isList, int order);
  void SetBase(std::string name) { base = std::move(name); }
};

// The definitions of one schema; discarded after building.
class SchemaReader {
 public:
  // Loads the schema, reads its definitions and top-level elements and
  // builds the root "object". Bytes that do not load raise
  // E_ZENDRA_OBJECT_SCHEME_PARSE, a document without a schema element
  // E_ZENDRA_OBJECT_SCHEME_ROOT, an element without a name
  // E_ZENDRA_OBJECT_SCHEME_UNNAMED.
  XmlRepresentationPtr Read(std::span<const std::byte> xsd);

  // A repeated name keeps and extends the first definition. The kind
  // Element has no table: E_ZENDRA_OBJECT_SCHEME_WRONG_REFERENCE_TYPE.
  ContentDefinition& RegisterDefinition(const std::string& name, ReferenceKind kind);
  // E_ZENDRA_OBJECT_SCHEME_TYPE_NOT_FOUND naming the name when the table
  // lacks it.
  const ContentDefinition& FindDefinition(const std::string& name, ReferenceKind kind) const;
  // The definition, or none for an element of simple type;
  // E_ZENDRA_OBJECT_SCHEME_TYPE_NOT_FOUND when it is no top-level element.
  const ContentDefinition* FindTopElement(const std::string& name) const;
  bool IsSimpleType(const std::string& name) const { return simpleTypes.count(name) != 0; }
  void RegisterSimpleType(const std::string& name) { simpleTypes.insert(name); }
  // An existing name keeps its first entry.
  void AddTopElement(const std::string& name, const ContentDefinition* definition) {
    topElements.try_emplace(name, definition);
  }
  // Whether a type name is one of the XML Schema built-in types.
  bool IsXsdType(std::string_view typeName) const;
  const std::string& GetPrefix() const { return prefix; }

 private:
  friend class SchemaWalker;

  std::array<std::map<std::string, std::unique_ptr<ContentDefinition>>, 3> definitions;
  std::set<std::string> simpleTypes;
  std::map<std::string, const ContentDefinition*> topElements;
  std::string prefix;
  ContentDefinition root;
};

// The empty tree of a schema; a failure abandons the whole building.
XmlRepresentationPtr BuildRepresentationFromXsd(std::span<const std::byte> xsd);
XmlRepresentationPtr BuildRepresentationFromXsd(const char* text, std::size_t length);

}  // namespace core::zendra::content::representation::xsd

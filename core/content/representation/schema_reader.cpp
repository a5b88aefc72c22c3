/*
 * Parses an XML Schema into a tree of XmlRepresentation nodes in two stages. Read loads the bytes,
 * finds the schema element and the prefix bound to the XML Schema namespace. SchemaWalker then
 * records named complex types, groups and attribute groups in the reader's three tables, and after
 * them the top elements, as members of the reader's root. Builder resolves those definitions from
 * the root into nodes: it first counts the whole tree and throws if it is too large, then builds
 * it. Nesting, self-reference, node count and members of one kind are limited, and each breach
 * throws the parse error with a message.
 */
#include "core/content/representation/schema_reader.h"

#include <algorithm>
#include <utility>

#include <pugixml.hpp>

#include "core/content/xml/xml_loader.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/numbers.h"
#include "foundation/errors/errors.h"
#include "foundation/liberror/exception.h"
#include "platform/rpcdce.h"

namespace core::zendra::content::representation::xsd {

namespace {

using utils::exception::Exception;
namespace errors = addin::errors;

// Matched exactly against the values of the schema element's attributes to find the prefix.
constexpr std::string_view kXmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
// The definitions tables are indexed by ReferenceKind; a kind outside 0 to 2 is refused by
// RegisterDefinition and FindDefinition.
constexpr int kTableKinds = 3;

// The message joins the two parts, as in "Signer: nesting deeper than 64".
[[noreturn]] void ThrowLimit(std::string_view what, std::string_view limit) {
  throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_PARSE, std::string(what) + ": " + std::string(limit));
}

// The text after the last colon: "xs:element" gives "element", and a name with no colon is kept
// whole.
std::string_view LocalName(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first attribute whose local name is `name`.
pugi::xml_attribute LocalAttribute(const pugi::xml_node& node, std::string_view name) {
  for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    if (LocalName(attribute.name()) == name) return attribute;
  }
  return {};
}

// Cuts at the first colon, not the last: "a:b:c" gives "b:c" here but "c" from LocalName.
std::string GetLocalReference(const pugi::xml_attribute& attribute) {
  const std::string_view value = attribute.value();
  const auto colon = value.find(':');
  return std::string(colon == std::string_view::npos ? value : value.substr(colon + 1));
}

// maxOccurs "unbounded" or above 0 (so "1" makes a list too); minOccurs is
// not read.
bool IsList(const pugi::xml_node& node) {
  // With no maxOccurs the node is not a list; "0" is not a list either.
  const auto maxOccurs = LocalAttribute(node, "maxOccurs");
  if (!maxOccurs) return false;
  const std::string_view value = maxOccurs.value();
  return value == "unbounded" || utils::string::Stoi(value) > 0;
}

class DepthGuard {
 public:
  DepthGuard(int& depth, std::string_view what) : depth(depth) {
    if (++depth > kMaxDepth) {
      // The destructor does not run when a constructor throws, so the count is restored here
      // before the throw.
      --depth;
      ThrowLimit(what, "nesting deeper than 64");
    }
  }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth;
};

}  // namespace

// --- definitions ---------------------------------------------------------

void ContentDefinition::AddAttribute(std::string name, int use) { attributes.emplace_back(std::move(name), "", use); }

// lastOrder is the order of the member added last; Builder adds a base type's lastOrder to the
// orders of the derived type's members.
void ContentDefinition::AddSimpleElement(std::string name, int at) {
  simpleElements.emplace_back(std::move(name), "", at);
  lastOrder = at;
}

void ContentDefinition::AddSimpleElementList(std::string name, int at) {
  simpleLists.push_back({at, std::move(name)});
  lastOrder = at;
}

// The child's order is kept in its own definition; Build gives it to the child's node.
ContentDefinition& ContentDefinition::AddComplexChild(std::string name, int at) {
  auto& added = complexChildren.emplace_back(ComplexChild{std::make_unique<ContentDefinition>(), std::move(name)});
  added.definition->order = at;
  lastOrder = at;
  return *added.definition;
}

// groupKind is Sequence or Choice for a repeated group and ElementList for a repeated element with
// an inline type.
ContentDefinition& ContentDefinition::AddComplexList(std::string name, int at, int groupKind) {
  auto& added =
      complexLists.emplace_back(ComplexList{std::make_unique<ContentDefinition>(), groupKind, std::move(name)});
  added.definition->order = at;
  lastOrder = at;
  return *added.definition;
}

void ContentDefinition::AddReference(std::string memberName, std::string referencedName, ReferenceKind kind,
                                     bool isList, int at) {
  // A ref element stores the ref value as both its member name and the name it refers to.
  references[kind].push_back({at, isList, std::move(referencedName), std::move(memberName)});
  lastOrder = at;
}

// --- the reader ----------------------------------------------------------

ContentDefinition& SchemaReader::RegisterDefinition(const std::string& name, ReferenceKind kind) {
  if (kind < 0 || kind >= kTableKinds) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_WRONG_REFERENCE_TYPE);
  // operator[] makes an empty slot for a new name, so a second definition with the same name and
  // kind adds its members into the first.
  auto& slot = definitions[kind][name];
  if (!slot) slot = std::make_unique<ContentDefinition>();
  return *slot;
}

const ContentDefinition& SchemaReader::FindDefinition(const std::string& name, ReferenceKind kind) const {
  if (kind < 0 || kind >= kTableKinds) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_WRONG_REFERENCE_TYPE);
  const auto found = definitions[kind].find(name);
  // The unknown name is the message.
  if (found == definitions[kind].end()) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_TYPE_NOT_FOUND, name);
  return *found->second;
}

const ContentDefinition* SchemaReader::FindTopElement(const std::string& name) const {
  const auto found = topElements.find(name);
  if (found == topElements.end()) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_TYPE_NOT_FOUND, name);
  // A found entry may be null: a top element of a simple or XSD type has no definition, and
  // callers then make a simple member.
  return found->second;
}

bool SchemaReader::IsXsdType(std::string_view typeName) const {
  const auto colon = typeName.find(':');
  // Names without a prefix are never XSD types. With prefix "xs", "xs:string" is one and
  // "tns:Item" is not; with no prefix bound, any prefixed name counts.
  if (typeName.empty() || colon == std::string_view::npos) return false;
  return prefix.empty() || typeName.substr(0, colon) == prefix;
}

// Walks the schema's elements with sets of handlers, each acting on the
// local names it knows; the running index of a child among its siblings is
// the order of what it adds.
class SchemaWalker {
 public:
  explicit SchemaWalker(SchemaReader& reader) : reader(reader) {}

  // Each bit lets Handle act on some local names; a caller passes the set allowed where it walks.
  enum Handler : unsigned {
    kElement = 1u << 0,
    kGroupOrModelGroup = 1u << 1,
    kGroupContent = 1u << 2,
    kAll = 1u << 3,
    kAttribute = 1u << 4,
    kAttributeGroupReference = 1u << 5,
    kContentExtension = 1u << 6,
  };
  // Elements are not in this set: a complex type reaches them only through sequence, choice, all
  // or a group.
  static constexpr unsigned kComplexTypeContent =
      kContentExtension | kAll | kGroupOrModelGroup | kAttribute | kAttributeGroupReference;

  // Children without a name attribute are skipped.
  void ReadDefinitions(const pugi::xml_node& schema) {
    const DepthGuard guard(depth, "schema");
    int index = 0;
    for (auto child = schema.first_child(); child; child = child.next_sibling(), ++index) {
      const auto local = LocalName(child.name());
      const auto name = child.attribute("name");
      if (!name) continue;
      if (local == "complexType") {
        // The type is registered under its name before its content is read, so members it reaches
        // can find it.
        ForEachChildElement(child, kComplexTypeContent, reader.RegisterDefinition(name.value(), Type));
      } else if (local == "group") {
        ForEachChildElement(child, kGroupContent, reader.RegisterDefinition(name.value(), Group));
      } else if (local == "attributeGroup") {
        ForEachChildElement(child, kAttribute | kAttributeGroupReference,
                            reader.RegisterDefinition(name.value(), AttributeGroup));
      } else if (local == "simpleType") {
        // Only the name is recorded; the simple type's content is not read.
        reader.RegisterSimpleType(name.value());
      }
    }
  }

  // Must run after ReadDefinitions, as it looks up the types registered there.
  void ReadTopElements(const pugi::xml_node& schema) {
    const DepthGuard guard(depth, "schema");
    int index = 0;
    for (auto child = schema.first_child(); child; child = child.next_sibling(), ++index) {
      if (LocalName(child.name()) != "element") continue;
      // ReadElement also adds the element as a member of reader.root, which is how each top
      // element becomes a member of the built tree.
      const auto element = ReadElement(child, index, reader.root);
      // An element with neither a type attribute nor an inline type is added to neither the root
      // nor topElements.
      if (element.kind == Read::TypeReference && element.typeName.empty()) continue;
      const ContentDefinition* definition = nullptr;
      if (element.kind == Read::TypeReference) {
        // A named type that is not simple must be registered, or FindDefinition throws.
        if (!reader.IsSimpleType(element.typeName)) definition = &reader.FindDefinition(element.typeName, Type);
      } else if (element.kind == Read::AnonymousType) {
        definition = element.definition;
      }
      reader.AddTopElement(element.name, definition);
    }
  }

 private:
  enum class Read { Simple, TypeReference, AnonymousType };
  struct ReadResult {
    const ContentDefinition* definition;
    Read kind;
    std::string typeName;
    std::string name;
  };

  void ForEachChildElement(const pugi::xml_node& node, unsigned handlers, ContentDefinition& holder) {
    // A complex type and each group inside it count as separate levels.
    const DepthGuard guard(depth, LocalName(node.name()));
    // The index restarts at 0 for each parent, so orders compare only among siblings.
    int index = 0;
    for (auto child = node.first_child(); child; child = child.next_sibling(), ++index) {
      Handle(LocalName(child.name()), child, index, handlers, holder);
    }
  }

  void Handle(std::string_view local, const pugi::xml_node& node, int index, unsigned handlers,
              ContentDefinition& holder) {
    if ((handlers & kElement) && local == "element") {
      if (const auto ref = node.attribute("ref")) {
        // The ref value keeps its prefix, and FindTopElement later looks it up as written.
        holder.AddReference(ref.value(), ref.value(), Element, IsList(node), index);
      } else {
        ReadElement(node, index, holder);
      }
    } else if ((handlers & kGroupOrModelGroup) && local == "group") {
      if (const auto ref = node.attribute("ref")) {
        // A group that is referenced has an empty member name: its members join the holder or its
        // "items" list.
        holder.AddReference("", GetLocalReference(ref), Group, IsList(node), index);
      }
    } else if ((handlers & (kGroupOrModelGroup | kGroupContent)) && (local == "sequence" || local == "choice")) {
      const int kind = local == "sequence" ? Sequence : Choice;
      // A group that is not a list merges its members into the holder.
      auto& target = IsList(node) ? holder.AddComplexList("items", index, kind) : holder;
      ForEachChildElement(node, kElement | kGroupOrModelGroup, target);
    } else if ((handlers & (kAll | kGroupContent)) && local == "all") {
      ForEachChildElement(node, kElement, holder);
    } else if ((handlers & kAttribute) && local == "attribute") {
      if (const auto name = LocalAttribute(node, "name")) {
        const std::string_view use = LocalAttribute(node, "use").value();
        // Use is 0 for required, 2 for prohibited and 1 for optional or absent: LastName of Fio
        // gets 0, MiddleName 1.
        holder.AddAttribute(name.value(), use == "required" ? 0 : use == "prohibited" ? 2 : 1);
      }
    } else if ((handlers & kAttributeGroupReference) && local == "attributeGroup") {
      if (const auto ref = LocalAttribute(node, "ref")) {
        // Attribute group references are never lists and always have order 0.
        holder.AddReference("", GetLocalReference(ref), AttributeGroup, false, 0);
      }
    } else if ((handlers & kContentExtension) && (local == "complexContent" || local == "simpleContent")) {
      // Restrictions are not read; only the first extension under the content element is.
      ReadExtension(node, holder);
    }
  }

  void ReadExtension(const pugi::xml_node& content, ContentDefinition& holder) {
    for (auto child = content.first_child(); child; child = child.next_sibling()) {
      if (LocalName(child.name()) != "extension") continue;
      // An absent base gives the empty text, which SetBase stores as it is.
      const std::string base = LocalAttribute(child, "base").value();
      // An XSD base is registered as a simple type, so Builder later gives the node text instead
      // of looking the base up as a type.
      if (reader.IsXsdType(base)) reader.RegisterSimpleType(base);
      holder.SetBase(base);
      ForEachChildElement(child, kAll | kGroupOrModelGroup | kAttribute | kAttributeGroupReference, holder);
      return;
    }
  }

  ReadResult ReadElement(const pugi::xml_node& node, int index, ContentDefinition& holder) {
    const auto nameAttribute = node.attribute("name");
    if (!nameAttribute) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_UNNAMED);
    std::string name = nameAttribute.value();
    auto addSimple = [&] {
      if (IsList(node)) {
        holder.AddSimpleElementList(name, index);
      } else {
        holder.AddSimpleElement(name, index);
      }
    };
    // A type attribute wins over any inline type the element also has.
    if (const auto type = node.attribute("type")) {
      std::string typeName = type.value();
      if (reader.IsXsdType(typeName)) {
        addSimple();
        return {nullptr, Read::Simple, std::move(typeName), std::move(name)};
      }
      // The type name is kept as written and resolved only by the Builder.
      holder.AddReference(name, typeName, Type, IsList(node), index);
      return {nullptr, Read::TypeReference, std::move(typeName), std::move(name)};
    }
    // The first complexType or simpleType child decides, and any later ones are not read.
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
      const auto local = LocalName(child.name());
      if (local == "complexType") {
        auto& definition = IsList(node) ? holder.AddComplexList(name, index, ElementList)
                                        : holder.AddComplexChild(name, index);
        ForEachChildElement(child, kComplexTypeContent, definition);
        return {&definition, Read::AnonymousType, "", std::move(name)};
      }
      if (local == "simpleType") {
        addSimple();
        return {nullptr, Read::Simple, "", std::move(name)};
      }
    }
    // Nothing is added to the holder in this case.
    return {nullptr, Read::TypeReference, "", std::move(name)};
  }

  SchemaReader& reader;
  int depth = 0;
};

// --- the builder ---------------------------------------------------------

namespace {

// Resolves definitions into nodes. Keeps the definitions being filled, so a
// schema that refers to itself is refused instead of recursing for ever, and
// counts the nodes of the tree before building any, so a schema whose tree
// would grow past the limit (a diamond of types doubles at every level) fails
// at once.
class Builder {
 public:
  explicit Builder(const SchemaReader& reader) : reader(reader) {}

  // Counting runs first, so an oversized schema throws before any node is made.
  XmlRepresentationPtr BuildRoot(const ContentDefinition& root) {
    CountBuild(root, "object");
    return Build(root, "object", 0, "object");
  }

 private:
  // The nodes that Build would make of a definition, following the same
  // references in the same order; a count past the limit stops at once.
  std::size_t CountBuild(const ContentDefinition& definition, std::string_view what) {
    // One node for the definition itself, plus what its members and references make.
    const std::size_t nodes = 1 + CountFill(definition, what);
    if (nodes > kMaxNodes) ThrowLimit(what, "more than 100000 nodes in the tree");
    return nodes;
  }

  std::size_t CountFill(const ContentDefinition& definition, std::string_view what) {
    // Counts are cached by definition, so a type reached many times is counted once; a diamond
    // where A refers to B twice and B to C twice costs three walks, not seven.
    if (const auto known = counted.find(&definition); known != counted.end()) return known->second;
    // The guard also makes a self-referring schema throw during counting, before anything is
    // built.
    const PathGuard guard(path, definition, what);
    std::size_t nodes = 0;
    // The sum stops at one past the limit, so it cannot overflow however the tree multiplies.
    auto add = [&nodes](std::size_t more) { nodes = std::min(nodes + more, kMaxNodes + 1); };
    auto countReferences = [&](ReferenceKind kind) {
      for (const auto& reference : definition.references[kind]) {
        const ContentDefinition* complex = nullptr;
        if (kind == Element) {
          complex = reader.FindTopElement(reference.referencedName);
        } else if (!reader.IsSimpleType(reference.referencedName)) {
          complex = &reader.FindDefinition(reference.referencedName, Type);
        }
        // A simple-typed reference makes no node of its own and adds nothing.
        if (complex) add(CountBuild(*complex, reference.referencedName));
      }
    };
    countReferences(Type);
    for (const auto& child : definition.complexChildren) add(CountBuild(*child.definition, child.name));
    for (const auto& list : definition.complexLists) add(CountBuild(*list.definition, list.name));
    // A base type is filled into the same node, so it adds its members but no node; the same holds
    // for attribute groups and for groups that are not lists.
    if (!definition.base.empty() && !reader.IsSimpleType(definition.base)) {
      add(CountFill(reader.FindDefinition(definition.base, Type), definition.base));
    }
    for (const auto& reference : definition.references[AttributeGroup]) {
      add(CountFill(reader.FindDefinition(reference.referencedName, AttributeGroup), reference.referencedName));
    }
    for (const auto& reference : definition.references[Group]) {
      const auto& group = reader.FindDefinition(reference.referencedName, Group);
      add(reference.isList ? CountBuild(group, reference.referencedName) : CountFill(group, reference.referencedName));
    }
    countReferences(Element);
    counted.emplace(&definition, nodes);
    return nodes;
  }

  XmlRepresentationPtr Build(const ContentDefinition& definition, const std::string& name, int order,
                             std::string_view what) {
    // The real build checks the limit again with its own running count.
    if (++nodes > kMaxNodes) ThrowLimit(what, "more than 100000 nodes in the tree");
    XmlRepresentation::Body body;
    Fill(definition, body, order, what);
    CheckMembers(body, name);
    GUID id{};
    // Each node gets a new identifier.
    UuidCreate(&id);
    return std::make_shared<XmlRepresentation>(name, std::move(body), id);
  }

  // The definition's own members are gathered here apart from the node, so that a base type and
  // groups filled into the node first come before them, and only these get the base's order shift.
  struct Pending {
    std::vector<XmlAttribute> attributes;
    std::vector<XmlAttribute> simpleElements;
    std::vector<XmlRepresentationPtr> children;
    std::vector<XmlComplexElementList> complexElementLists;
    std::vector<XmlSimpleElementList> simpleElementLists;
  };

  class PathGuard {
   public:
    PathGuard(std::vector<const ContentDefinition*>& path, const ContentDefinition& definition, std::string_view what)
        : path(path) {
      // The path holds the definitions being filled; meeting one again means a cycle, such as a
      // type with a child of its own type.
      if (std::find(path.begin(), path.end(), &definition) != path.end()) ThrowLimit(what, "refers to itself");
      if (path.size() >= static_cast<std::size_t>(kMaxDepth)) ThrowLimit(what, "nesting deeper than 64");
      path.push_back(&definition);
    }
    ~PathGuard() { path.pop_back(); }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

   private:
    std::vector<const ContentDefinition*>& path;
  };

  static void CheckMembers(const XmlRepresentation::Body& body, const std::string& name) {
    const std::size_t most = std::max({body.attributes.size(), body.simpleElements.size(), body.children.size(),
                                       body.complexElementLists.size(), body.simpleElementLists.size()});
    if (most > kMaxMembersPerKind) ThrowLimit(name, "more than 1000 members of one kind");
  }

  void Fill(const ContentDefinition& definition, XmlRepresentation::Body& node, int order, std::string_view what) {
    const PathGuard guard(path, definition, what);
    // The definition's attributes and simple elements are copied; its stored lists are left as
    // they are.
    Pending pending{definition.attributes, definition.simpleElements, {}, {}, {}};
    ResolveReferences(definition, pending, Type);
    for (const auto& child : definition.complexChildren) {
      pending.children.push_back(Build(*child.definition, child.name, child.definition->order, child.name));
    }
    for (const auto& list : definition.complexLists) {
      // A list's template node is built with order 0; the list itself carries the order, and its
      // items start empty.
      pending.complexElementLists.emplace_back(list.name, Build(*list.definition, list.name, 0, list.name),
                                               list.groupKind, std::vector<XmlRepresentationPtr>{},
                                               list.definition->order);
    }
    for (const auto& list : definition.simpleLists) {
      pending.simpleElementLists.emplace_back(list.name, std::vector<std::string>{}, list.order);
    }
    if (!definition.base.empty()) {
      if (reader.IsSimpleType(definition.base)) {
        // A simple base, such as xs:string in simpleContent, makes the node hold text, starting
        // empty.
        node.text = std::string();
      } else {
        const auto& base = reader.FindDefinition(definition.base, Type);
        // The base's members go straight into the node and so precede this type's own members.
        Fill(base, node, order, definition.base);
        const int shift = base.lastOrder;
        // Simple elements hold their order in Use. With a base whose lastOrder is 2, a member at
        // order 1 moves to 3; attributes are not shifted.
        for (auto& simple : pending.simpleElements) simple.SetUse(simple.GetUse() + shift);
        for (auto& child : pending.children) child->SetOrder(child->GetOrder() + shift);
        for (auto& list : pending.complexElementLists) list.SetOrder(list.GetOrder() + shift);
        for (auto& list : pending.simpleElementLists) list.SetOrder(list.GetOrder() + shift);
      }
    }
    // The order given to a nested Fill is overwritten by the last line of this Fill, so the node
    // ends with the order of the outermost call.
    for (const auto& reference : definition.references[AttributeGroup]) {
      Fill(reader.FindDefinition(reference.referencedName, AttributeGroup), node, reference.order,
           reference.referencedName);
    }
    for (const auto& reference : definition.references[Group]) {
      const auto& group = reader.FindDefinition(reference.referencedName, Group);
      if (reference.isList) {
        pending.complexElementLists.emplace_back("items", Build(group, "items", reference.order, reference.referencedName),
                                                 GroupReference, std::vector<XmlRepresentationPtr>{},
                                                 reference.order);
      } else {
        Fill(group, node, reference.order, reference.referencedName);
      }
    }
    // Element references are resolved last, after the base and the groups.
    ResolveReferences(definition, pending, Element);

    auto append = [](auto& to, auto& from) { to.insert(to.end(), std::make_move_iterator(from.begin()),
                                                        std::make_move_iterator(from.end())); };
    append(node.attributes, pending.attributes);
    append(node.simpleElements, pending.simpleElements);
    append(node.children, pending.children);
    append(node.complexElementLists, pending.complexElementLists);
    append(node.simpleElementLists, pending.simpleElementLists);
    // Set last, after the nested Fills of the base and groups have set their own orders.
    node.order = order;
  }

  void ResolveReferences(const ContentDefinition& definition, Pending& pending, ReferenceKind kind) {
    for (const auto& reference : definition.references[kind]) {
      const std::string& member = reference.memberName;
      const std::string& referenced = reference.referencedName;
      const ContentDefinition* complex = nullptr;
      // A top element with no definition comes back null here and becomes a simple member.
      if (kind == Element) {
        complex = reader.FindTopElement(referenced);
      } else if (!reader.IsSimpleType(referenced)) {
        complex = &reader.FindDefinition(referenced, Type);
      }
      if (complex == nullptr) {
        if (reference.isList) {
          pending.simpleElementLists.emplace_back(member, std::vector<std::string>{}, reference.order);
        } else {
          // A simple member starts with an empty value.
          pending.simpleElements.emplace_back(member, "", reference.order);
        }
      } else if (reference.isList) {
        // The list's template node is named after the member and built with order 0.
        pending.complexElementLists.emplace_back(member, Build(*complex, member, 0, referenced), ElementList,
                                                 std::vector<XmlRepresentationPtr>{}, reference.order);
      } else {
        pending.children.push_back(Build(*complex, member, reference.order, referenced));
      }
    }
  }

  const SchemaReader& reader;
  std::size_t nodes = 0;
  std::vector<const ContentDefinition*> path;
  // Keyed by address; the definitions live in unique_ptrs held by the reader, so their addresses
  // stay fixed while building.
  std::map<const ContentDefinition*, std::size_t> counted;
};

}  // namespace

XmlRepresentationPtr SchemaReader::Read(std::span<const std::byte> xsd) {
  pugi::xml_document document;
  pugi::xml_node loaded;
  try {
    // Bytes that fail to load may throw instead of returning a null node; both are turned into the
    // same parse error below.
    loaded = LoadXml(document, xsd.data(), xsd.size());
  } catch (const liberror::Exception&) {
    // Bytes that are not valid in the declared encoding do not load either.
    loaded = {};
  }
  if (!loaded) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_PARSE);

  pugi::xml_node schema;
  // Only the first top-level node named schema, with any prefix, is read.
  for (auto child = document.first_child(); child; child = child.next_sibling()) {
    if (LocalName(child.name()) == "schema") {
      schema = child;
      break;
    }
  }
  if (!schema) throw Exception(errors::E_ZENDRA_OBJECT_SCHEME_ROOT);

  // Only the prefix bound to the XML Schema namespace itself counts.
  for (auto attribute = schema.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    const std::string_view name = attribute.name();
    const auto colon = name.find(':');
    // For xmlns:xs bound to the namespace the prefix becomes "xs"; a default namespace binding has
    // no colon and leaves the prefix empty.
    if (attribute.value() == kXmlSchemaNamespace && colon != std::string_view::npos) {
      prefix = std::string(name.substr(colon + 1));
      break;
    }
  }

  SchemaWalker walker(*this);
  // Definitions are read first, as the top elements look them up.
  walker.ReadDefinitions(schema);
  walker.ReadTopElements(schema);
  // The root definition holds one member per top element, so the tree's "object" node has a child
  // for each of them.
  return Builder(*this).BuildRoot(root);
}

// Each call uses a fresh reader, so nothing is carried from one schema to the next.
XmlRepresentationPtr BuildRepresentationFromXsd(std::span<const std::byte> xsd) { return SchemaReader().Read(xsd); }

XmlRepresentationPtr BuildRepresentationFromXsd(const char* text, std::size_t length) {
  // The length is taken as given; the text needs no terminating NUL.
  return BuildRepresentationFromXsd(std::span(reinterpret_cast<const std::byte*>(text), length));
}

}  // namespace core::zendra::content::representation::xsd

// The representation tree: member lookup and DISPIDs, the writer's order and
// omissions, choices, the readers of lists, and round trips of filled
// documents.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;
using xsd::Member;
using xsd::MemberKind;
using xsd::XmlAttribute;
using xsd::XmlComplexElementList;
using xsd::XmlRepresentation;
using xsd::XmlRepresentationPtr;
using xsd::XmlSimpleElementList;

// Views the string's bytes without copying; the span lives only as long as the string passed in.
std::span<const std::byte> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Copies the writer's bytes into a string so they compare as text.
std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads a whole test data file in binary; a missing file gives an empty string.
std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(ZENDRA_TEST_DATA_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tree of a schema whose body is `declarations`, prefix xs.
XmlRepresentationPtr Tree(const std::string& declarations) {
  // The joined string is a temporary that lasts until the reader returns, which keeps the span
  // valid.
  return xsd::BuildRepresentationFromXsd(
      Bytes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" + declarations + "</xs:schema>"));
}

XmlRepresentationPtr Node(std::string name, XmlRepresentation::Body body) {
  // All nodes built here share one value-initialized GUID as their identifier.
  return std::make_shared<XmlRepresentation>(std::move(name), std::move(body), GUID{});
}

XmlRepresentationPtr Root(std::vector<XmlRepresentationPtr> children) {
  // Named object like the signer tree's root; the writer leaves this node out and writes its
  // children as top-level elements.
  XmlRepresentation::Body body;
  body.children = std::move(children);
  return Node("object", std::move(body));
}

// Returns the project exception the work throws so its id and message can be checked; if nothing
// is thrown, it records a non-fatal failure and returns an exception with a fixed code.
template <typename Work>
core::utils::exception::Exception Failure(Work work) {
  try {
    work();
  } catch (const core::utils::exception::Exception& e) {
    return e;
  }
  ADD_FAILURE() << "no failure";
  return core::utils::exception::Exception(addin::errors::E_ZENDRA_OBJECT_SCHEME_PARSE);
}

// The writer opens every document with this line, even when it has nothing else to write.
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";

// A node with one member of each kind, and an attribute and a simple
// element of the same name.
constexpr char kMembers[] =
    "<xs:element name=\"Doc\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Name\" type=\"xs:string\"/>"
    "<xs:element name=\"Kid\"><xs:complexType><xs:simpleContent><xs:extension base=\"xs:string\"/>"
    "</xs:simpleContent></xs:complexType></xs:element>"
    "<xs:element name=\"Tag\" type=\"xs:string\" maxOccurs=\"unbounded\"/>"
    "<xs:element name=\"Row\" maxOccurs=\"unbounded\"><xs:complexType/></xs:element>"
    "</xs:sequence><xs:attribute name=\"name\"/></xs:complexType></xs:element>";

TEST(XmlRepresentation, FindMemberSearchesTheKindsInTurnIgnoringCase) {
  const auto root = Tree(kMembers);
  const auto& doc = *root->GetChildren()[0];
  const auto& kid = *doc.GetChildren()[0];
  // A name that no member takes comes back as NoMember with index 0.
  constexpr Member kNone{MemberKind::NoMember, 0};
  struct Case {
    const XmlRepresentation* node;
    const char* name;
    Member found;
  };
  // The kinds are searched in turn and the first match wins. Prefixing add finds a list's adder,
  // but add alone, or add before a single simple element, finds nothing. SIMPLECONTENTVALUE exists
  // only on a node with simple content, such as Kid. Every index is 0 because each kind holds one
  // member.
  const Case cases[] = {
      {&doc, "NAME", Member{MemberKind::Attribute, 0}},  // the attribute before the simple element
      {&doc, "kid", Member{MemberKind::Child, 0}},
      {&doc, "tag", Member{MemberKind::SimpleElementList, 0}},
      {&doc, "ROW", Member{MemberKind::ComplexElementList, 0}},
      {&doc, "ADDtag", Member{MemberKind::AddToSimpleElementList, 0}},
      {&doc, "addRow", Member{MemberKind::AddToComplexElementList, 0}},
      {&doc, "add", kNone},
      {&doc, "addName", kNone},
      {&doc, "SIMPLECONTENTVALUE", kNone},
      {&kid, "SIMPLECONTENTVALUE", Member{MemberKind::SimpleContent, 0}},
      {&doc, "Missing", kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(c.node->FindMember(c.name), c.found) << c.name;
}

TEST(XmlRepresentation, DispIdsAddressAThousandMembersOfEachKind) {
  // A DISPID is the kind's block of a thousand plus the index: 4003 is index 3 of complex element
  // lists, and 6012 is index 12 of adding to them.
  EXPECT_EQ(4003, xsd::MemberKindToDispId(MemberKind::ComplexElementList, 3));
  EXPECT_EQ(6012, xsd::MemberKindToDispId(MemberKind::AddToComplexElementList, 12));
  EXPECT_EQ((Member{MemberKind::ComplexElementList, 3}), xsd::DispIdToMemberKind(4003));
  EXPECT_EQ((Member{MemberKind::Attribute, 0}), xsd::DispIdToMemberKind(0));
  // Decoding accepts the NoMember block, so 8999 gives index 999, but 9000 and up and every
  // negative value throw 729; encoding NoMember throws 730.
  EXPECT_EQ((Member{MemberKind::NoMember, 999}), xsd::DispIdToMemberKind(8999));
  for (const std::int32_t wrong : {9000, 9001, -1, -4, INT32_MIN}) {
    const auto e = Failure([&] { xsd::DispIdToMemberKind(wrong); });
    EXPECT_EQ(729, e.GetId()) << wrong;
    EXPECT_EQ(u"DISPID cannot be converted to any representation type", e.message);
  }
  const auto e = Failure([] { xsd::MemberKindToDispId(MemberKind::NoMember, 0); });
  EXPECT_EQ(730, e.GetId());
  EXPECT_EQ(u"Representation type cannot be associated with any DISPID", e.message);
}

// The bodies are filled by hand so the writer is tested without a schema; each XmlAttribute's
// third argument is its use, or its order for a simple element.
TEST(XmlRepresentation, WriterOrdersMembersByNumberAndLeavesOutWhatIsEmpty) {
  XmlRepresentation::Body kid;
  kid.text = "k";
  kid.order = 1;
  XmlRepresentation::Body empty;
  // E holds only an empty optional attribute, so it counts as empty and is not written at all.
  empty.attributes = {XmlAttribute("Opt", "", 1)};
  empty.order = 0;
  XmlRepresentation::Body blank;  // engaged text, empty
  blank.attributes = {XmlAttribute("a", "1", 1)};
  // Engaged empty text makes the writer close Blank with a separate end tag, where Hollow gets the
  // self-closing form.
  blank.text = "";
  blank.order = 3;

  XmlRepresentation::Body doc;
  doc.attributes = {XmlAttribute("Req", "", 0), XmlAttribute("Opt", "", 1), XmlAttribute("Proh", "x", 2),
                    XmlAttribute("Opt2", "v", 1)};
  doc.simpleElements = {XmlAttribute("C", "c", 2), XmlAttribute("A", "", 0), XmlAttribute("B", "b", 1)};
  doc.children = {Node("K", kid), Node("E", empty), Node("Blank", blank)};
  // L writes both of its values, the empty one as an empty element, while None, whose values are
  // all empty, is left out.
  doc.simpleElementLists = {XmlSimpleElementList("L", {"1", ""}, 0), XmlSimpleElementList("None", {"", ""}, 0)};
  const auto root = Root({Node("Doc", doc), Node("Hollow", {})});

  // Req is written though empty because use 0 means required, Opt is dropped as empty and
  // optional, and Proh is written because it has a value. Members follow their order numbers
  // across kinds: L and the empty A at 0, B and K at 1, C at 2, Blank at 3. A and E are omitted as
  // empty, and at order 1 the simple element B comes before the child K.
  EXPECT_EQ(std::string(kDeclaration) +
                "<Doc Req=\"\" Proh=\"x\" Opt2=\"v\">\n"
                "\t<L>1</L>\n"
                "\t<L></L>\n"
                "\t<B>b</B>\n"
                "\t<K>k</K>\n"
                "\t<C>c</C>\n"
                "\t<Blank a=\"1\"></Blank>\n"
                "</Doc>\n"
                "<Hollow />\n",
            Text(root->ToXml()));
  EXPECT_EQ(kDeclaration, Text(Root({})->ToXml()));
}

TEST(XmlRepresentation, ChoiceItemsAreWrittenInlineAndMustHoldOneAlternative) {
  XmlRepresentation::Body alternatives;
  alternatives.simpleElements = {XmlAttribute("Phone", "", 0), XmlAttribute("Email", "", 1)};
  XmlRepresentation::Body contacts;
  // The arguments are the list's name, the prototype each item is made from, the kind, the
  // starting items and the order.
  contacts.complexElementLists.emplace_back("items", Node("items", alternatives), xsd::Choice,
                                            std::vector<XmlRepresentationPtr>{}, 0);
  const auto root = Root({Node("Contacts", contacts)});
  auto& list = root->GetChildren()[0]->GetComplexElementLists()[0];
  // Each AddItem returns a fresh item made from the prototype. With one alternative filled per
  // item, the items are written inline, with no element for the list or the item.
  list.AddItem()->GetSimpleElements()[0].SetValue("+7");
  list.AddItem()->GetSimpleElements()[1].SetValue("a@b");
  EXPECT_EQ(std::string(kDeclaration) + "<Contacts>\n\t<Phone>+7</Phone>\n\t<Email>a@b</Email>\n</Contacts>\n",
            Text(root->ToXml()));

  const auto both = list.AddItem();
  both->GetSimpleElements()[0].SetValue("+8");
  both->GetSimpleElements()[1].SetValue("c@d");
  // The third item fills both alternatives, which the writer refuses with 725, naming the clashing
  // elements separated by a comma.
  const auto e = Failure([&] { root->ToXml(); });
  EXPECT_EQ(725, e.GetId());
  EXPECT_EQ(u"В CHOICE заполнены взаимоисключающие элементы\nPhone, Email", e.message);
}

TEST(XmlRepresentation, SetTextNeedsSimpleContent) {
  const auto root = Tree(kMembers);
  const auto& doc = root->GetChildren()[0];
  // Doc has no simple content, so SetText throws 727 with the node's name and leaves the text
  // unset; Kid, a simpleContent extension, accepts it.
  const auto e = Failure([&] { doc->SetText("x"); });
  EXPECT_EQ(727, e.GetId());
  EXPECT_EQ(u"Элемент не является расширением примитивного типа\nDoc", e.message);
  EXPECT_FALSE(doc->GetText());
  doc->GetChildren()[0]->SetText("x");
  EXPECT_EQ("x", *doc->GetChildren()[0]->GetText());
}

TEST(XmlRepresentation, ClonesAreFilledIndependentlyAndShareListItems) {
  const auto root = Tree(kMembers);
  const auto copy = root->Clone();
  // The clone's simple elements and simple lists are its own, so filling them leaves the schema
  // tree empty, while node ids carry over unchanged.
  copy->GetChildren()[0]->GetSimpleElements()[0].SetValue("filled");
  copy->GetChildren()[0]->GetSimpleElementLists()[0].AddValue("t");
  EXPECT_TRUE(root->IsEmpty());
  EXPECT_FALSE(copy->IsEmpty());
  EXPECT_EQ(root->GetChildren()[0]->GetId(), copy->GetChildren()[0]->GetId());

  auto& rows = copy->GetChildren()[0]->GetComplexElementLists()[0];
  const auto item = rows.AddItem();
  // An item takes the id of the prototype it was made from.
  EXPECT_EQ(rows.GetPrototype()->GetId(), item->GetId());
  // Complex element lists are shared with a clone of the node.
  EXPECT_EQ(1u, copy->Clone()->GetChildren()[0]->GetComplexElementLists()[0].GetItems().size());
}

// A list of items of simple elements A, B (orders 0, 2) and child K (order
// 1), read from the children of <L>.
XmlRepresentationPtr SequenceOf(const std::string& children) {
  XmlRepresentation::Body k;
  k.attributes = {XmlAttribute("v", "", 1)};
  k.order = 1;
  XmlRepresentation::Body item;
  item.simpleElements = {XmlAttribute("A", "", 0), XmlAttribute("B", "", 2)};
  item.children = {Node("K", k)};
  XmlRepresentation::Body holder;
  holder.complexElementLists.emplace_back("items", Node("items", item), xsd::Sequence,
                                          std::vector<XmlRepresentationPtr>{}, 0);
  auto root = Root({Node("L", holder)});
  // FillFromXml matches <L> to the root's child L and reads its children into the sequence list.
  XmlRepresentation::FillFromXml(Bytes("<L>" + children + "</L>"), *root);
  return root;
}

// Each item as "A|K.v|B".
std::vector<std::string> Items(const XmlRepresentationPtr& root) {
  std::vector<std::string> items;
  // Relies on each item having A and B as simple elements 0 and 1 and K, with attribute v, as its
  // only child, as SequenceOf builds them.
  for (const auto& item : root->GetChildren()[0]->GetComplexElementLists()[0].GetItems()) {
    items.push_back(item->GetSimpleElements()[0].GetValue() + "|" +
                    item->GetChildren()[0]->GetAttributes()[0].GetValue() + "|" +
                    item->GetSimpleElements()[1].GetValue());
  }
  return items;
}

TEST(XmlRepresentation, SequenceListsReadItemsInTheSchemasOrder) {
  struct Case {
    const char* children;
    std::vector<std::string> items;
  };
  // Reading walks the current item's members in the order A, K, B. In "<B>2</B><A>3</A>", B skips
  // past A and fills the first item, and since A lies before B it starts a second item. In
  // "<A>1</A><X/><A>2</A>", X is taken neither by a later member of the first item nor by a fresh
  // item. Reading stops there, leaving an empty second item and never reaching the last A.
  const Case cases[] = {
      {"", {}},
      {"<A>1</A><K v=\"k\"/><B>2</B><A>3</A><B>4</B>", {"1|k|2", "3||4"}},
      // Out of order: what comes before the member expected is skipped.
      {"<B>2</B><A>3</A>", {"||2", "3||"}},
      {"<K v=\"k\"/><B>2</B>", {"|k|2"}},
      // Repeated members start new items.
      {"<A>1</A><A>2</A><A>3</A>", {"1||", "2||", "3||"}},
      // A node that no member of a fresh item takes ends the reading.
      {"<X/><A>1</A>", {"||"}},
      {"<A>1</A><X/><A>2</A>", {"1||", "||"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.items, Items(SequenceOf(c.children))) << c.children;
}

TEST(XmlRepresentation, ElementAndSimpleListsCollectTheirOwnElements) {
  const auto root = Tree(
      "<xs:element name=\"D\"><xs:complexType><xs:sequence>"
      "<xs:element name=\"Row\" maxOccurs=\"unbounded\"><xs:complexType><xs:attribute name=\"n\"/>"
      "</xs:complexType></xs:element>"
      "<xs:element name=\"Tag\" type=\"xs:string\" maxOccurs=\"unbounded\"/>"
      "<xs:choice maxOccurs=\"unbounded\"><xs:element name=\"P\" type=\"xs:string\"/>"
      "<xs:element name=\"E\" type=\"xs:string\"/></xs:choice>"
      "</xs:sequence></xs:complexType></xs:element>");
  // Row and Tag are collected wherever they stand among the other children of D.
  XmlRepresentation::FillFromXml(
      Bytes("<D><Row n=\"1\"/><Tag>a</Tag><Row n=\"2\"/><P>p</P><Tag>b</Tag><E>e</E></D>"), *root);
  const auto& d = *root->GetChildren()[0];
  const auto rows = d.GetComplexElementLists()[0].GetItems();
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("2", rows[1]->GetAttributes()[0].GetValue());
  const auto tags = d.GetSimpleElementLists()[0].GetValues();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), std::vector<std::string>(tags.begin(), tags.end()));
  // One choice item per child of the element: those of other members stay
  // without a value.
  std::vector<std::string> choices;
  for (const auto& item : d.GetComplexElementLists()[1].GetItems()) {
    choices.push_back(item->GetSimpleElements()[0].GetValue() + "|" + item->GetSimpleElements()[1].GetValue());
  }
  // D has six children, Row, Tag, Row, P, Tag and E, so the choice list gets six items, and only
  // the fourth and sixth hold a value.
  EXPECT_EQ((std::vector<std::string>{"|", "|", "|", "p|", "|", "|e"}), choices);
}

TEST(XmlRepresentation, AFilledDocumentReadsBackToTheSameBytes) {
  // The schema tree stays an empty template; the document is read into a clone of it.
  const auto empty = xsd::BuildRepresentationFromXsd(Bytes(ReadData("order.xsd")));
  const std::string document = ReadData("order.xml");
  const auto tree = empty->Clone();
  XmlRepresentation::FillFromXml(Bytes(document), *tree);
  // The bytes come back unchanged, so the writer reproduces this document's declaration,
  // indentation and escaping exactly.
  EXPECT_EQ(document, Text(tree->ToXml()));
  EXPECT_TRUE(empty->IsEmpty());

  const auto& order = *tree->GetChildren()[0];
  // The value holds a bare ampersand, so reading unescapes it and writing has to escape it again
  // for the bytes above to match.
  EXPECT_EQ("Гайка & шайба",
            order.GetComplexElementLists()[0].GetItems()[1]->GetSimpleElements()[0].GetValue());
  // Once more from the written bytes.
  const auto again = empty->Clone();
  // The vector ToXml returns is a temporary that lasts until FillFromXml returns, so the span made
  // from it stays valid.
  XmlRepresentation::FillFromXml(tree->ToXml(), *again);
  EXPECT_EQ(document, Text(again->ToXml()));
}

TEST(XmlRepresentation, DocumentsInOtherEncodingsAreReadAsUtf8) {
  const auto tree = Tree("<xs:element name=\"N\" type=\"xs:string\"/>");
  // The declared encoding is honoured: the bytes are converted, and the stored value is compared
  // as UTF-8.
  XmlRepresentation::FillFromXml(
      Bytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?><N>\xC1\xEE\xEB\xF2</N>"), *tree);
  EXPECT_EQ("Болт", tree->GetSimpleElements()[0].GetValue());
}

TEST(XmlRepresentation, BytesThatAreNoXmlDoNotFill) {
  const auto tree = Tree(kMembers);
  // An empty input, an unclosed element, plain text and mismatched tags all fail with the same
  // error, 724.
  for (const char* bad : {"", "<Doc>", "not xml", "<a></b>"}) {
    const auto e = Failure([&] { XmlRepresentation::FillFromXml(Bytes(bad), *tree); });
    EXPECT_EQ(724, e.GetId()) << bad;
    EXPECT_EQ(u"Невозможно распарсить xml из файла", e.message);
  }
}

}  // namespace

// Reading schemas into empty trees: the subset understood, the builder's
// member order and order numbers, the carried signer schema, and the limits
// that keep hostile schemas from exhausting the process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/content/representation/reply_signer.h"
#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "fuzz/representation_fuzz_entry.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;
using xsd::XmlRepresentation;
using xsd::XmlRepresentationPtr;

// Views the string's characters as bytes without copying, so the span is valid only while that
// string lives; each caller passes it straight to the reader inside the same expression.
std::span<const std::byte> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Reads the whole file in binary from the test data directory; a missing file gives an empty
// string rather than an error, which is why the fuzz test asserts that each file is non-empty.
std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(ZENDRA_TEST_DATA_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binds the prefix xs to the XML Schema namespace; Tree places a body between this and the closing
// tag.
constexpr char kOpen[] = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";

XmlRepresentationPtr Tree(const std::string& declarations) {
  // The joined string is a temporary that lives until the reader returns, so the span from Bytes
  // stays valid for the whole build.
  return xsd::BuildRepresentationFromXsd(Bytes(kOpen + declarations + "</xs:schema>"));
}

// Runs the work and returns the project exception it throws, so a test can check its id and
// message; exceptions of other types, such as std::invalid_argument, are not caught here.
core::utils::exception::Exception Failure(const std::function<void()>& work) {
  try {
    work();
  } catch (const core::utils::exception::Exception& e) {
    return e;
  }
  // The failure is non-fatal, so the test goes on; the function still has to return an exception,
  // so it builds one from a fixed error code.
  ADD_FAILURE() << "no failure";
  return core::utils::exception::Exception(addin::errors::E_ZENDRA_OBJECT_SCHEME_ROOT);
}

// "name:number" of each record, the number being the use or order.
template <typename Records>
std::vector<std::string> Named(const Records& records) {
  std::vector<std::string> names;
  for (const auto& record : records) {
    // decltype(record) is a const reference, so std::decay_t strips it before comparing. Node
    // pointers are read through ->, attributes print their use, and every other record prints its
    // order. Simple elements are XmlAttribute records too, so for them the printed number is the
    // one they store as use, which the tests expect to be their position in the sequence.
    if constexpr (std::is_same_v<std::decay_t<decltype(record)>, XmlRepresentationPtr>) {
      names.push_back(record->GetName() + ":" + std::to_string(record->GetOrder()));
    } else if constexpr (std::is_same_v<std::decay_t<decltype(record)>, xsd::XmlAttribute>) {
      names.push_back(record.GetName() + ":" + std::to_string(record.GetUse()));
    } else {
      names.push_back(record.GetName() + ":" + std::to_string(record.GetOrder()));
    }
  }
  return names;
}
using Names = std::vector<std::string>;

TEST(SchemaReader, TheCarriedSignerSchemaBuildsTheSignerTree) {
  // The signer tree comes from a schema carried in the code, so this needs no data file.
  const auto& root = core::zendra::content::representation::SignerRepresentation();
  EXPECT_EQ("object", root.GetName());
  ASSERT_EQ(1u, root.GetChildren().size());
  const auto& signer = *root.GetChildren()[0];
  EXPECT_EQ("Signer", signer.GetName());
  EXPECT_TRUE(signer.GetAttributes().empty());
  // The children are not listed by order number: Position has order 2 but comes after
  // PowerOfAttorney, whose order is 3, so the indexes below differ from the order numbers.
  EXPECT_EQ((Names{"Certificate:0", "Fio:1", "PowerOfAttorney:3", "Position:2"}), Named(signer.GetChildren()));

  const auto children = signer.GetChildren();
  // Attribute numbers are uses: 0 for required and 1 for optional, as the maxOccurs test pins
  // down.
  EXPECT_EQ((Names{"CertificateThumbprint:1"}), Named(children[0]->GetAttributes()));
  EXPECT_EQ((Names{"LastName:0", "FirstName:0", "MiddleName:1"}), Named(children[1]->GetAttributes()));
  const auto& position = *children[3];
  // Engaged but empty text marks simple content that has no value yet. That differs from having no
  // text at all, which means the node cannot take text.
  ASSERT_TRUE(position.GetText());
  EXPECT_EQ("", *position.GetText());
  EXPECT_EQ((Names{"PositionSource:0"}), Named(position.GetAttributes()));

  // children[2] is PowerOfAttorney; its only child is Electronic, which holds Storage, which holds
  // FullId, and each level is checked in turn.
  const auto& electronic = *children[2]->GetChildren()[0];
  EXPECT_EQ((Names{"Electronic:0"}), Named(children[2]->GetChildren()));
  EXPECT_EQ((Names{"MethodOfProviding:0"}), Named(electronic.GetAttributes()));
  const auto& storage = *electronic.GetChildren()[0];
  EXPECT_EQ((Names{"Storage:0"}), Named(electronic.GetChildren()));
  EXPECT_EQ((Names{"UseDefault:0"}), Named(storage.GetAttributes()));
  EXPECT_EQ((Names{"FullId:0"}), Named(storage.GetChildren()));
  EXPECT_EQ((Names{"RegistrationNumber:0", "IssuerInn:0"}), Named(storage.GetChildren()[0]->GetAttributes()));
  // The complex nodes on this path carry only attributes and children: none of them has a simple
  // element or a list of either kind.
  for (const auto* node : {&signer, &position, &electronic, &storage}) {
    EXPECT_TRUE(node->GetSimpleElements().empty() && node->GetComplexElementLists().empty() &&
                node->GetSimpleElementLists().empty())
        << node->GetName();
  }
  // Every node has an identifier of its own.
  EXPECT_NE(signer.GetId(), position.GetId());
  EXPECT_NE(electronic.GetId(), storage.GetId());
}

TEST(SchemaReader, MaxOccursMakesListsAndUseGivesTheAttributesUse) {
  const auto root = Tree(
      "<xs:element name=\"D\"><xs:complexType><xs:sequence>"
      "<xs:element name=\"One\" type=\"xs:string\" maxOccurs=\"1\"/>"
      "<xs:element name=\"Zero\" type=\"xs:string\" maxOccurs=\"0\"/>"
      "<xs:element name=\"Many\" type=\"xs:string\" maxOccurs=\" 12x\"/>"
      "<xs:element name=\"Any\" type=\"xs:string\" maxOccurs=\"unbounded\"/>"
      "<xs:element name=\"Plain\" type=\"xs:string\" minOccurs=\"5\"/>"
      "<xs:element ref=\"Referenced\"/>"
      "<xs:element name=\"Typeless\"/>"
      "</xs:sequence>"
      "<xs:attribute name=\"R\" use=\"required\"/><xs:attribute name=\"O\" use=\"optional\"/>"
      "<xs:attribute name=\"P\" use=\"prohibited\"/><xs:attribute name=\"X\" use=\"sometimes\"/>"
      "<xs:attribute name=\"N\"/><xs:attribute ref=\"Elsewhere\"/>"
      "</xs:complexType></xs:element>"
      "<xs:element name=\"Referenced\" type=\"xs:string\"/>");
  const auto& d = *root->GetChildren()[0];
  // Only maxOccurs decides between a single member and a list. When it is absent or 0, the result
  // is a single simple element whatever minOccurs says, while 1, " 12x" and unbounded all give
  // lists. Positions count every entry of the sequence, so Zero is 1 and Plain is 4. Referenced
  // takes the global declaration's type at position 5, and Typeless, with neither a type nor an
  // inline type, produces no member.
  EXPECT_EQ((Names{"Zero:1", "Plain:4", "Referenced:5"}), Named(d.GetSimpleElements()));
  EXPECT_EQ((Names{"One:0", "Many:2", "Any:3"}), Named(d.GetSimpleElementLists()));
  // Use maps required to 0, optional to 1 and prohibited to 2. An unknown use such as "sometimes",
  // or no use at all, counts as optional, and an attribute given only by ref produces no member.
  EXPECT_EQ((Names{"R:0", "O:1", "P:2", "X:1", "N:1"}), Named(d.GetAttributes()));
  EXPECT_TRUE(d.GetChildren().empty());

  // The number is read leniently, ignoring a leading space and trailing letters as in " 12x". Text
  // without digits throws std::invalid_argument, and a value beyond the int range throws
  // std::out_of_range.
  for (const char* wrong : {"many", ""}) {
    EXPECT_THROW(Tree(std::string("<xs:element name=\"E\" type=\"xs:string\" maxOccurs=\"") + wrong + "\"/>"),
                 std::invalid_argument)
        << wrong;
  }
  EXPECT_THROW(Tree("<xs:element name=\"E\" type=\"xs:string\" maxOccurs=\"99999999999\"/>"), std::out_of_range);
}

TEST(SchemaReader, ThePrefixIsTheOneBoundToTheXmlSchemaNamespace) {
  // Bound as the default namespace: no prefix, so every prefixed type is
  // built in and an unprefixed one is looked up in the schema.
  const auto byDefault = xsd::BuildRepresentationFromXsd(
      Bytes("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><element name=\"A\" type=\"q:int\"/></schema>"));
  // With no prefix bound, q:int counts as built in, so A becomes a simple element even though q is
  // bound to nothing.
  EXPECT_EQ((Names{"A:0"}), Named(byDefault->GetSimpleElements()));
  const auto e = Failure([] {
    xsd::BuildRepresentationFromXsd(
        Bytes("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><element name=\"A\" type=\"string\"/></schema>"));
  });
  // 726 is raised for a name the schema does not declare; the message is the fixed text, then a
  // newline, then the name that was looked up.
  EXPECT_EQ(726, e.GetId());
  EXPECT_EQ(u"В схеме не найден тип элемента\nstring", e.message);

  // Another W3C namespace bound first does not count.
  const auto withInstance = xsd::BuildRepresentationFromXsd(
      Bytes("<s:schema xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:s=\"http://www.w3.org/2001/XMLSchema\"><s:element name=\"A\" type=\"s:string\"/></s:schema>"));
  // The reader takes the prefix bound to the XML Schema namespace, s here, and not the first W3C
  // namespace declared on the root.
  EXPECT_EQ((Names{"A:0"}), Named(withInstance->GetSimpleElements()));
}

TEST(SchemaReader, ExtensionsGroupsAndReferencesFillTheNodeInTheirOrder) {
  const auto root = Tree(
      "<xs:complexType name=\"Base\"><xs:sequence>"
      "<xs:element name=\"B0\" type=\"xs:string\"/><xs:element name=\"B1\" type=\"xs:string\"/>"
      "</xs:sequence><xs:attribute name=\"BaseAttr\"/></xs:complexType>"
      "<xs:complexType name=\"Base\"><xs:attribute name=\"Merged\"/></xs:complexType>"
      "<xs:group name=\"G\"><xs:sequence><xs:element name=\"G0\" type=\"xs:string\"/></xs:sequence></xs:group>"
      "<xs:attributeGroup name=\"AG\"><xs:attribute name=\"FromGroup\"/></xs:attributeGroup>"
      "<xs:complexType name=\"Kid\"><xs:attribute name=\"k\"/></xs:complexType>"
      "<xs:element name=\"Top\"><xs:complexType><xs:attribute name=\"t\"/></xs:complexType></xs:element>"
      "<xs:element name=\"Derived\"><xs:complexType><xs:complexContent><xs:extension base=\"Base\">"
      "<xs:sequence>"
      "<xs:element name=\"D0\" type=\"xs:string\"/>"  // 0, shifted by the base's last order 1
      "<xs:element name=\"D1\" type=\"Kid\"/>"
      "<xs:element ref=\"Top\"/>"
      "<xs:group ref=\"x:G\"/>"
      "<xs:group ref=\"G\" maxOccurs=\"unbounded\"/>"
      "<xs:element name=\"D5\"><xs:complexType/></xs:element>"
      "</xs:sequence>"
      "<xs:attributeGroup ref=\"x:AG\"/><xs:attribute name=\"Own\"/>"
      "</xs:extension></xs:complexContent></xs:complexType></xs:element>"
      "<xs:element name=\"Text\"><xs:complexType><xs:simpleContent><xs:extension base=\"xs:decimal\">"
      "<xs:attribute name=\"unit\" use=\"required\"/></xs:extension></xs:simpleContent></xs:complexType>"
      "</xs:element>");
  const auto& derived = *root->GetChildren()[1];
  ASSERT_EQ("Derived", derived.GetName());
  // The two declarations named Base are merged, so Merged follows BaseAttr. Next comes the
  // attribute group, whose x: prefix is dropped although x is bound nowhere, and then the
  // extension's own attribute. None of them sets use, so all are optional.
  EXPECT_EQ((Names{"BaseAttr:1", "Merged:1", "FromGroup:1", "Own:1"}), Named(derived.GetAttributes()));
  // The group referenced once without maxOccurs is inlined. Its G0 joins the simple elements and
  // keeps its number from inside the group, 0, rather than a position in Derived's sequence.
  EXPECT_EQ((Names{"B0:0", "B1:1", "G0:0", "D0:1"}), Named(derived.GetSimpleElements()));
  // D1, which has a named complex type, and D5, which has an empty inline type, become children
  // alongside the referenced Top. Top is listed after D5 although it comes before D5 in the
  // sequence.
  EXPECT_EQ((Names{"D1:2", "D5:6", "Top:2"}), Named(derived.GetChildren()));
  ASSERT_EQ(1u, derived.GetComplexElementLists().size());
  // The group referenced with maxOccurs becomes a complex element list named items; its prototype
  // holds the group's members, and each item is made from it.
  const auto& items = derived.GetComplexElementLists()[0];
  EXPECT_EQ("items", items.GetName());
  EXPECT_EQ(xsd::GroupReference, items.GetGroupKind());
  EXPECT_EQ(4, items.GetOrder());
  EXPECT_EQ((Names{"G0:0"}), Named(items.GetPrototype()->GetSimpleElements()));
  // Complex content gives no text. The simpleContent extension of a built-in type below does give
  // text, and its required attribute has use 0.
  EXPECT_FALSE(derived.GetText());

  const auto& text = *root->GetChildren()[2];
  ASSERT_TRUE(text.GetText());
  EXPECT_EQ((Names{"unit:0"}), Named(text.GetAttributes()));
}

TEST(SchemaReader, WhatTheReaderCannotUseFailsTheWholeSchema) {
  struct Case {
    std::string schema;
    int id;
    std::u16string message;
  };
  // Each of these aborts the whole build. 722 is for bytes that are not XML, 720 for a root that
  // is not a schema, and 721 for an element without a name. 726 is for a type, element or group
  // that cannot be found, with the name after a newline.
  const Case cases[] = {
      {"", 722, u"Невозможно распарсить схему"},
      {"<xs:schema", 722, u"Невозможно распарсить схему"},
      {"<other/>", 720, u"Не найден корневой элемент схемы"},
      {std::string(kOpen) + "<xs:element type=\"xs:string\"/></xs:schema>", 721, u"Неименованные элементы запрещены"},
      {std::string(kOpen) + "<xs:element name=\"A\" type=\"Missing\"/></xs:schema>", 726,
       u"В схеме не найден тип элемента\nMissing"},
      {std::string(kOpen) +
           "<xs:element name=\"A\"><xs:complexType><xs:sequence><xs:element ref=\"Gone\"/></xs:sequence>"
           "</xs:complexType></xs:element></xs:schema>",
       726, u"В схеме не найден тип элемента\nGone"},
      {std::string(kOpen) +
           "<xs:element name=\"A\"><xs:complexType><xs:group ref=\"NoGroup\"/></xs:complexType></xs:element>"
           "</xs:schema>",
       726, u"В схеме не найден тип элемента\nNoGroup"},
  };
  for (const auto& c : cases) {
    const auto e = Failure([&] { xsd::BuildRepresentationFromXsd(Bytes(c.schema)); });
    EXPECT_EQ(c.id, e.GetId()) << c.schema;
    EXPECT_EQ(c.message, e.message) << c.schema;
  }
}

// A type of `count` attributes.
std::string Wide(int count) {
  std::string schema = "<xs:element name=\"W\"><xs:complexType>";
  // Attribute names run from a0 to a(count-1); the result is only the element declaration, to be
  // wrapped in kOpen and the closing tag.
  for (int i = 0; i < count; ++i) schema += "<xs:attribute name=\"a" + std::to_string(i) + "\"/>";
  return schema + "</xs:complexType></xs:element>";
}

TEST(SchemaReader, HostileSchemasFailQuicklyNamingTheLimit) {
  struct Case {
    std::string schema;
    std::u16string details;
  };
  // Every limit is reported as the parse error 722, with details naming the declaration where it
  // was hit and the limit itself. A and B extending each other count as A referring to itself. A
  // group that refers to itself is still a cycle even when that reference would make a list.
  const Case cases[] = {
      {ReadData("self_reference.xsd"), u"Link: refers to itself"},
      {ReadData("diamond30.xsd"), u"Level14: more than 100000 nodes in the tree"},
      {ReadData("nested_sequences.xsd"), u"sequence: nesting deeper than 64"},
      {std::string(kOpen) +
           "<xs:complexType name=\"A\"><xs:complexContent><xs:extension base=\"B\"/></xs:complexContent>"
           "</xs:complexType><xs:complexType name=\"B\"><xs:complexContent><xs:extension base=\"A\"/>"
           "</xs:complexContent></xs:complexType><xs:element name=\"E\" type=\"A\"/></xs:schema>",
       u"A: refers to itself"},
      {std::string(kOpen) +
           "<xs:group name=\"G\"><xs:sequence><xs:group ref=\"G\" maxOccurs=\"2\"/></xs:sequence></xs:group>"
           "<xs:element name=\"E\"><xs:complexType><xs:group ref=\"G\"/></xs:complexType></xs:element></xs:schema>",
       u"G: refers to itself"},
      {std::string(kOpen) + Wide(1001) + "</xs:schema>", u"W: more than 1000 members of one kind"},
  };
  for (const auto& c : cases) {
    // steady_clock is monotonic, so a change of the system clock during the run cannot distort the
    // measured time.
    const auto started = std::chrono::steady_clock::now();
    const auto e = Failure([&] { xsd::BuildRepresentationFromXsd(Bytes(c.schema)); });
    // Unchecked, these schemas cost exponential or endless work; the bound
    // is far above a normal run, so a loaded machine stays within it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << c.schema.substr(0, 200);
    EXPECT_EQ(722, e.GetId());
    EXPECT_EQ(u"Невозможно распарсить схему\n" + c.details, e.message);
  }
  // At the limit itself the schema builds.
  EXPECT_EQ(1000u, Tree(Wide(1000))->GetChildren()[0]->GetAttributes().size());
}

}  // namespace

namespace {

// The fuzz entry swallows what hostile input may raise and nothing else.
TEST(SchemaReader, TheFuzzEntryTakesHostileAndFilledInput) {
  // The three hostile schemas sit beside a valid schema and a document filled from it, so both
  // failing and succeeding input pass through the entry.
  for (const char* name :
       {"self_reference.xsd", "diamond30.xsd", "nested_sequences.xsd", "order.xsd", "order.xml"}) {
    const std::string bytes = ReadData(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // The call has to return normally; any exception it lets through fails the test.
    RunRepresentationFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The inputs are empty bytes, malformed bytes, a root that is not a schema, and a schema whose
  // maxOccurs has no digits. The last makes the reader throw std::invalid_argument, which the
  // entry has to absorb as well.
  for (const std::string& odd : {std::string(), std::string("\xFF\xFE<"), std::string("<a maxOccurs=\"x\"/>"),
                                std::string(kOpen) + "<xs:element name=\"E\" type=\"xs:string\" maxOccurs=\"x\"/>"
                                                     "</xs:schema>"}) {
    RunRepresentationFuzzInput(reinterpret_cast<const uint8_t*>(odd.data()), odd.size());
  }
}

}  // namespace

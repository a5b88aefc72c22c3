// The dynamic content object as the host uses it: names resolved by
// GetIDsOfNames, members read, written and called by Invoke, and DISPIDs the
// object never handed out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"
#include "core/content/representation/xml_representation.h"
#include "objects/content/dynamic_content.h"
#include "support/late_bound_host.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;
using xsd::XmlAttribute;
using xsd::XmlRepresentation;
using xsd::XmlRepresentationPtr;

// Every node built by Node carries this one id, so these tests never tell nodes apart by GUID.
constexpr GUID kNodeId = {0x1b2c3d4e, 0x5f60, 0x4172, {0x83, 0x94, 0xa5, 0xb6, 0xc7, 0xd8, 0xe9, 0xf0}};

// The node has no members unless a body is passed.
XmlRepresentationPtr Node(std::string name, XmlRepresentation::Body body = {}) {
  return std::make_shared<XmlRepresentation>(std::move(name), std::move(body), kNodeId);
}

// The node's only content is its text, which the object shows as SimpleContentValue.
XmlRepresentationPtr TextNode(std::string name, std::string text) {
  XmlRepresentation::Body body;
  body.text = std::move(text);
  return Node(std::move(name), std::move(body));
}

// Attributes Номер and Дата; simple element Name; child Kid (simple
// content); simple list Строка; complex list Row of nodes with attribute n.
XmlRepresentationPtr Document() {
  XmlRepresentation::Body row;
  // Each Row item has the single attribute n, which takes DISPID 0 on that item.
  row.attributes.emplace_back("n", "", 1);
  XmlRepresentation::Body body;
  body.attributes.emplace_back("Номер", "17", 0);
  body.attributes.emplace_back("Дата", "01.02.2024", 1);
  body.simpleElements.emplace_back("Name", "first", 0);
  body.children.push_back(TextNode("Kid", "kid text"));
  body.simpleElementLists.emplace_back("Строка", std::vector<std::string>{"a"}, 0);
  // A complex list with Row as the node of its items and no items yet.
  body.complexElementLists.emplace_back("Row", Node("Row", std::move(row)), xsd::ElementList,
                                        std::vector<XmlRepresentationPtr>{}, 0);
  return Node("Doc", std::move(body));
}

LateBoundObject Wrap(const XmlRepresentationPtr& node) { return LateBoundObject(CDynamicContent::Wrap(node).p); }

DISPID IdOf(const LateBoundObject& object, std::u16string_view name, HRESULT* hr = nullptr) {
  // The seed makes a failing lookup that writes DISPID_UNKNOWN look different from one that writes
  // nothing.
  DISPID id = 12345;
  const HRESULT result = object.IdOf(name, &id);
  if (hr != nullptr) *hr = result;
  return id;
}

constexpr DISPID kUnknown = DISPID_UNKNOWN;

// A DISPID is the base of the member's kind plus its index within that kind. SimpleContentValue is
// 7000, GetPropertiesNames 8000 and HasProperty 8001. Names match in any letter case, the "Add"
// prefix included.
TEST(DynamicContent, NamesResolveToTheirKindAndIndexWhateverTheLetterCase) {
  auto simpleAndComplex = Document();
  XmlRepresentation::Body shadowing;
  // Attribute "Kid" clashes with child "Kid", and the simple and complex lists named "Item" clash
  // too.
  shadowing.attributes.emplace_back("Kid", "attribute", 1);
  shadowing.children.push_back(TextNode("Kid", ""));
  shadowing.simpleElementLists.emplace_back("Item", std::vector<std::string>{}, 0);
  shadowing.complexElementLists.emplace_back("Item", Node("Item"), xsd::ElementList,
                                             std::vector<XmlRepresentationPtr>{}, 0);
  // Other is the second complex list, so its Add gets 6001.
  shadowing.complexElementLists.emplace_back("Other", Node("Other"), xsd::ElementList,
                                             std::vector<XmlRepresentationPtr>{}, 0);
  XmlRepresentation::Body named;
  // Simple elements named like a fixed method and like the bare "Add" prefix.
  named.simpleElements.emplace_back("HasProperty", "", 0);
  named.simpleElements.emplace_back("Add", "", 0);
  // A name past what a lookup lowers in place, and one outside the BMP.
  std::string longName;
  // Each "СведенияОбОтгрузке" is 18 UTF-16 units, so five of them make 90. longTooLong has one Я
  // more, 91 units, and names no member.
  std::u16string longUpper, longTooLong = u"Я";
  for (int i = 0; i < 5; ++i) {
    longName += "СведенияОбОтгрузке";
    longUpper += u"СВЕДЕНИЯОБОТГРУЗКЕ";
  }
  longTooLong += longUpper;
  named.simpleElements.emplace_back(longName, "", 0);
  // A character outside the BMP takes two UTF-16 units, and the lookup has to match the pair as a
  // whole.
  named.simpleElements.emplace_back("Знак\U0001F600", "", 0);
  // Names of just as many units as a lookup lowers in place, and one more.
  std::string edge;
  // 64 Ж make 64 UTF-16 units, and the second name has 65. Lookups of 63 and 66 units must find
  // nothing.
  for (int i = 0; i < 64; ++i) edge += "Ж";
  named.simpleElements.emplace_back(edge, "", 0);
  named.simpleElements.emplace_back(edge + "Ж", "", 0);
  const std::u16string edgeLower(64, u'ж');
  // Letters at the edges of the ranges that change case, beside units that
  // do not or that change by the case table, in every place of a word.
  named.simpleElements.emplace_back("A@Z[Я\u0430\u045F\u0410Џ\u0460", "", 0);
  // É and é are expected to stay distinct, while Ё/ё and the fullwidth A/a pair match each other.
  named.simpleElements.emplace_back("ÉTéxЁлка\uFF21", "", 0);
  // A short name puts the same border characters at the start of a word.
  named.simpleElements.emplace_back("Z[Я\u0430", "", 0);

  const LateBoundObject doc = Wrap(simpleAndComplex);
  const LateBoundObject shadows = Wrap(Node("S", std::move(shadowing)));
  const LateBoundObject hides = Wrap(Node("H", std::move(named)));
  const LateBoundObject kid = Wrap(simpleAndComplex->GetChildren()[0]);
  struct Case {
    const LateBoundObject* object;
    std::u16string name;
    DISPID id;
  } cases[] = {
      {&doc, u"номер", 0},
      {&doc, u"ДАТА", 1},
      {&doc, u"name", 1000},
      {&doc, u"KID", 2000},
      {&doc, u"строка", 3000},
      {&doc, u"row", 4000},
      {&doc, u"AddСтрока", 5000},
      {&doc, u"addстрока", 5000},
      {&doc, u"ADDСтрока", 5000},
      {&doc, u"addRow", 6000},
      {&doc, u"Add", kUnknown},
      {&doc, u"AddNothing", kUnknown},
      {&doc, u"SimpleContentValue", kUnknown},
      {&kid, u"simplecontentvalue", 7000},
      {&doc, u"getpropertiesnames", 8000},
      {&doc, u"HASPROPERTY", 8001},
      {&doc, u"", kUnknown},
      // An attribute hides a child of its name; a simple list's "Add" hides
      // a complex list's.
      {&shadows, u"kid", 0},
      {&shadows, u"AddItem", 5000},
      {&shadows, u"AddOther", 6001},
      // Members hide the fixed methods; "Add" alone is a member's name.
      {&hides, u"HasProperty", 1000},
      {&hides, u"add", 1001},
      {&hides, u"GetPropertiesNames", 8000},
      {&hides, longUpper, 1002},
      {&hides, longTooLong, kUnknown},
      {&hides, u"ЗНАК\U0001F600", 1003},
      {&hides, edgeLower, 1004},
      {&hides, edgeLower + u"ж", 1005},
      {&hides, edgeLower.substr(1), kUnknown},
      {&hides, edgeLower + u"жж", kUnknown},
      {&hides, u"a@z[я\u0430\u045F\u0430\u045F\u0461", 1006},
      {&hides, u"A@Z[\u042F\u0430\u045F\u0410Џ\u0460", 1006},
      {&hides, u"a`z{я\u0430\u045F\u0430\u045F\u0461", kUnknown},
      {&hides, u"ÉtéXёЛКА\uFF41", 1007},
      {&hides, u"ÉTéXЁЛКА\uFF21", 1007},
      {&hides, u"étéxёлка\uFF41", kUnknown},
      {&hides, u"z[я\u0430", 1008},
      {&hides, u"Z[\u042F\u0430", 1008},
      {&hides, u"z{я\u0430", kUnknown},
      // A lone surrogate names nothing.
      {&hides, u"ЗНАК\xD83D", kUnknown},
      {&doc, u"Номер\xDE00", kUnknown},
  };
  // A name that resolves returns S_OK. Any other returns DISP_E_UNKNOWNNAME together with
  // DISPID_UNKNOWN.
  for (const auto& c : cases) {
    HRESULT hr = S_OK;
    // The trace keeps the ASCII letters and shows the others as "?".
    EXPECT_EQ(IdOf(*c.object, c.name, &hr), c.id) << content_test::Ascii(c.name);
    EXPECT_EQ(hr, c.id == kUnknown ? DISP_E_UNKNOWNNAME : S_OK);
  }
}

// A missing name array, a missing id array or a zero count each fail as an unknown name and write
// nothing to ids.
TEST(DynamicContent, GetIDsOfNamesRefusesMissingArraysAndNamedArguments) {
  const auto object = CDynamicContent::Wrap(Document());
  OLECHAR first[] = u"Name";
  OLECHAR second[] = u"val";
  LPOLESTR names[] = {first, second};
  DISPID ids[2] = {7, 7};
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 0, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 7);

  // The second name asks for a named argument, which is refused. The member's id is still written,
  // the argument's slot gets DISPID_UNKNOWN, and the call as a whole fails.
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 1000);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 1000);
}

TEST(DynamicContent, ReadsAndWritesEachKindOfMember) {
  const auto node = Document();
  const LateBoundObject doc = Wrap(node);

  EXPECT_EQ(doc.Get(u"Номер").Text(), u"17");
  // A method call on an attribute answers like a property get.
  EXPECT_EQ(doc.Call(u"Дата").Text(), u"01.02.2024");  // a call reads as a get
  EXPECT_EQ(doc.Get(u"Name").Text(), u"first");
  // Names resolve in any letter case on a put, just as on a get.
  ASSERT_TRUE(doc.Put(u"номер", u"18").ok());
  ASSERT_TRUE(doc.Put(u"NAME", u"second").ok());
  EXPECT_EQ(node->GetAttributes()[0].GetValue(), "18");
  EXPECT_EQ(node->GetSimpleElements()[0].GetValue(), "second");

  // A child read twice gives two objects over one node.
  const CallResult first = doc.Get(u"Kid");
  // Each read of a child makes a new wrapper over the same node. A write through one is therefore
  // seen by the other and in the node.
  const CallResult second = doc.Get(u"Kid");
  ASSERT_EQ(first.vt(), VT_DISPATCH);
  EXPECT_NE(first.value.pdispVal, second.value.pdispVal);
  ASSERT_TRUE(first.Object().Put(u"SimpleContentValue", u"changed").ok());
  EXPECT_EQ(second.Object().Get(u"SimpleContentValue").Text(), u"changed");
  EXPECT_EQ(*node->GetChildren()[0]->GetText(), "changed");

  // Writing anything but a text, or to what is not a value, is refused and
  // leaves the node as it was.
  struct Refused {
    // A non-text value for a text member fails with DISP_E_BADVARTYPE. A put to a child, a list,
    // an Add or a fixed method fails with DISP_E_MEMBERNOTFOUND.
    const char16_t* name;
    Arg value;
    HRESULT hr;
  } refused[] = {
      {u"Номер", Arg(5), DISP_E_BADVARTYPE},     {u"Name", Arg(1.5), DISP_E_BADVARTYPE},
      {u"Kid", Arg(u"x"), DISP_E_MEMBERNOTFOUND}, {u"Строка", Arg(u"x"), DISP_E_MEMBERNOTFOUND},
      {u"Row", Arg(u"x"), DISP_E_MEMBERNOTFOUND}, {u"AddСтрока", Arg(u"x"), DISP_E_MEMBERNOTFOUND},
      {u"HasProperty", Arg(u"x"), DISP_E_MEMBERNOTFOUND},
  };
  for (const auto& r : refused) EXPECT_EQ(doc.Put(r.name, r.value).hr, r.hr) << r.hr;
  // After all the refusals the attribute still holds "18" and the list its one text.
  EXPECT_EQ(node->GetAttributes()[0].GetValue(), "18");
  EXPECT_EQ(node->GetSimpleElementLists()[0].GetValues().size(), 1u);

  // A text by reference is a text.
  ATL::CComVariant text(u"by reference");
  // A VT_BYREF | VT_BSTR value is taken as the text it points to.
  ASSERT_TRUE(doc.Put(u"Name", Arg::Ref(&text)).ok());
  EXPECT_EQ(node->GetSimpleElements()[0].GetValue(), "by reference");
}

TEST(DynamicContent, ListsAreSnapshotsOfTextsAndLiveViewsOfNodes) {
  const auto node = Document();
  const LateBoundObject doc = Wrap(node);

  const LateBoundObject before = doc.Get(u"Строка").Object();
  // An Add on a simple list needs exactly one text. No argument or two arguments fail with
  // DISP_E_BADPARAMCOUNT, and a number fails with DISP_E_BADVARTYPE.
  EXPECT_EQ(doc.Call(u"AddСтрока").hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(doc.Call(u"AddСтрока", {u"b", u"c"}).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(doc.Call(u"AddСтрока", {3}).hr, DISP_E_BADVARTYPE);
  const CallResult added = doc.Call(u"addстрока", {u"b"});
  EXPECT_EQ(added.hr, S_OK);
  // The Add returns nothing.
  EXPECT_EQ(added.vt(), VT_EMPTY);
  // The collection read before the Add still counts one item.
  EXPECT_EQ(before.Get(u"Count").Long(), 1);
  const LateBoundObject after = doc.Get(u"Строка").Object();
  ASSERT_EQ(after.Get(u"Count").Long(), 2);
  EXPECT_EQ(after.Call(u"GetItem", {1}).Text(), u"b");

  // AddRow takes no arguments, and the refused call appends no item.
  EXPECT_EQ(doc.Call(u"AddRow", {u"x"}).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(node->GetComplexElementLists()[0].GetItems().size(), 0u);
  const LateBoundObject row = doc.Call(u"AddRow").Object();
  ASSERT_TRUE(row);
  EXPECT_EQ(IdOf(row, u"n"), 0);
  ASSERT_TRUE(row.Put(u"n", u"1").ok());
  const LateBoundObject rows = doc.Get(u"Row").Object();
  ASSERT_EQ(rows.Get(u"Count").Long(), 1);
  const LateBoundObject seen = rows.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(seen.Get(u"n").Text(), u"1");
  // A write through the item taken from the collection changes the item in the node.
  ASSERT_TRUE(seen.Put(u"n", u"2").ok());
  EXPECT_EQ(node->GetComplexElementLists()[0].GetItems()[0]->GetAttributes()[0].GetValue(), "2");
}

// GetPropertiesNames lists simple elements, then attributes, then children, and gives an empty
// list for a node without members.
TEST(DynamicContent, TheFixedMethodsListAndTestTheMembers) {
  XmlRepresentation::Body body;
  body.simpleElements.emplace_back("Simple", "", 0);
  body.attributes.emplace_back("Attr", "", 1);
  body.children.push_back(Node("Child"));
  const LateBoundObject three = Wrap(Node("Three", std::move(body)));
  const LateBoundObject names = three.Call(u"GetPropertiesNames").Object();
  ASSERT_EQ(names.Get(u"Count").Long(), 3);
  EXPECT_EQ(names.Call(u"GetItem", {0}).Text(), u"Simple");
  EXPECT_EQ(names.Call(u"GetItem", {1}).Text(), u"Attr");
  EXPECT_EQ(names.Call(u"GetItem", {2}).Text(), u"Child");
  EXPECT_EQ(Wrap(Node("Empty")).Call(u"GetPropertiesNames").Object().Get(u"Count").Long(), 0);

  const LateBoundObject all = Wrap(Document()).Call(u"GetPropertiesNames").Object();
  std::vector<std::u16string> listed;
  for (LONG i = 0; i < all.Get(u"Count").Long(); ++i) listed.push_back(all.Call(u"GetItem", {static_cast<int>(i)}).Text());
  // With lists present the order is simple elements, attributes, simple lists, complex lists, then
  // children.
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"Name", u"Номер", u"Дата", u"Строка", u"Row", u"Kid"}));
  // A node with only text lists SimpleContentValue.
  const auto kid = Wrap(TextNode("Kid", "")).Call(u"GetPropertiesNames").Object();
  EXPECT_EQ(kid.Call(u"GetItem", {0}).Text(), u"SimpleContentValue");

  const LateBoundObject doc = Wrap(Document());
  const struct {
    Arg name;
    bool has;
  } asked[] = {{u"номер", true},       {u"AddRow", true},       {u"HasProperty", false},
               {u"Missing", false},    {u"SimpleContentValue", false}, {Arg(0), false}};
  // HasProperty is true for any member name in any case and for an Add method. It is false for the
  // fixed methods, for unknown names, for SimpleContentValue on a node without text, and for a
  // non-text argument.
  for (const auto& a : asked) {
    const CallResult answer = doc.Call(u"HasProperty", {a.name});
    ASSERT_EQ(answer.vt(), VT_BOOL);
    EXPECT_EQ(answer.value.boolVal, a.has ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // HasProperty needs exactly one argument, and GetPropertiesNames takes none.
  EXPECT_EQ(doc.Call(u"HasProperty").hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(doc.Call(u"GetPropertiesNames", {u"x"}).hr, DISP_E_BADPARAMCOUNT);
}

// What Invoke gives by flag, with and without a place for the result.
TEST(DynamicContent, InvokeAnswersByFlagAndResultLocation) {
  const auto node = Document();
  const auto object = CDynamicContent::Wrap(node);
  ATL::CComVariant text(u"t");
  DISPPARAMS one{&text, nullptr, 1, 0};
  DISPPARAMS none{};
  // A get with no place for a result fails with DISP_E_MEMBERNOTFOUND, while a method call on a
  // child or list reads it. A simple list's Add never touches the result, and AddRow adds its item
  // even with no place for one.
  struct Case {
    DISPID id;
    WORD flags;
    DISPPARAMS* params;
    bool withResult;
    HRESULT hr;
    VARTYPE vt;
  } cases[] = {
      {0, DISPATCH_PROPERTYGET, nullptr, true, S_OK, VT_BSTR},
      {0, DISPATCH_PROPERTYGET, nullptr, false, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
      {2000, DISPATCH_METHOD, &none, true, S_OK, VT_DISPATCH},
      {3000, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, true, S_OK, VT_DISPATCH},
      {4000, DISPATCH_PROPERTYGET, nullptr, false, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
      {5000, DISPATCH_METHOD, nullptr, true, DISP_E_BADPARAMCOUNT, VT_I4},
      {5000, DISPATCH_METHOD, &one, true, S_OK, VT_I4},  // the result is not touched
      {6000, DISPATCH_METHOD, nullptr, true, S_OK, VT_DISPATCH},
      {6000, DISPATCH_METHOD, nullptr, false, S_OK, VT_EMPTY},
      {8000, DISPATCH_METHOD, nullptr, false, S_OK, VT_EMPTY},
      {8001, DISPATCH_METHOD, &one, true, S_OK, VT_BOOL},
      {0, DISPATCH_PROPERTYPUT, nullptr, true, DISP_E_BADPARAMCOUNT, VT_I4},
      {0, DISPATCH_PROPERTYPUT, &one, true, S_OK, VT_I4},
      {0, DISPATCH_PROPERTYPUTREF, &one, true, S_OK, VT_EMPTY},
      {0, DISPATCH_PROPERTYPUTREF, &one, false, DISP_E_TYPEMISMATCH, VT_EMPTY},
      {0, DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF, &one, false, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
      {0, 0, nullptr, true, S_OK, VT_EMPTY},
  };
  for (const auto& c : cases) {
    // Each case starts from VT_I4 42, so a result still of type VT_I4 was never touched.
    ATL::CComVariant result(42);
    const HRESULT hr = object->Invoke(c.id, IID_NULL, 0, c.flags, c.params, c.withResult ? &result : nullptr,
                                      nullptr, nullptr);
    EXPECT_EQ(hr, c.hr) << c.id << " flags " << c.flags;
    EXPECT_EQ(result.vt, c.withResult ? c.vt : static_cast<VARTYPE>(VT_I4)) << c.id << " flags " << c.flags;
  }
  // The plain put set the first attribute to "t", and the successful Add appended "t" after "a".
  // Both AddRow calls added an item.
  EXPECT_EQ(node->GetAttributes()[0].GetValue(), "t");
  EXPECT_EQ(node->GetSimpleElementLists()[0].GetValues().size(), 2u);
  EXPECT_EQ(node->GetComplexElementLists()[0].GetItems().size(), 2u);
}

// DISPIDs the object never hands out read and write nothing.
TEST(DynamicContent, HostileDispidsAreNotFound) {
  // With only two attributes, every DISPID tried below is unused on this node. 2 is just past
  // them, the kind bases have no member here, and the rest are negative or at the ends of the
  // range.
  XmlRepresentation::Body body;
  body.attributes.emplace_back("a", "1", 0);
  body.attributes.emplace_back("b", "2", 0);
  const auto node = Node("Two", std::move(body));
  const auto object = CDynamicContent::Wrap(node);
  ATL::CComVariant text(u"t");
  DISPPARAMS one{&text, nullptr, 1, 0};
  for (DISPID id : {-1, -4, -999, -1000, -5000, 2, 999, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 7001, 8002, 8999,
                    9000, 0x7FFFFFFF, static_cast<DISPID>(0x80000000)}) {
    for (WORD flags : {DISPATCH_PROPERTYGET, DISPATCH_METHOD, DISPATCH_PROPERTYPUT}) {
      ATL::CComVariant result;
      // Every flag answers DISP_E_MEMBERNOTFOUND and leaves the result empty.
      EXPECT_EQ(object->Invoke(id, IID_NULL, 0, flags, &one, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND)
          << id << " flags " << flags;
      EXPECT_EQ(result.vt, VT_EMPTY);
    }
  }
  // None of the attempts wrote to the attributes.
  EXPECT_EQ(node->GetAttributes()[0].GetValue(), "1");
  EXPECT_EQ(node->GetAttributes()[1].GetValue(), "2");

  // A count of arguments without the arguments.
  DISPPARAMS hollow{nullptr, nullptr, 1, 0};
  ATL::CComVariant result;
  // A count of 1 with no argument array is refused as a wrong count, both for a put and for
  // HasProperty.
  EXPECT_EQ(object->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYPUT, &hollow, &result, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(object->Invoke(8001, IID_NULL, 0, DISPATCH_METHOD, &hollow, &result, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
}

// Past index 999 a member would share the next kind's DISPIDs: it has none.
TEST(DynamicContent, MembersPastTheThousandthOfTheirKindHaveNoDispid) {
  // The node has 1001 attributes, a0 to a1000, and one simple element.
  XmlRepresentation::Body body;
  for (int i = 0; i <= 1000; ++i) body.attributes.emplace_back("a" + std::to_string(i), std::to_string(i), 1);
  body.simpleElements.emplace_back("first", "simple", 0);
  const LateBoundObject object = Wrap(Node("Many", std::move(body)));
  // a999 takes the last attribute DISPID. a1000 would need 1000, which is the first simple
  // element's.
  EXPECT_EQ(IdOf(object, u"a999"), 999);
  HRESULT hr = S_OK;
  EXPECT_EQ(IdOf(object, u"a1000", &hr), kUnknown);
  EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
  // HasProperty does not report the member that has no DISPID either.
  EXPECT_EQ(object.Call(u"HasProperty", {u"a1000"}).value.boolVal, VARIANT_FALSE);
  // 1001 names: the 1000 addressable attributes plus the simple element, without a1000.
  EXPECT_EQ(object.Call(u"GetPropertiesNames").Object().Get(u"Count").Long(), 1001);
  // DISPID 1000 still belongs to the simple element.
  EXPECT_EQ(object.Invoke(1000, DISPATCH_PROPERTYGET, {}).Text(), u"simple");

  // Nor does the type description show it: a get and a put per addressable
  // attribute and simple element, and the two fixed methods.
  ATL::CComPtr<ITypeInfo> info;
  ASSERT_EQ(object.get()->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  // 1000 attributes with a get and a put make 2000 functions. The simple element adds 2 and the
  // fixed methods 2 more.
  EXPECT_EQ(attributes->cFuncs, 2 * 1000 + 2 + 2);
  info->ReleaseTypeAttr(attributes);
}

TEST(DynamicContent, AnswersOnlyItsThreeInterfacesAndSupportsErrorInfoForIDispatch) {
  const auto object = CDynamicContent::Wrap(Document());
  // Wrap hands over the object's only reference.
  EXPECT_EQ(ztest::RefCount(object), 1u);
  ATL::CComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  // Of the two interfaces asked about, only IDispatch reports support for error info.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
  ATL::CComPtr<IUnknown> unknown;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  ATL::CComPtr<ITypeInfo> notThis;
  // ITypeInfo is not one of the object's interfaces.
  EXPECT_EQ(object->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&notThis)), E_NOINTERFACE);

  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  // The object reports one type description.
  EXPECT_EQ(count, 1u);
}

TEST(DynamicContent, HoldsTheModuleWhileAlive) {
  const LONG before = ztest::componentTestModule.GetLockCount();
  {
    const auto object = CDynamicContent::Wrap(Document());
    // Each live object holds one module lock, which is released at the end of the block when the
    // object is gone.
    EXPECT_EQ(ztest::componentTestModule.GetLockCount(), before + 1);
  }
  EXPECT_EQ(ztest::componentTestModule.GetLockCount(), before);
}

}  // namespace

// The type description of a dynamic content as the reflector walks it: built
// from the schema node on the first request, the description's order of
// members, the "Add" methods, and calls made through the reflector.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "addin/reflection/reflector.h"
#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"
#include "objects/content/dynamic_content.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;
using ztest::CallResult;
using ztest::LateBoundObject;

// Describes one element, Товар, with a required attribute, a string element, a child with text
// content and an attribute, an unbounded string list and an unbounded list of elements that carry
// an attribute.
constexpr char kSchema[] =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"Товар\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Наименование\" type=\"xs:string\"/>"
    "<xs:element name=\"Упаковка\"><xs:complexType><xs:simpleContent><xs:extension base=\"xs:string\">"
    "<xs:attribute name=\"Вид\"/></xs:extension></xs:simpleContent></xs:complexType></xs:element>"
    "<xs:element name=\"Код\" type=\"xs:string\" maxOccurs=\"unbounded\"/>"
    "<xs:element name=\"Партия\" maxOccurs=\"unbounded\"><xs:complexType>"
    "<xs:attribute name=\"Номер\"/></xs:complexType></xs:element>"
    "</xs:sequence><xs:attribute name=\"Артикул\" use=\"required\"/></xs:complexType></xs:element>"
    "</xs:schema>";

// The representation built from the schema holds the declared elements as children, and the first
// of them is Товар.
std::shared_ptr<xsd::XmlRepresentation> Goods() {
  return xsd::BuildRepresentationFromXsd(kSchema, std::strlen(kSchema))->GetChildren()[0];
}

// Gets the reflector through its class factory and asks it to describe the object. Returns the
// description it hands back as a dispatch object.
LateBoundObject Describe(IDispatch* object) {
  ATL::CComPtr<IClassFactory> factory;
  EXPECT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  LateBoundObject reflector;
  EXPECT_EQ(LateBoundObject::TryCreate(factory, &reflector), S_OK);
  const CallResult described = reflector.Call(u"Describe", {ztest::Arg(object)});
  EXPECT_EQ(described.vt(), VT_DISPATCH) << described;
  return described.Object();
}

// Reads Count and then GetItem, whose index starts at 0, into a vector.
std::vector<std::u16string> Texts(const LateBoundObject& collection) {
  std::vector<std::u16string> texts;
  for (LONG i = 0; i < collection.Get(u"Count").Long(); ++i)
    texts.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Text());
  return texts;
}

using Names = std::vector<std::u16string>;

// The description lists attributes first, then simple elements, children, simple lists and complex
// lists, which is why Артикул leads. Its methods are one "Add" per list, followed by the two fixed
// ones.
TEST(DynamicContentDescription, TheReflectorSeesTheNodesMembersInTheDescriptionsOrder) {
  const auto node = Goods();
  const auto object = CDynamicContent::Wrap(node);
  const LateBoundObject description = Describe(object);
  ASSERT_TRUE(description);

  EXPECT_EQ(description.Call(u"GetInterfaceName").Text(), u"Товар");
  EXPECT_EQ(Texts(description.Call(u"GetPropertiesNames").Object()),
            (Names{u"Артикул", u"Наименование", u"Упаковка", u"Код", u"Партия"}));
  EXPECT_EQ(Texts(description.Call(u"GetMethodsNames").Object()),
            (Names{u"AddКод", u"AddПартия", u"GetPropertiesNames", u"HasProperty"}));
  // The object's own list has another order.
  EXPECT_EQ(Texts(LateBoundObject(object).Call(u"GetPropertiesNames").Object()),
            (Names{u"Наименование", u"Артикул", u"Код", u"Партия", u"Упаковка"}));

  // Attributes and simple elements are typed as texts; children and lists are typed as objects.
  const struct {
    const char16_t* name;
    const char16_t* type;
  } types[] = {{u"Артикул", u"VT_BSTR"}, {u"Наименование", u"VT_BSTR"}, {u"Упаковка", u"VT_DISPATCH"},
               {u"Код", u"VT_DISPATCH"}, {u"Партия", u"VT_DISPATCH"}};
  for (const auto& t : types) EXPECT_EQ(description.Call(u"GetPropertyType", {t.name}).Text(), t.type);

  // The reflector's lookups respect letter case, the object's do not.
  EXPECT_NE(description.Call(u"HasProperty", {u"Артикул"}).Long(), 0);
  // The reflector matches names exactly, so it does not know the lower-case Cyrillic name, while
  // the object itself answers true for it.
  EXPECT_EQ(description.Call(u"HasProperty", {u"артикул"}).Long(), 0);
  EXPECT_EQ(LateBoundObject(object).Call(u"HasProperty", {u"артикул"}).value.boolVal, VARIANT_TRUE);

  const LateBoundObject add = description.Call(u"GetMethodDesc", {u"AddКод"}).Object();
  ASSERT_TRUE(add);
  // The "Add" of a text list returns nothing and takes the one text to append.
  EXPECT_EQ(add.Get(u"RetVal").Text(), u"VT_VOID");
  EXPECT_EQ(Texts(add.Get(u"Args").Object()).size(), 1u);

  // A child's own description is named after its node and lists its attribute before the
  // SimpleContentValue of its text.
  const LateBoundObject packing = Describe(LateBoundObject(object).Get(u"Упаковка").value.pdispVal);
  EXPECT_EQ(packing.Call(u"GetInterfaceName").Text(), u"Упаковка");
  EXPECT_EQ(Texts(packing.Call(u"GetPropertiesNames").Object()), (Names{u"Вид", u"SimpleContentValue"}));
}

// Calls made through the reflector land in the wrapped node. SetProperty changes the first
// attribute, and InvokeMethod takes its arguments from a collection built by CreateArgs.
TEST(DynamicContentDescription, TheReflectorReadsWritesAndCallsThroughTheObject) {
  const auto node = Goods();
  const auto object = CDynamicContent::Wrap(node);
  const LateBoundObject description = Describe(object);
  ASSERT_TRUE(description);

  ASSERT_TRUE(description.Call(u"SetProperty", {u"Артикул", u"A-1"}).ok());
  EXPECT_EQ(node->GetAttributes()[0].GetValue(), "A-1");
  EXPECT_EQ(description.Call(u"GetProperty", {u"Артикул"}).Text(), u"A-1");

  const LateBoundObject args = description.Call(u"CreateArgs").Object();
  ASSERT_TRUE(args.Call(u"Add", {u"4600000000001"}).ok());
  const CallResult added = description.Call(u"InvokeMethod", {u"AddКод", args});
  EXPECT_TRUE(added.ok()) << added;
  ASSERT_EQ(node->GetSimpleElementLists()[0].GetValues().size(), 1u);
  EXPECT_EQ(node->GetSimpleElementLists()[0].GetValues()[0], "4600000000001");

  // AddПартия takes no arguments, so an empty collection is passed. It returns the new item, and
  // the node's complex list grows to one.
  const CallResult batch = description.Call(u"InvokeMethod", {u"AddПартия", description.Call(u"CreateArgs").Object()});
  ASSERT_EQ(batch.vt(), VT_DISPATCH) << batch;
  EXPECT_EQ(node->GetComplexElementLists()[0].GetItems().size(), 1u);
  // The argument here is the code just added, not a member name, so HasProperty answers false as a
  // VT_BOOL.
  const CallResult has = description.Call(u"InvokeMethod", {u"HasProperty", args});
  EXPECT_EQ(has.vt(), VT_BOOL);
  EXPECT_EQ(has.value.boolVal, VARIANT_FALSE);
}

// One description per object, built on the first request, whatever the
// index and locale; the items of one list share the node's GUID.
TEST(DynamicContentDescription, OneDescriptionPerObjectShapedAsADispatchInterface) {
  const auto node = Goods();
  const auto object = CDynamicContent::Wrap(node);
  ATL::CComPtr<ITypeInfo> first;
  ATL::CComPtr<ITypeInfo> second;
  ASSERT_EQ(object->GetTypeInfo(0, 0, &first), S_OK);
  // A nonzero index and locale are ignored, and the same ITypeInfo comes back for both requests.
  ASSERT_EQ(object->GetTypeInfo(7, 0x419, &second), S_OK);
  EXPECT_EQ(first.p, second.p);
  EXPECT_EQ(object->GetTypeInfo(0, 0, nullptr), E_POINTER);

  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(first->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  // The description's GUID is the node's id.
  EXPECT_EQ(attributes->guid, node->GetId());
  EXPECT_EQ(attributes->wTypeFlags & TYPEFLAG_FHIDDEN, 0);
  // There is a single implemented type, and the lookup below shows it is IDispatch.
  EXPECT_EQ(attributes->cImplTypes, 1);
  // Per attribute and simple element a get and a put, per child and list a
  // get, per list an "Add", and the two fixed methods.
  EXPECT_EQ(attributes->cFuncs, 2 + 2 + 1 + 2 + 2 + 2);
  first->ReleaseTypeAttr(attributes);

  HREFTYPE implemented = 0;
  ASSERT_EQ(first->GetRefTypeOfImplType(0, &implemented), S_OK);
  ATL::CComPtr<ITypeInfo> base;
  ASSERT_EQ(first->GetRefTypeInfo(implemented, &base), S_OK);
  ATL::CComBSTR baseName;
  ASSERT_EQ(base->GetDocumentation(MEMBERID_NIL, &baseName, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(baseName.m_str), u"IDispatch");

  // Functions in order, with their DISPIDs, kinds, results and parameters.
  struct Function {
    MEMBERID id;
    INVOKEKIND kind;
    VARTYPE result;
    std::vector<VARTYPE> params;
  };
  // A DISPID is the kind's base plus the member's index: attributes from 0, simple elements from
  // 1000, children 2000, simple lists 3000, complex lists 4000, their Adds 5000 and 6000, and the
  // fixed methods 8000 and 8001. Each list's get is followed by its Add, which puts 5000 between
  // 3000 and 4000.
  const Function expected[] = {
      {0, INVOKE_PROPERTYGET, VT_BSTR, {}},        {0, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}},
      {1000, INVOKE_PROPERTYGET, VT_BSTR, {}},     {1000, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}},
      {2000, INVOKE_PROPERTYGET, VT_DISPATCH, {}}, {3000, INVOKE_PROPERTYGET, VT_DISPATCH, {}},
      {5000, INVOKE_FUNC, VT_VOID, {VT_BSTR}},     {4000, INVOKE_PROPERTYGET, VT_DISPATCH, {}},
      {6000, INVOKE_FUNC, VT_DISPATCH, {}},        {8000, INVOKE_FUNC, VT_DISPATCH, {}},
      {8001, INVOKE_FUNC, VT_BOOL, {VT_VARIANT}},
  };
  for (UINT i = 0; i < std::size(expected); ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(first->GetFuncDesc(i, &function), S_OK) << i;
    EXPECT_EQ(function->memid, expected[i].id) << i;
    EXPECT_EQ(function->invkind, expected[i].kind) << i;
    EXPECT_EQ(function->funckind, FUNC_DISPATCH) << i;
    EXPECT_EQ(function->elemdescFunc.tdesc.vt, expected[i].result) << i;
    ASSERT_EQ(static_cast<std::size_t>(function->cParams), expected[i].params.size()) << i;
    for (SHORT p = 0; p < function->cParams; ++p) {
      EXPECT_EQ(function->lprgelemdescParam[p].tdesc.vt, expected[i].params[static_cast<std::size_t>(p)]) << i;
      // Every parameter is marked as an input.
      EXPECT_NE(function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FIN, 0) << i;
    }
    // Parameters of methods are named "val"; a put's is not named.
    if (function->invkind == INVOKE_FUNC && function->cParams > 0) {
      ATL::CComBSTR names[2];
      UINT count = 0;
      // GetNames gives the member's name first and then its parameter names, so names[1] is the
      // first parameter.
      ASSERT_EQ(first->GetNames(function->memid, &names[0].m_str, 2, &count), S_OK);
      EXPECT_EQ(count, 2u);
      EXPECT_EQ(std::u16string(names[1].m_str), u"val") << i;
    }
    first->ReleaseFuncDesc(function);
  }

  // The items of one list share the node's GUID.
  const LateBoundObject late(object);
  // Each call appends a new item to Партия and returns it.
  const LateBoundObject a = late.Call(u"AddПартия").Object();
  const LateBoundObject b = late.Call(u"AddПартия").Object();
  ATL::CComPtr<ITypeInfo> infoA;
  ATL::CComPtr<ITypeInfo> infoB;
  ASSERT_EQ(a.get()->GetTypeInfo(0, 0, &infoA), S_OK);
  ASSERT_EQ(b.get()->GetTypeInfo(0, 0, &infoB), S_OK);
  TYPEATTR* attrA = nullptr;
  TYPEATTR* attrB = nullptr;
  ASSERT_EQ(infoA->GetTypeAttr(&attrA), S_OK);
  ASSERT_EQ(infoB->GetTypeAttr(&attrB), S_OK);
  // The descriptions of the two items carry the same GUID.
  EXPECT_EQ(attrA->guid, attrB->guid);
  infoA->ReleaseTypeAttr(attrA);
  infoB->ReleaseTypeAttr(attrB);
}

}  // namespace

// The function descriptions of a dynamic content's type information, built
// with each helper into a type created in memory and read back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/content/representation/type_description.h"
#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;
using ATL::CComBSTR;
using ATL::CComPtr;

// Copies exactly Length() units, so the result does not stop at an embedded null; a null BSTR
// becomes an empty string.
std::u16string Str(const CComBSTR& b) { return b.m_str ? std::u16string(b.m_str, b.Length()) : std::u16string(); }

// Holds the type being built. Read asks the same object for ITypeInfo, so the description can be
// read back without laying out or saving the library.
struct Created {
  CComPtr<ICreateTypeInfo> type;
  CComPtr<ITypeInfo> Read() {
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info)), S_OK);
    return info;
  }
};

// Creates an unnamed in-memory type library with a dispatch type named Item in it; CreateTypeInfo
// takes a non-const LPOLESTR, hence the const_cast on the literal.
Created MakeType() {
  CComPtr<ICreateTypeLib2> lib;
  EXPECT_EQ(CreateTypeLib2(SYS_WIN32, u"", &lib), S_OK);
  Created created;
  EXPECT_EQ(lib->CreateTypeInfo(const_cast<LPOLESTR>(u"Item"), TKIND_DISPATCH, &created.type), S_OK);
  return created;
}

// One row per helper: the call that adds the function at a given index, then what GetFuncDesc and
// GetNames must report for it.
struct Expected {
  const char* helper;
  std::function<HRESULT(ICreateTypeInfo*, UINT)> add;
  MEMBERID memid;
  INVOKEKIND invkind;
  VARTYPE result;
  std::vector<VARTYPE> params;
  std::vector<std::u16string> names;
};

TEST(TypeDescription, EachHelperDescribesItsFunction) {
  // Member ids follow the DISPID blocks of the representation, such as 6002 in the 6000 block for
  // adding to complex lists, and 8000 and 8001 in the 8000 block, which DispIdToMemberKind reads
  // as no member.
  const std::vector<Expected> cases = {
      {"AddStringPropertyGet", [](ICreateTypeInfo* t, UINT i) { return xsd::AddStringPropertyGet(t, i, 3, u"Code"); },
       3, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Code"}},
      {"AddStringPropertyPut", [](ICreateTypeInfo* t, UINT i) { return xsd::AddStringPropertyPut(t, i, 3, u"Code"); },
       3, INVOKE_PROPERTYPUT, VT_VOID, {VT_BSTR}, {u"Code"}},
      {"AddDispatchPropertyGet",
       [](ICreateTypeInfo* t, UINT i) { return xsd::AddDispatchPropertyGet(t, i, 2001, u"Seller"); }, 2001,
       INVOKE_PROPERTYGET, VT_DISPATCH, {}, {u"Seller"}},
      {"AddStringMethod", [](ICreateTypeInfo* t, UINT i) { return xsd::AddStringMethod(t, i, 5000, u"AddNote"); },
       5000, INVOKE_FUNC, VT_VOID, {VT_BSTR}, {u"AddNote", u"val"}},
      {"AddDispatchMethod", [](ICreateTypeInfo* t, UINT i) { return xsd::AddDispatchMethod(t, i, 6002, u"AddLine"); },
       6002, INVOKE_FUNC, VT_DISPATCH, {}, {u"AddLine"}},
      {"AddMethod without parameters",
       [](ICreateTypeInfo* t, UINT i) { return xsd::AddMethod(t, i, {u"GetPropertiesNames", 8000, VT_DISPATCH, {}}); },
       8000, INVOKE_FUNC, VT_DISPATCH, {}, {u"GetPropertiesNames"}},
      {"AddMethod with two parameters",
       [](ICreateTypeInfo* t, UINT i) {
         // AddMethod takes the name, member id, result type and parameter types. Every parameter
         // is named val, so the names read back are the function's name followed by one val per
         // parameter.
         return xsd::AddMethod(t, i, {u"HasProperty", 8001, VT_BOOL, {VT_VARIANT, VT_I4}});
       },
       8001, INVOKE_FUNC, VT_BOOL, {VT_VARIANT, VT_I4}, {u"HasProperty", u"val", u"val"}},
  };

  // All in one type, in order, as the dynamic content adds them.
  Created created = MakeType();
  // Each helper receives the index the function takes in the type; adding them in table order lets
  // GetFuncDesc(i) read back case i.
  for (UINT i = 0; i < cases.size(); ++i) ASSERT_EQ(cases[i].add(created.type, i), S_OK) << cases[i].helper;
  CComPtr<ITypeInfo> info = created.Read();
  ASSERT_TRUE(info);

  for (UINT i = 0; i < cases.size(); ++i) {
    const Expected& c = cases[i];
    SCOPED_TRACE(c.helper);
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, c.memid);
    // Every helper makes a dispatch function with the stdcall convention, whatever its invoke
    // kind.
    EXPECT_EQ(f->funckind, FUNC_DISPATCH);
    EXPECT_EQ(f->invkind, c.invkind);
    EXPECT_EQ(f->callconv, CC_STDCALL);
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, c.result);
    ASSERT_EQ(f->cParams, static_cast<SHORT>(c.params.size()));
    for (std::size_t k = 0; k < c.params.size(); ++k) {
      EXPECT_EQ(f->lprgelemdescParam[k].tdesc.vt, c.params[k]);
      // Each parameter is marked as input only.
      EXPECT_EQ(f->lprgelemdescParam[k].paramdesc.wParamFlags, PARAMFLAG_FIN);
    }
    // The FUNCDESC is owned by the type info and has to be handed back through ReleaseFuncDesc.
    info->ReleaseFuncDesc(f);

    // By member id the first function answers: the put shares the get's.
    CComBSTR names[4];
    UINT count = 0;
    ASSERT_EQ(info->GetNames(c.memid, &names[0].m_str, 4, &count), S_OK);
    // count is the number of names written: the function's name plus one per named parameter.
    ASSERT_EQ(count, c.names.size());
    for (UINT k = 0; k < count; ++k) EXPECT_EQ(Str(names[k]), c.names[k]);
  }
}

// A failed AddFuncDesc leaves the function already at that index as it was:
// the helper does not go on to name it.
TEST(TypeDescription, AFailedAddIsNotNamed) {
  Created created = MakeType();
  // The first add succeeds and names index 0 AddNote. Each of the next three fails before naming
  // anything: a VT_EMPTY parameter is rejected, index 5 lies past the one existing function, and a
  // null type is refused.
  ASSERT_EQ(xsd::AddStringMethod(created.type, 0, 5000, u"AddNote"), S_OK);
  EXPECT_EQ(xsd::AddMethod(created.type, 0, {u"Broken", 8001, VT_BOOL, {VT_EMPTY}}), E_INVALIDARG);
  EXPECT_EQ(xsd::AddStringPropertyGet(created.type, 5, 0, u"Code"), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(xsd::AddStringPropertyGet(nullptr, 0, 0, u"Code"), E_INVALIDARG);

  CComPtr<ITypeInfo> info = created.Read();
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // Only the first function remains, still named AddNote under member id 5000.
  EXPECT_EQ(attr->cFuncs, 1);
  info->ReleaseTypeAttr(attr);
  CComBSTR name;
  ASSERT_EQ(info->GetDocumentation(5000, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(name), u"AddNote");
}

TEST(TypeDescription, DispatchTypeInfoIsIDispatchAndBecomesTheImplementedType) {
  CComPtr<ITypeInfo> dispatch;
  // The loaded type info is that of IDispatch itself, as its guid shows; a null out pointer is
  // refused with E_POINTER.
  ASSERT_EQ(xsd::LoadDispatchTypeInfo(&dispatch), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IDispatch);
  dispatch->ReleaseTypeAttr(attr);
  EXPECT_EQ(xsd::LoadDispatchTypeInfo(nullptr), E_POINTER);

  Created created = MakeType();
  HREFTYPE href = 0;
  // Referencing the IDispatch type and adding it as implemented type 0 makes Item derive from it,
  // which the read-back through GetRefTypeOfImplType and GetRefTypeInfo confirms by name.
  ASSERT_EQ(created.type->AddRefTypeInfo(dispatch, &href), S_OK);
  ASSERT_EQ(created.type->AddImplType(0, href), S_OK);
  CComPtr<ITypeInfo> info = created.Read();
  // href is reused here as the out value.
  ASSERT_EQ(info->GetRefTypeOfImplType(0, &href), S_OK);
  CComPtr<ITypeInfo> base;
  ASSERT_EQ(info->GetRefTypeInfo(href, &base), S_OK);
  CComBSTR name;
  ASSERT_EQ(base->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Str(name), u"IDispatch");
}

}  // namespace

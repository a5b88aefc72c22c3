/*
 * Tests how the type-attribute helper handles references. A hand-written ITypeInfo whose
 * GetTypeAttr fails checks that a failed call reports its HRESULT with a zero system code and
 * keeps no extra reference. A type info loaded from the test type library checks three things
 * about a successful holder: it adds one reference, it keeps that reference across a move, and it
 * drops it when destroyed. A default holder yields null.
 */
#include <gtest/gtest.h>

#include "addin/details/type_attr.h"
#include "support/late_bound_host.h"
#include "tests/addin/reflection/reflection_test.h"

namespace {

using addin::details::ComResult;
using addin::details::GetTypeAttr;
using addin::details::TypeAttrHolder;

// An ITypeInfo whose GetTypeAttr fails, counting its references.
class FailingTypeInfo : public ITypeInfo {
 public:
  // Refuses every interface query, so the test object is reached only through the ITypeInfo
  // pointer it was built for.
  STDMETHOD(QueryInterface)(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release only move the counter and never delete, because the object lives on the
  // test's stack.
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  // Fails with E_OUTOFMEMORY and a null attribute pointer, which is the failure path the first
  // test drives.
  STDMETHOD(GetTypeAttr)(TYPEATTR** out) override {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  // The remaining ITypeInfo members only make the class concrete: they report E_NOTIMPL, and the
  // release methods do nothing.
  STDMETHOD(GetTypeComp)(ITypeComp**) override { return E_NOTIMPL; }
  STDMETHOD(GetFuncDesc)(UINT, FUNCDESC**) override { return E_NOTIMPL; }
  STDMETHOD(GetVarDesc)(UINT, VARDESC**) override { return E_NOTIMPL; }
  STDMETHOD(GetNames)(MEMBERID, BSTR*, UINT, UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetRefTypeOfImplType)(UINT, HREFTYPE*) override { return E_NOTIMPL; }
  STDMETHOD(GetImplTypeFlags)(UINT, INT*) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(LPOLESTR*, UINT, MEMBERID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetDocumentation)(MEMBERID, BSTR*, BSTR*, DWORD*, BSTR*) override { return E_NOTIMPL; }
  STDMETHOD(GetDllEntry)(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
  STDMETHOD(GetRefTypeInfo)(HREFTYPE, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(AddressOfMember)(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
  STDMETHOD(CreateInstance)(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
  STDMETHOD(GetMops)(MEMBERID, BSTR*) override { return E_NOTIMPL; }
  STDMETHOD(GetContainingTypeLib)(ITypeLib**, UINT*) override { return E_NOTIMPL; }
  STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR*) override {}
  STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC*) override {}
  STDMETHOD_(void, ReleaseVarDesc)(VARDESC*) override {}

  // Starts at 1 for the stack ownership, and a CComPtr in the test raises it to 2, so any count
  // above 2 would be a reference the helper kept.
  ULONG refs = 1;
};

TEST(GetTypeAttr, FailureHoldsNothing) {
  FailingTypeInfo info;
  {
    // The CComPtr constructor calls AddRef, taking refs from 1 to 2, and leaving the scope
    // releases it back to 1.
    ATL::CComPtr<ITypeInfo> pointer(&info);
    ComResult<TypeAttrHolder> result = GetTypeAttr(pointer);
    ASSERT_TRUE(result.has_error());
    EXPECT_EQ(result.error().code, E_OUTOFMEMORY);
    EXPECT_EQ(result.error().system_code, 0u);
    EXPECT_EQ(info.refs, 2u);  // only the caller's pointer
  }
  // Back to the starting count once the CComPtr and the failed result are gone, so the failure
  // path left no reference behind.
  EXPECT_EQ(info.refs, 1u);
}

TEST(GetTypeAttr, HolderKeepsAReferenceUntilItGoes) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(ZReflectionTestLib_LoadTypeLib(&lib), S_OK);
  ATL::CComPtr<ITypeInfo> info;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ICalc, &info), S_OK);
  // Counted after lib and info are set up, so the later checks measure only what the holder adds.
  const ULONG before = ztest::RefCount(info);
  {
    ComResult<TypeAttrHolder> result = GetTypeAttr(info);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(ztest::RefCount(info), before + 1);
    EXPECT_GT(result.value()->cFuncs, 0);
    // Moving the holder transfers its reference instead of taking a new one, so the count stays at
    // before + 1 with both holder objects alive.
    TypeAttrHolder moved = std::move(result.value());
    EXPECT_EQ(ztest::RefCount(info), before + 1);
  }
  // Both the moved-from result and the moved-to holder are destroyed at the brace, and the count
  // returns to before, so between them they released exactly one reference.
  EXPECT_EQ(ztest::RefCount(info), before);
  // An empty holder gives nothing back.
  TypeAttrHolder empty;
  EXPECT_EQ(empty.get(), nullptr);
}

}  // namespace

// The reflector over an object whose type information is built in memory
// (CreateTypeLib2): a dispatch interface that lists only its own members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/reflection/reflector.h"
#include "platform/oleauto.h"
#include "support/late_bound_host.h"

namespace {

using Names = std::vector<std::u16string>;

// Appends one dispatch function at index, with at most one [in] parameter; VT_EMPTY for param
// means none.
HRESULT Add(ICreateTypeInfo* type, UINT index, const char16_t* name, MEMBERID memid, INVOKEKIND kind, VARTYPE result,
            VARTYPE param = VT_EMPTY) {
  // arg is local, and AddFuncDesc reads it during the call through lprgelemdescParam.
  ELEMDESC arg{};
  arg.tdesc.vt = param;
  arg.paramdesc.wParamFlags = PARAMFLAG_FIN;
  FUNCDESC desc{};
  desc.memid = memid;
  desc.funckind = FUNC_DISPATCH;
  desc.invkind = kind;
  desc.callconv = CC_STDCALL;
  desc.cParams = param == VT_EMPTY ? 0 : 1;
  desc.lprgelemdescParam = param == VT_EMPTY ? nullptr : &arg;
  desc.elemdescFunc.tdesc.vt = result;
  HRESULT hr = type->AddFuncDesc(index, &desc);
  if (FAILED(hr)) return hr;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name), const_cast<LPOLESTR>(u"val")};
  // A parameter name "val" is given only for a method that has a parameter; a property put or a
  // call without parameters passes just the member's name.
  return type->SetFuncAndParamNames(index, names, kind == INVOKE_FUNC && param != VT_EMPTY ? 2 : 1);
}

// An object described by a type built on its first GetTypeInfo; it answers
// no call of its own, which the reflection of its description never needs.
class CDescribedInMemory : public IDispatch, public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  BEGIN_COM_MAP(CDescribedInMemory)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** out) override {
    // The type is built on the first call and cached in info_; later calls hand out the same type.
    if (!info_) {
      ATL::CComPtr<ICreateTypeLib2> lib;
      // The library lives only in memory, so it has no file name.
      HRESULT hr = CreateTypeLib2(SYS_WIN32, u"", &lib);
      ATL::CComPtr<ICreateTypeInfo> type;
      if (SUCCEEDED(hr)) hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(u"Invoice"), TKIND_DISPATCH, &type);
      ATL::CComPtr<ITypeLib> stdole;
      // The IDispatch type from stdole32.tlb becomes implemented type 0, so the new dispatch
      // interface inherits IDispatch's members.
      if (SUCCEEDED(hr)) hr = LoadTypeLib(u"stdole32.tlb", &stdole);
      ATL::CComPtr<ITypeInfo> dispatch;
      if (SUCCEEDED(hr)) hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch);
      HREFTYPE href = 0;
      if (SUCCEEDED(hr)) hr = type->AddRefTypeInfo(dispatch, &href);
      if (SUCCEEDED(hr)) hr = type->AddImplType(0, href);
      // Number's get and put share member id 0, so together they form one property; Seller has
      // only a get.
      if (SUCCEEDED(hr)) hr = Add(type, 0, u"Number", 0, INVOKE_PROPERTYGET, VT_BSTR);
      if (SUCCEEDED(hr)) hr = Add(type, 1, u"Number", 0, INVOKE_PROPERTYPUT, VT_VOID, VT_BSTR);
      if (SUCCEEDED(hr)) hr = Add(type, 2, u"Seller", 2000, INVOKE_PROPERTYGET, VT_DISPATCH);
      if (SUCCEEDED(hr)) hr = Add(type, 3, u"AddNote", 5000, INVOKE_FUNC, VT_VOID, VT_BSTR);
      if (SUCCEEDED(hr)) hr = Add(type, 4, u"HasProperty", 8001, INVOKE_FUNC, VT_BOOL, VT_VARIANT);
      if (SUCCEEDED(hr)) hr = type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info_));
      // Any failing step leaves info_ empty, so the next GetTypeInfo starts the build again.
      if (FAILED(hr)) return hr;
    }
    // CopyTo adds a reference for the caller, and info_ keeps its own.
    return info_.CopyTo(out);
  }
  // Name lookup and calls both fail, so the reflector can only read the type information.
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ATL::CComPtr<ITypeInfo> info_;
};

Names Items(const ztest::LateBoundObject& collection) {
  Names items;
  // Walks a collection by its Count and then GetItem for each index from 0 to Count - 1.
  LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) items.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Text());
  return items;
}

TEST(ReflectorOverCreatedType, ReadsTheDescriptionAsBuilt) {
  ATL::CComObject<CDescribedInMemory>* object = nullptr;
  ASSERT_EQ(ATL::CComObject<CDescribedInMemory>::CreateInstance(&object), S_OK);
  ATL::CComPtr<IDispatch> dispatch;
  ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);

  ATL::CComPtr<IClassFactory> factory;
  // The reflector is made through its class object, as a host would make it.
  ASSERT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  ztest::LateBoundObject reflector;
  ASSERT_EQ(ztest::LateBoundObject::TryCreate(factory, &reflector), S_OK);
  ztest::CallResult described = reflector.Call(u"Describe", {ztest::Arg(dispatch.p)});
  ASSERT_TRUE(described.ok()) << described;
  ztest::LateBoundObject desc = described.Object();

  EXPECT_EQ(desc.Call(u"GetInterfaceName").Text(), u"Invoice");
  // Number appears once though it has both a get and a put, and no IUnknown or IDispatch functions
  // are listed, unlike the dual interfaces in the other reflection tests.
  EXPECT_EQ(Items(desc.Call(u"GetPropertiesNames").Object()), (Names{u"Number", u"Seller"}));
  EXPECT_EQ(Items(desc.Call(u"GetMethodsNames").Object()), (Names{u"AddNote", u"HasProperty"}));
  // -1 is VARIANT_TRUE read as a long.
  EXPECT_EQ(desc.Call(u"HasProperty", {u"Seller"}).Long(), -1);
  EXPECT_EQ(desc.Call(u"GetPropertyType", {u"Number"}).Text(), u"VT_BSTR");
  EXPECT_EQ(desc.Call(u"GetPropertyType", {u"Seller"}).Text(), u"VT_DISPATCH");
  ztest::LateBoundObject hasProperty = desc.Call(u"GetMethodDesc", {u"HasProperty"}).Object();
  ASSERT_TRUE(hasProperty);
  // Args lists the parameter types, here the single VARIANT.
  EXPECT_EQ(Items(hasProperty.Get(u"Args").Object()), (Names{u"VT_VARIANT"}));
  EXPECT_EQ(hasProperty.Get(u"RetVal").Text(), u"VT_BOOL");
}

}  // namespace

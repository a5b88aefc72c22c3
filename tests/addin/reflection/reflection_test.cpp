/*
 * Checks CReflector, whose Describe turns an IDispatch into an ITypeDesc object that lists
 * properties and methods, reports their types, and reads, writes and invokes members late-bound.
 * Arguments for InvokeMethod travel in a pack made by CreateArgs. CCalc and CHiddenThing implement
 * interfaces from a separate test type library through TestTypeInfoHolder, while CNoTypeInfo has
 * no type information at all. The tests cover the component's own objects, the reflector's
 * description of itself, hidden members, objects with nothing to describe, argument order and
 * copying in the pack, and refusal of aggregation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/reflection/reflector.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/addin/reflection/reflection_test.h"

namespace {

// IDispatch over the test library rather than the module's.
class TestTypeInfoHolder {
 public:
  // Has the constructor IDispatchImpl expects of its type info holder; only the interface id is
  // kept, because the library is always ZReflectionTestLib.
  TestTypeInfoHolder(const GUID* iid, const GUID*, WORD, WORD) : iid_(iid) {}

  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    // Only type information index 0 exists.
    if (index != 0) return DISP_E_BADINDEX;
    ATL::CComPtr<ITypeLib> lib;
    // The library is loaded again on each call; nothing is cached.
    HRESULT hr = ZReflectionTestLib_LoadTypeLib(&lib);
    return FAILED(hr) ? hr : lib->GetTypeInfoOfGuid(*iid_, info);
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    ATL::CComPtr<ITypeInfo> info;
    HRESULT hr = GetTypeInfo(0, 0, &info);
    return FAILED(hr) ? hr : info->GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(IDispatch* self, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argErr) {
    ATL::CComPtr<ITypeInfo> info;
    HRESULT hr = GetTypeInfo(0, 0, &info);
    // Invoke goes through the type information, which calls the matching method of self.
    return FAILED(hr) ? hr : info->Invoke(self, id, flags, params, result, exception, argErr);
  }

 private:
  const GUID* iid_;
};

class CCalc : public ATL::IDispatchImpl<ICalc, &IID_ICalc, &LIBID_ZReflectionTestLib, 1, 0, TestTypeInfoHolder>,
              public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  BEGIN_COM_MAP(CCalc)
  COM_INTERFACE_ENTRY(ICalc)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(Concat)(BSTR first, BSTR second, BSTR* result) override {
    // Concat joins first and second with "+"; this ordering is what shows the pack's parameter
    // order below.
    std::u16string text = Text(first) + u"+" + Text(second);
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  STDMETHOD(get_Title)(BSTR* value) override {
    *value = SysAllocStringLen(title.data(), static_cast<UINT>(title.size()));
    return S_OK;
  }
  STDMETHOD(put_Title)(BSTR value) override {
    title = Text(value);
    return S_OK;
  }
  STDMETHOD(get_Secret)(LONG* value) override {
    *value = 7;
    return S_OK;
  }
  STDMETHOD(Internal)() override { return S_OK; }
  STDMETHOD(get_Ratio)(DOUBLE* value) override {
    *value = 0.5;
    return S_OK;
  }

  static std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }
  // title starts as "calc" and is replaced by put_Title.
  std::u16string title = u"calc";
};

// Describe gives back nothing for this class, as the NothingToDescribe test shows.
class CHiddenThing
    : public ATL::IDispatchImpl<IHiddenThing, &IID_IHiddenThing, &LIBID_ZReflectionTestLib, 1, 0, TestTypeInfoHolder>,
      public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  BEGIN_COM_MAP(CHiddenThing)
  COM_INTERFACE_ENTRY(IHiddenThing)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
  STDMETHOD(Ping)() override { return S_OK; }
};

// An automation object that has no type information to give.
class CNoTypeInfo : public IDispatch, public ATL::CComObjectRootEx<ATL::CComMultiThreadModel> {
 public:
  BEGIN_COM_MAP(CNoTypeInfo)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

template <class T>
ATL::CComPtr<IDispatch> Make() {
  ATL::CComObject<T>* object = nullptr;
  // EXPECT rather than ASSERT, so a failed creation is reported and the function goes on to return
  // an empty pointer.
  EXPECT_EQ(ATL::CComObject<T>::CreateInstance(&object), S_OK);
  ATL::CComPtr<IDispatch> dispatch;
  // CreateInstance leaves the count at zero, so this QueryInterface supplies the only reference,
  // and the object is freed with the returned pointer.
  object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  return dispatch;
}

// The reflector as the host makes it: through its class object.
ztest::LateBoundObject Reflector() {
  ATL::CComPtr<IClassFactory> factory;
  EXPECT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  ztest::LateBoundObject reflector;
  EXPECT_EQ(ztest::LateBoundObject::TryCreate(factory, &reflector), S_OK);
  return reflector;
}

ztest::LateBoundObject Describe(IDispatch* object) {
  // Every Describe uses a new reflector, made as the host makes it.
  ztest::CallResult description = Reflector().Call(u"Describe", {ztest::Arg(object)});
  EXPECT_TRUE(description.ok()) << description;
  return description.Object();
}

std::vector<std::u16string> Items(const ztest::LateBoundObject& collection) {
  std::vector<std::u16string> items;
  LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) items.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Text());
  return items;
}

using Names = std::vector<std::u16string>;

// A dual interface's dispatch view lists the functions of IUnknown and
// IDispatch first; they are restricted, not hidden, so they are listed.
const Names kDispatchMethods = {u"QueryInterface", u"AddRef",        u"Release", u"GetTypeInfoCount",
                                u"GetTypeInfo",    u"GetIDsOfNames", u"Invoke"};

Names With(Names first, const Names& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST(Reflector, DescribesAnObjectOfTheComponent) {
  ztest::LateBoundObject desc = Describe(ATL::CComQIPtr<IDispatch>(CAsyncResult::Create()));
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc.Call(u"GetInterfaceName").Text(), u"IAsyncResult");
  EXPECT_EQ(Items(desc.Call(u"GetPropertiesNames").Object()), (Names{u"IsCompleted", u"Result"}));
  EXPECT_EQ(Items(desc.Call(u"GetMethodsNames").Object()), kDispatchMethods);
  EXPECT_EQ(desc.Call(u"HasProperty", {u"IsCompleted"}).Long(), -1);
  // Name matching is case-sensitive: "iscompleted" is not found.
  EXPECT_EQ(desc.Call(u"HasProperty", {u"iscompleted"}).Long(), 0);  // case counts
  EXPECT_EQ(desc.Call(u"GetPropertyType", {u"IsCompleted"}).Text(), u"VT_I4");
  EXPECT_EQ(desc.Call(u"GetPropertyType", {u"Result"}).Text(), u"VT_VARIANT");
  EXPECT_EQ(desc.Call(u"GetProperty", {u"IsCompleted"}).Long(), 0);
}

TEST(Reflector, DescribesItsOwnTypeDescription) {
  // The description object is described in turn, so the reflector reports on its own ITypeDesc
  // interface.
  ztest::LateBoundObject desc = Describe(Describe(Make<CCalc>()).get());
  EXPECT_EQ(desc.Call(u"GetInterfaceName").Text(), u"ITypeDesc");
  EXPECT_EQ(Items(desc.Call(u"GetMethodsNames").Object()),
            With(kDispatchMethods, {u"GetInterfaceName", u"GetPropertiesNames", u"HasProperty", u"GetPropertyType",
                                    u"GetMethodsNames", u"GetMethodDesc", u"CreateArgs", u"InvokeMethod",
                                    u"SetProperty", u"GetProperty"}));
  ztest::LateBoundObject invoke = desc.Call(u"GetMethodDesc", {u"InvokeMethod"}).Object();
  ASSERT_TRUE(invoke);
  EXPECT_EQ(invoke.Get(u"Name").Text(), u"InvokeMethod");
  // InvokeMethod's second parameter, the argument pack, shows as VT_PTR.
  EXPECT_EQ(Items(invoke.Get(u"Args").Object()), (Names{u"VT_BSTR", u"VT_PTR"}));
  EXPECT_EQ(invoke.Get(u"RetVal").Text(), u"VT_VARIANT");
}

TEST(Reflector, ForeignObjectVisibleMembersOnly) {
  ztest::LateBoundObject desc = Describe(Make<CCalc>());
  EXPECT_EQ(desc.Call(u"GetInterfaceName").Text(), u"ICalc");
  // Secret is left out, while Title and the read-only Ratio are both listed as properties.
  EXPECT_EQ(Items(desc.Call(u"GetPropertiesNames").Object()), (Names{u"Title", u"Ratio"}));
  EXPECT_EQ(Items(desc.Call(u"GetMethodsNames").Object()), With(kDispatchMethods, {u"Concat"}));
  EXPECT_EQ(desc.Call(u"HasProperty", {u"Secret"}).Long(), 0);

  ztest::LateBoundObject concat = desc.Call(u"GetMethodDesc", {u"Concat"}).Object();
  ASSERT_TRUE(concat);
  EXPECT_EQ(Items(concat.Get(u"Args").Object()), (Names{u"VT_BSTR", u"VT_BSTR"}));
  EXPECT_EQ(concat.Get(u"RetVal").Text(), u"VT_BSTR");
  // Asking for the method description of a property gives an empty VT_DISPATCH instead of a
  // failure.
  EXPECT_EQ(desc.Call(u"GetMethodDesc", {u"Title"}).vt(), VT_DISPATCH);  // not a method: nothing
  EXPECT_EQ(desc.Call(u"GetMethodDesc", {u"Title"}).value.pdispVal, nullptr);
}

TEST(Reflector, UnknownPropertyTypeLeavesTheResultAlone) {
  ATL::CComPtr<IDispatch> calc = Make<CCalc>();
  ztest::LateBoundObject desc = Describe(calc);
  ATL::CComQIPtr<ITypeDesc> direct(desc.get());
  ATL::CComBSTR name(u"Nope");
  BSTR untouched = SysAllocString(u"as passed");
  BSTR result = untouched;
  // An unknown name still returns S_OK and leaves the out value as it was passed in.
  EXPECT_EQ(direct->GetPropertyType(name, &result), S_OK);
  EXPECT_EQ(result, untouched);
  SysFreeString(untouched);
}

TEST(Reflector, NothingToDescribe) {
  ztest::LateBoundObject reflector = Reflector();
  // A null pointer, an object without type information and a CHiddenThing all give VT_EMPTY, not
  // an error.
  EXPECT_EQ(reflector.Call(u"Describe", {ztest::Arg(Make<CNoTypeInfo>().p)}).vt(), VT_EMPTY);
  EXPECT_EQ(reflector.Call(u"Describe", {ztest::Arg(Make<CHiddenThing>().p)}).vt(), VT_EMPTY);
  EXPECT_EQ(reflector.Call(u"Describe", {ztest::Arg(static_cast<IDispatch*>(nullptr))}).vt(), VT_EMPTY);
}

TEST(Reflector, CallsMembersLateBound) {
  ztest::LateBoundObject desc = Describe(Make<CCalc>());
  ztest::LateBoundObject pack = desc.Call(u"CreateArgs").Object();
  // Set returns the pack itself, so the host can chain; the first value added
  // becomes the last parameter.
  ztest::LateBoundObject same = pack.Call(u"Set", {u"a"}).Object();
  EXPECT_EQ(same.get(), pack.get());
  ASSERT_TRUE(pack.Call(u"Add", {u"b"}).ok());
  // Traced: "a" then "b" were added, so "b" is the first parameter and "a" the second, and Concat
  // gives "b+a".
  EXPECT_EQ(desc.Call(u"InvokeMethod", {u"Concat", pack}).Text(), u"b+a");

  ASSERT_TRUE(desc.Call(u"SetProperty", {u"Title", u"new"}).ok());
  EXPECT_EQ(desc.Call(u"GetProperty", {u"Title"}).Text(), u"new");
  // An unknown property here is a call error, DISP_E_UNKNOWNNAME, unlike GetPropertyType above.
  EXPECT_EQ(desc.Call(u"GetProperty", {u"Nope"}).error(), DISP_E_UNKNOWNNAME);
  // An empty pack gives Concat no arguments for its two parameters.
  EXPECT_EQ(desc.Call(u"InvokeMethod", {u"Concat", desc.Call(u"CreateArgs").Object()}).error(), DISP_E_BADPARAMCOUNT);
}

TEST(Reflector, CallsAMethodOfTheComponent) {
  auto [list, object] = CValueCollection::CreateInstance();
  object->Add(ATL::CComVariant(u"zero"));
  object->Add(ATL::CComVariant(u"one"));
  ztest::LateBoundObject desc = Describe(ATL::CComQIPtr<IDispatch>(list));
  ztest::LateBoundObject pack = desc.Call(u"CreateArgs").Object();
  pack.Call(u"Add", {1});
  // The single argument 1 picks the second item, "one".
  EXPECT_EQ(desc.Call(u"InvokeMethod", {u"GetItem", pack}).Text(), u"one");
  EXPECT_EQ(desc.Call(u"GetProperty", {u"Count"}).Long(), 2);
}

TEST(ArgPack, KeepsValuesNotReferences) {
  ztest::LateBoundObject desc = Describe(Make<CCalc>());
  ztest::LateBoundObject pack = desc.Call(u"CreateArgs").Object();
  ASSERT_TRUE(pack.Call(u"Add", {ztest::Arg(ATL::CComVariant())}).ok());
  EXPECT_EQ(pack.Get(u"Args").Object().Get(u"Count").Long(), 0);  // VT_EMPTY is dropped

  ATL::CComVariant variable(u"by reference");
  // A by-reference argument is copied at Add time, so the later change to variable is not seen and
  // the stored item is a plain VT_BSTR.
  ASSERT_TRUE(pack.Call(u"Add", {ztest::Arg::Ref(&variable)}).ok());
  variable = u"changed later";
  ztest::CallResult stored = pack.Get(u"Args").Object().Call(u"GetItem", {0});
  EXPECT_EQ(stored.vt(), VT_BSTR);
  EXPECT_EQ(stored.Text(), u"by reference");
}

TEST(Reflector, RefusesAggregation) {
  ATL::CComPtr<IClassFactory> factory;
  ASSERT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  ATL::CComPtr<IDispatch> outer = Make<CCalc>();
  IUnknown* inner = nullptr;
  // Passing an outer object asks for aggregation, which is refused with CLASS_E_NOAGGREGATION, and
  // the output stays null.
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(inner, nullptr);
}

}  // namespace

// The ATL subset: identity and interface maps, the module's lock count
// through objects and class factories, aggregation, and the value owners.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/late_bound_host.h"
#include "test_objects.h"

namespace typeinfo_test {
namespace {

using ATL::CComPtr;
using ATL::CComQIPtr;

// Reads the lock count from the global module. Each test compares against a count it took at its
// own start, so locks held outside that test do not change its result.
LONG Locks() { return ATL::_pAtlModule->GetLockCount(); }

TEST(Atl, InterfaceMapAndErrorInfoSupport) {
  ATL::CComObject<CGadget>* object = nullptr;
  ASSERT_EQ(ATL::CComObject<CGadget>::CreateInstance(&object), S_OK);
  CComPtr<IGadget> gadget(object);
  void* unknown = nullptr;
  void* dispatch = nullptr;
  void* widget = nullptr;
  ASSERT_EQ(gadget->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(gadget->QueryInterface(IID_IDispatch, &dispatch), S_OK);
  ASSERT_EQ(gadget->QueryInterface(IID_IWidget, &widget), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(gadget.p));
  EXPECT_EQ(dispatch, static_cast<void*>(gadget.p));
  EXPECT_EQ(widget, static_cast<void*>(gadget.p));
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IUnknown*>(dispatch)->Release();
  static_cast<IUnknown*>(widget)->Release();
  // Set to its own address so that the test can see QueryInterface clear the output when it fails.
  void* none = &none;
  EXPECT_EQ(gadget->QueryInterface(IID_ITypeInfo, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // The smart pointer queries for ISupportErrorInfo. Only IGadget is reported as raising rich
  // errors (S_OK); the other two interfaces that the object answers give S_FALSE.
  CComQIPtr<ISupportErrorInfo> support(gadget.p);
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IGadget), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IWidget), S_FALSE);
  // The three interfaces queried above have been released, so the two references left belong to
  // gadget and support.
  EXPECT_EQ(ztest::RefCount(gadget), 2u);
}

TEST(Atl, EveryLiveObjectLocksTheModule) {
  const LONG before = Locks();
  ATL::CComObject<CWidget>* object = nullptr;
  ASSERT_EQ(ATL::CComObject<CWidget>::CreateInstance(&object), S_OK);
  // The lock on the next line comes with a reference count of zero, so the lock follows the
  // object's existence and not its references.
  EXPECT_EQ(object->m_dwRef, 0);  // created without a reference
  EXPECT_EQ(Locks(), before + 1);
  // This takes the count to one, so the Release below destroys the object and gives back its lock:
  // before+2 falls to before+1.
  object->AddRef();
  CComPtr<IWidget> second = CWidget::Make(u"two");
  EXPECT_EQ(Locks(), before + 2);
  object->Release();
  EXPECT_EQ(Locks(), before + 1);
  second.Release();
  EXPECT_EQ(Locks(), before);
  // DllCanUnloadNow is expected to answer S_OK only when no locks remain. If no module is set, the
  // E_FAIL branch makes the check fail.
  EXPECT_EQ(ATL::_pAtlModule == nullptr ? E_FAIL : static_cast<CTestModule*>(ATL::_pAtlModule)->DllCanUnloadNow(),
            before == 0 ? S_OK : S_FALSE);
}

TEST(Atl, ClassFactoryIsCachedWithoutLockingTheModule) {
  const LONG before = Locks();
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(ATL::AtlCreateClassObject<CGadget>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  EXPECT_EQ(Locks(), before);  // the first reference is the module's cache
  {
    // A copy of the factory pointer is a second reference, and it locks the module. Its
    // destruction at the brace brings the count back to before.
    CComPtr<IClassFactory> another = factory;
    EXPECT_EQ(Locks(), before + 1);
  }
  EXPECT_EQ(Locks(), before);
  // LockServer moves the count by one in each direction, on top of any references.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(Locks(), before + 1);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(Locks(), before);

  // Passing a non-null outer object asks for aggregation. CGadget refuses it, and the refusal
  // clears the output pointer even for IUnknown. A null output pointer gives E_POINTER.
  CComPtr<IUnknown> outer(factory);  // any object stands for an outer one
  void* object = &object;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);
  outer.Release();

  // Creating through the factory makes a live object that holds one lock. Assigning an empty
  // LateBoundObject releases it and brings the count back to before.
  ztest::LateBoundObject gadget;
  ASSERT_EQ(ztest::LateBoundObject::TryCreate(factory, &gadget), S_OK);
  EXPECT_EQ(Locks(), before + 1);
  EXPECT_EQ(gadget.Call(u"Explicit").Long(), 42);
  gadget = ztest::LateBoundObject();
  EXPECT_EQ(Locks(), before);
}

// An outer object that counts its references and answers only IUnknown itself.
class Outer : public IUnknown {
 public:
  // Answers IUnknown itself. Every other interface goes to the inner object's own IUnknown, which
  // is how an aggregate exposes the inner object's interfaces.
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  // AddRef and Release only count and never delete, because the object lives on the stack. refs
  // starts at 1 for that owner.
  STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
  STDMETHOD_(ULONG, Release)() override { return --refs; }
  std::atomic<ULONG> refs{1};
  IUnknown* inner = nullptr;
};

TEST(Atl, AggregatedObjectDelegatesToItsOuterObject) {
  const LONG before = Locks();
  Outer outer;
  void* inner = nullptr;
  // The returned IUnknown is the inner object's own (non-delegating) one. Storing it in
  // outer.inner lets Outer::QueryInterface hand it other interfaces.
  ASSERT_EQ(ATL::CComCreator<ATL::CComAggObject<CWidget>>::CreateInstance(&outer, IID_IUnknown, &inner), S_OK);
  outer.inner = static_cast<IUnknown*>(inner);
  EXPECT_EQ(Locks(), before + 1);

  IWidget* widget = nullptr;
  // The interface that comes back delegates AddRef to the outer object, so outer.refs rises from 1
  // to 2 while the inner count stays as it was.
  ASSERT_EQ(outer.inner->QueryInterface(IID_IWidget, reinterpret_cast<void**>(&widget)), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // the interface's reference is the outer object's
  IUnknown* identity = nullptr;
  // Asking the inner interface for IUnknown yields the outer object, which is the aggregate's
  // identity. That raises refs to 3, and the two releases bring it back to 1.
  ASSERT_EQ(widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, &outer);
  identity->Release();
  widget->Release();
  EXPECT_EQ(outer.refs, 1u);

  // Releasing the inner object's own IUnknown destroys the aggregated object and gives back its
  // module lock.
  outer.inner->Release();
  EXPECT_EQ(Locks(), before);
}

TEST(Atl, BstrCopyKeepsEveryByte) {
  ATL::CComBSTR text(3, u"a\0b");
  // The length is given, so the embedded null is kept: 3 characters of 2 bytes each copy as 6
  // bytes.
  BSTR copy = text.Copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringByteLen(copy), 6u);
  EXPECT_EQ(std::u16string(copy, 3), std::u16string(u"a\0b", 3));
  SysFreeString(copy);

  ATL::CComBSTR odd;
  // Attach takes ownership of a string with an odd length of 3 bytes. Copy must keep that byte
  // length and not round it to whole characters.
  odd.Attach(SysAllocStringByteLen("abc", 3));
  BSTR oddCopy = odd.Copy();
  EXPECT_EQ(SysStringByteLen(oddCopy), 3u);
  SysFreeString(oddCopy);

  // An empty CComBSTR copies to null, yet it compares equal to one that holds an empty string.
  EXPECT_EQ(ATL::CComBSTR().Copy(), nullptr);
  EXPECT_TRUE(ATL::CComBSTR() == ATL::CComBSTR(u""));
  ATL::CComBSTR joined(u"ab");
  joined += u"cd";
  EXPECT_TRUE(joined == ATL::CComBSTR(u"abcd"));
}

TEST(Atl, VariantOfBoolIsTheAutomationBoolean) {
  ATL::CComVariant yes(true);
  ATL::CComVariant no(false);
  EXPECT_EQ(yes.vt, VT_BOOL);
  // true is stored as the automation boolean -1 (all bits set), not as 1.
  EXPECT_EQ(yes.boolVal, -1);
  EXPECT_EQ(no.boolVal, 0);

  ATL::CComVariant text(u"x");
  // Copying duplicates the string, so the two variants hold different pointers. Detach then moves
  // the value into out, leaves copy VT_EMPTY, and VariantClear frees it.
  ATL::CComVariant copy = text;
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  VARIANT out;
  VariantInit(&out);
  EXPECT_EQ(copy.Detach(&out), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(out.vt, VT_BSTR);
  VariantClear(&out);
}

}  // namespace
}  // namespace typeinfo_test

/*
 * Exercises the platform's class-object registry: a test factory is registered under a CLSID,
 * found by ProgID and by CLSID text, used through CoCreateInstance and CoGetClassObject, then
 * revoked. The factory and its single CountedObject product never free themselves. Each test reads
 * their counts through references(), which subtracts the one reference the test owns. Every
 * successful lookup or activation is released, so those counts return to zero once the class is
 * revoked. A last test checks that CoInitializeEx and CoUninitialize calls nest and pair as on the
 * platform.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "counted_object.h"
#include "platform/objbase.h"

namespace {

const CLSID kClass = {0x5A1E0001, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const CLSID kUnknownClass = {0x5A1E0002, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

// Hands out its one CountedObject; counts what it was asked.
class Factory : public IClassFactory {
 public:
  // IUnknown and IClassFactory both map to the same pointer with a reference added, so
  // CoGetClassObject can hand back the factory itself.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  // Never deletes, since the object lives on the test's stack and only its count is watched.
  STDMETHODIMP_(ULONG) Release() override { return --references_; }
  // Every activation hands out the same product through its QueryInterface, so an interface
  // CountedObject lacks, such as IClassFactory, fails with E_NOINTERFACE and adds no reference.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    // Returns before touching the product, so a refused aggregation leaves the product's count
    // unchanged.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return product.QueryInterface(riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  // The count starts at 1 for the test's own ownership; registration lifts this to 1 and
  // revocation brings it back to 0.
  ULONG references() const { return references_ - 1; }
  CountedObject product;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace

TEST(ClassObjects, CreateByProgIdWhileRegistered) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  Factory factory;
  DWORD cookie = 0;
  ASSERT_EQ(ZPlatformRegisterClassObject(kClass, u"Zendra.Test.Object", &factory, CLSCTX_INPROC_SERVER,
                                         REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  // The registration keeps its own reference to the factory.
  EXPECT_EQ(factory.references(), 1u);

  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"zendra.test.OBJECT", &clsid), S_OK);  // case does not matter
  EXPECT_TRUE(IsEqualCLSID(clsid, kClass));
  // CLSIDFromString also accepts a registered ProgID, not only braced GUID text.
  ASSERT_EQ(CLSIDFromString(u"Zendra.Test.Object", &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kClass));
  LPOLESTR prog_id = nullptr;
  // The ProgID comes back in task memory, so the caller frees it with CoTaskMemFree.
  ASSERT_EQ(ProgIDFromCLSID(kClass, &prog_id), S_OK);
  EXPECT_EQ(std::u16string(prog_id), u"Zendra.Test.Object");
  CoTaskMemFree(prog_id);

  IDispatch* object = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  // CountedObject derives only from IDispatch, so the returned pointer equals the product's
  // address.
  EXPECT_EQ(object, &factory.product);
  object->Release();
  // Twice, as a multiple-use registration allows.
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  object->Release();

  IClassFactory* class_object = nullptr;
  // Returns the registered factory itself with one more reference, which the Release below gives
  // back.
  ASSERT_EQ(CoGetClassObject(kClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&class_object)),
            S_OK);
  EXPECT_EQ(class_object, &factory);
  class_object->Release();

  // Failures keep the platform's codes and leave the result null.
  void* none = reinterpret_cast<void*>(1);
  // none starts at 1 so each check proves the failing call wrote null; passing an outer object
  // makes the factory refuse aggregation.
  EXPECT_EQ(CoCreateInstance(kClass, &factory.product, CLSCTX_ALL, IID_IUnknown, &none), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
  // The class was registered for CLSCTX_INPROC_SERVER only, so a request limited to
  // CLSCTX_LOCAL_SERVER finds nothing.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CLSIDFromProgID(u"Zendra.Test.Missing", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(ProgIDFromCLSID(kUnknownClass, &prog_id), REGDB_E_CLASSNOTREG);

  // Revoking ends the registration and its ProgID, and gives back the reference.
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  // The cookie is spent by the first revoke.
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CLSIDFromProgID(u"Zendra.Test.Object", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(factory.references(), 0u);
  // Both activations were released and the failed ones never took a reference, so the product is
  // back to 0.
  EXPECT_EQ(factory.product.references(), 0u);
  CoUninitialize();
}

TEST(ClassObjects, SingleUseServesOneActivation) {
  Factory factory;
  DWORD cookie = 0;
  // CLSCTX_ALL in the activation below includes the local-server context this registration was
  // made for.
  ASSERT_EQ(CoRegisterClassObject(kClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  object->Release();
  // A single-use registration stops serving after its first activation, while its cookie stays
  // valid for the revoke below.
  EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  // No ProgID was given with the plain registration.
  LPOLESTR prog_id = nullptr;
  EXPECT_EQ(ProgIDFromCLSID(kClass, &prog_id), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Revocation still gives back the registry's reference even though the class was used up.
  EXPECT_EQ(factory.references(), 0u);
}

TEST(Apartment, CallsPairAsOnThePlatform) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // A second call in the same model only nests and returns S_FALSE, yet it still needs its own
  // CoUninitialize.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  // Asking for another model fails, and a failed call gets no matching uninitialize.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  // The two uninitializes match the S_OK and S_FALSE calls above.
  CoUninitialize();
  // S_OK here, rather than S_FALSE or RPC_E_CHANGED_MODE, shows the thread was fully
  // uninitialized.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

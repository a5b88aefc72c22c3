// The component as a native host loads it: the native exports, the native
// object, and the activation context its initialisation makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "component/module/guids.h"
#include "platform/actctx.h"
#include "platform/objbase.h"
#include "support/environment.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/native_host.h"
#include "support/platform_home.h"

namespace {

constexpr char16_t kClassName[] = u"AddInZendraApiNative";

// What CLSIDFromProgID answers on this thread for the root object's ProgID.
bool RootObjectKnown() {
  CLSID clsid{};
  return SUCCEEDED(CLSIDFromProgID(u"Zendra.Api.InvoiceApi", &clsid));
}

class NativeTest : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home;
  ztest::NativeHost host{ZENDRA_COMPONENT_PATH};
};

TEST_F(NativeTest, ExportsAnswerAsTheHostExpects) {
  EXPECT_EQ(std::u16string(host.GetClassNames()), kClassName);
  for (long capabilities : {0L, 1L, 2L, -1L}) EXPECT_EQ(host.SetPlatformCapabilities(capabilities), 1);

  IComponentBase* object = nullptr;
  const long address = host.GetClassObject(kClassName, &object);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(address, reinterpret_cast<long>(object));

  // An object pointer that holds an object already: nothing is made.
  IComponentBase* held = object;
  EXPECT_EQ(host.GetClassObject(kClassName, &held), 0);
  EXPECT_EQ(held, object);

  EXPECT_EQ(host.DestroyObject(&object), 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(host.DestroyObject(&object), 0);
}

TEST_F(NativeTest, ObjectHasNoPropertiesAndNoMethods) {
  IComponentBase* object = nullptr;
  ASSERT_NE(host.GetClassObject(kClassName, &object), 0);
  EXPECT_EQ(object->GetInfo(), 2000);
  EXPECT_EQ(object->GetNProps(), 0);
  EXPECT_EQ(object->GetNMethods(), 0);
  EXPECT_EQ(object->FindProp(u"Anything"), -1);
  EXPECT_EQ(object->FindMethod(u"Anything"), -1);
  for (long method : {-1L, 0L, 1L, 100L}) {
    EXPECT_EQ(object->GetNParams(method), -1) << method;
    EXPECT_FALSE(object->HasRetVal(method));
    EXPECT_FALSE(object->CallAsProc(method, nullptr, 0));
    EXPECT_FALSE(object->CallAsFunc(method, nullptr, nullptr, 0));
    EXPECT_FALSE(object->GetParamDefValue(method, 0, nullptr));
    EXPECT_FALSE(object->GetPropVal(method, nullptr));
    EXPECT_FALSE(object->SetPropVal(method, nullptr));
    EXPECT_FALSE(object->IsPropReadable(method));
    EXPECT_FALSE(object->IsPropWritable(method));
    EXPECT_EQ(std::u16string(object->GetPropName(method, 0)), u"");
    EXPECT_EQ(std::u16string(object->GetMethodName(method, 1)), u"");
  }
  object->SetLocale(u"ru_RU");
  host.DestroyObject(&object);
}

TEST_F(NativeTest, RegisterExtensionAsUsesTheHostsMemory) {
  IComponentBase* object = nullptr;
  ASSERT_NE(host.GetClassObject(kClassName, &object), 0);

  WCHAR_T* name = reinterpret_cast<WCHAR_T*>(1);
  EXPECT_FALSE(object->RegisterExtensionAs(&name));  // no memory manager yet
  EXPECT_EQ(name, nullptr);

  EXPECT_TRUE(object->setMemManager(&host.memory()));
  host.memory().refuse = true;
  name = reinterpret_cast<WCHAR_T*>(1);
  EXPECT_FALSE(object->RegisterExtensionAs(&name));
  EXPECT_EQ(name, nullptr);

  host.memory().refuse = false;
  ASSERT_TRUE(object->RegisterExtensionAs(&name));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(host.memory().sizes.back(), 42u);
  EXPECT_EQ(std::memcmp(name, kClassName, 42), 0);
  void* block = name;
  host.memory().FreeMemory(&block);
  host.DestroyObject(&object);
}

TEST_F(NativeTest, InitMakesTheClassesCreatableByProgIdUntilDone) {
  EXPECT_FALSE(RootObjectKnown());
  bool initialised = false;
  IComponentBase* object = host.Attach(kClassName, &initialised);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(initialised);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Zendra.Api.InvoiceApi", &clsid), S_OK);
  CLSID expected{};
  ASSERT_EQ(CLSIDFromString(u"{" ZENDRA_CLSID_ROOT_TEXT "}", &expected), S_OK);
  EXPECT_EQ(clsid, expected);
  EXPECT_EQ(CLSIDFromProgID(u"addin.zendra.reflector", &clsid), S_OK);
  EXPECT_EQ(CLSIDFromProgID(u"AddIn.Zendra.DebugToolCreator", &clsid), S_OK);
  // The add-in object is not in the manifest: it must be registered.
  EXPECT_EQ(CLSIDFromProgID(u"AddIn.ZendraInvoiceAPI", &clsid), CO_E_CLASSSTRING);

  // The root object is made by the component the context names, and answers late-bound.
  ztest::LateBoundObject root;
  ASSERT_EQ(ztest::LateBoundObject::TryCreate(u"Zendra.Api.InvoiceApi", &root), S_OK);
  const ztest::CallResult version = root.Call(u"GetVersion");
  ASSERT_TRUE(version.ok()) << version;
  EXPECT_EQ(version.Text(), u"5.52.4.991");
  ztest::LateBoundObject reflector;
  EXPECT_EQ(ztest::LateBoundObject::TryCreate(u"AddIn.Zendra.Reflector", &reflector), S_OK);

  host.Detach(object);
  EXPECT_FALSE(RootObjectKnown());

  // A later Init makes a new context.
  object = host.Attach(kClassName, &initialised);
  EXPECT_TRUE(initialised);
  EXPECT_TRUE(RootObjectKnown());
  host.Detach(object);
}

// The variable is read once per process, at the first Init: in a process
// whose first Init has run, it has no effect any more.
TEST_F(NativeTest, DisablingVariableMakesInitFail) {
  if (ztest::RanInFreshProcess()) return;
  const ztest::EnvironmentVariable disabling("ZENDRA1C_DISABLEACTCONTEXT", "");
  bool initialised = true;
  IComponentBase* object = host.Attach(kClassName, &initialised);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(initialised);
  EXPECT_FALSE(RootObjectKnown());
  // The answer holds for the process, whatever the variable does later.
  ::unsetenv("ZENDRA1C_DISABLEACTCONTEXT");
  EXPECT_FALSE(object->Init(nullptr));
  host.Detach(object);
}

TEST_F(NativeTest, DisablingVariableSetAfterTheFirstInitHasNoEffect) {
  bool initialised = false;
  IComponentBase* object = host.Attach(kClassName, &initialised);
  ASSERT_TRUE(initialised);
  const ztest::EnvironmentVariable disabling("ZENDRA1C_DISABLEACTCONTEXT", "1");
  object->Done();
  EXPECT_TRUE(object->Init(nullptr));
  EXPECT_TRUE(RootObjectKnown());
  host.Detach(object);
}

// Two objects share one context: it stays until the last of them is done,
// whichever that is.
TEST_F(NativeTest, TwoObjectsEndingInEitherOrder) {
  for (bool first_ends_first : {true, false}) {
    bool initialised = false;
    IComponentBase* first = host.Attach(kClassName, &initialised);
    ASSERT_TRUE(initialised);
    HANDLE context = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&context));
    ReleaseActCtx(context);

    IComponentBase* second = host.Attach(kClassName, &initialised);
    ASSERT_TRUE(initialised);
    HANDLE shared = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&shared));
    EXPECT_EQ(shared, context);  // no second context
    ReleaseActCtx(shared);

    host.Detach(first_ends_first ? first : second);
    EXPECT_TRUE(RootObjectKnown());
    host.Detach(first_ends_first ? second : first);
    EXPECT_FALSE(RootObjectKnown());
  }
}

// Done on a thread other than Init's leaves Init's activation on Init's thread
// for as long as that thread lives, so the host's side runs on a thread of its
// own: its activations end with it, and this thread's stack stays as found.
TEST_F(NativeTest, DoneOnAnotherThreadReleasesWithoutDeactivating) {
  std::thread([&] {
    bool initialised = false;
    IComponentBase* object = host.Attach(kClassName, &initialised);
    ASSERT_TRUE(initialised);
    std::thread([&] { object->Done(); }).join();
    // This thread's activation stays; the holder is empty, so Init activates anew.
    EXPECT_TRUE(RootObjectKnown());
    HANDLE before = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&before));
    EXPECT_TRUE(object->Init(nullptr));
    HANDLE after = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&after));
    EXPECT_NE(before, after);
    ReleaseActCtx(before);
    ReleaseActCtx(after);
    host.Detach(object);
    EXPECT_TRUE(RootObjectKnown());  // the first activation, left behind
  }).join();
  EXPECT_FALSE(RootObjectKnown());
}

}  // namespace

// The component as a COM server: registration and removal of its keys, the
// class objects it hands out, and its unload check.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "component/module/guids.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "platform/winreg.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"

namespace {

// Pairs a version-independent ProgID with its CLSID text in braces, the form the registry keys
// use.
struct ClassRegistration {
  const char16_t* prog_id;
  const char16_t* clsid;
};

// The four classes the server registers. Index 0 is the only aggregatable one, and indexes 1 and 2
// serve the class-object tests.
constexpr ClassRegistration kClasses[] = {
    {u"AddIn.ZendraInvoiceAPI", u"{" ZENDRA_CLSID_ADDIN_TEXT "}"},
    {u"Zendra.Api.InvoiceApi", u"{" ZENDRA_CLSID_ROOT_TEXT "}"},
    {u"AddIn.Zendra.Reflector", u"{" ZENDRA_CLSID_REFLECTOR_TEXT "}"},
    {u"AddIn.Zendra.DebugToolCreator", u"{" ZENDRA_CLSID_DEBUG_TOOL_CREATOR_TEXT "}"},
};

// The braced library id, built by string-literal concatenation around the macro text.
constexpr char16_t kLibId[] = u"{" ZENDRA_LIBID_TEXT "}";

// A malformed text records a failure and returns the all-zero CLSID.
CLSID ClassId(const char16_t* text) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(text, &clsid), S_OK);
  return clsid;
}

// The component's COM exports, from the library a host loads.
class ComServer {
 public:
  // RTLD_NOW resolves all symbols at load time, and RTLD_LOCAL keeps the library's symbols out of
  // the global namespace.
  ComServer() : library_(::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL)) {
    // A failed load is recorded, and Export then leaves every function pointer null.
    EXPECT_NE(library_, nullptr) << ::dlerror();
    get_class_object = Export<decltype(get_class_object)>("DllGetClassObject");
    can_unload_now = Export<decltype(can_unload_now)>("DllCanUnloadNow");
    register_server = Export<decltype(register_server)>("DllRegisterServer");
    unregister_server = Export<decltype(unregister_server)>("DllUnregisterServer");
    install = Export<decltype(install)>("DllInstall");
  }
  // Closing the library when each test's fixture goes away ends that test's use of the exports.
  ~ComServer() { ::dlclose(library_); }

  // The signatures of the standard COM server exports, filled by Export from the loaded library.
  HRESULT (*get_class_object)(REFCLSID, REFIID, LPVOID*) = nullptr;
  HRESULT (*can_unload_now)() = nullptr;
  HRESULT (*register_server)() = nullptr;
  HRESULT (*unregister_server)() = nullptr;
  HRESULT (*install)(BOOL, LPCWSTR) = nullptr;

 private:
  // reinterpret_cast turns the void* from dlsym into the function pointer type F, and a missing
  // symbol gives null.
  template <typename F>
  F Export(const char* name) {
    return reinterpret_cast<F>(library_ != nullptr ? ::dlsym(library_, name) : nullptr);
  }

  void* library_;
};

// The default (or named) string value of a key, or nothing when it is missing.
std::optional<std::u16string> Read(HKEY root, const std::u16string& key, const char16_t* name = nullptr) {
  // RegGetValueW takes the buffer size in bytes, hence sizeof rather than the 4096-unit length.
  char16_t buffer[4096];
  DWORD size = sizeof(buffer);
  // RRF_RT_REG_SZ restricts the read to string values, so a missing key, a missing value or a
  // value of another type all give nullopt.
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::u16string(buffer);
}

bool KeyExists(HKEY root, const std::u16string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

std::u16string ComponentPath() {
  // realpath returns a malloc'd absolute path, freed below, so the expected server path is
  // compared in resolved form.
  char* full = ::realpath(ZENDRA_COMPONENT_PATH, nullptr);
  std::string path(full);
  std::free(full);
  // Widening byte by byte is exact only for ASCII.
  return std::u16string(path.begin(), path.end());  // the build paths are ASCII
}

// Every key of the four class scripts and of the type library, below `classes`.
void ExpectRegistered(HKEY root, const std::u16string& classes) {
  // For each class it checks the versioned ProgID with its CLSID, and the version-independent
  // ProgID with CurVer and no CLSID subkey. It also checks the CLSID key with both ProgIDs,
  // Programmable, the server path with Both threading, TypeLib and Version.
  for (const auto& entry : kClasses) {
    const std::u16string p = entry.prog_id;
    const std::u16string c = entry.clsid;
    // Each class's description is its version-independent ProgID followed by " Class".
    const std::u16string description = p + u" Class";
    // Tags every failure inside the loop with the ProgID being checked.
    SCOPED_TRACE(std::string(p.begin(), p.end()));
    EXPECT_EQ(Read(root, classes + p + u".1"), description);
    EXPECT_EQ(Read(root, classes + p + u".1\\CLSID"), c);
    EXPECT_EQ(Read(root, classes + p), description);
    EXPECT_EQ(Read(root, classes + p + u"\\CurVer"), p + u".1");
    // The version-independent ProgID reaches its CLSID only through CurVer.
    EXPECT_FALSE(KeyExists(root, classes + p + u"\\CLSID"));
    const std::u16string key = classes + u"CLSID\\" + c;
    EXPECT_EQ(Read(root, key), description);
    EXPECT_EQ(Read(root, key + u"\\ProgID"), p + u".1");
    EXPECT_EQ(Read(root, key + u"\\VersionIndependentProgID"), p);
    EXPECT_TRUE(KeyExists(root, key + u"\\Programmable"));
    EXPECT_EQ(Read(root, key + u"\\InprocServer32"), ComponentPath());
    EXPECT_EQ(Read(root, key + u"\\InprocServer32", u"ThreadingModel"), u"Both");
    EXPECT_EQ(Read(root, key + u"\\TypeLib"), kLibId);
    EXPECT_EQ(Read(root, key + u"\\Version"), u"1.0");
  }
  const std::u16string library = classes + u"TypeLib\\" + kLibId + u"\\1.0";
  EXPECT_EQ(Read(root, library), u"AddInZendraAPI 1.0 Type Library");
  // Either the 64-bit or the 32-bit type library path is accepted, whichever one the build
  // registered.
  EXPECT_TRUE(Read(root, library + u"\\0\\win64") == ComponentPath() ||
              Read(root, library + u"\\0\\win32") == ComponentPath());
  // The one interface key checked, by its IID text.
  const std::u16string root_interface = classes + u"Interface\\{88F6970F-64B0-4133-A8DE-59671B4C89AD}";
  EXPECT_EQ(Read(root, root_interface), u"IZendraApiInvoiceApi");
  EXPECT_EQ(Read(root, root_interface + u"\\TypeLib"), kLibId);
}

void ExpectRemoved(HKEY root, const std::u16string& classes) {
  for (const auto& entry : kClasses) {
    const std::u16string p = entry.prog_id;
    EXPECT_FALSE(KeyExists(root, classes + p + u".1"));
    EXPECT_FALSE(KeyExists(root, classes + p));
    EXPECT_FALSE(KeyExists(root, classes + u"CLSID\\" + entry.clsid));
  }
  // The shared CLSID key survives removal even though every class key under it is gone.
  EXPECT_TRUE(KeyExists(root, classes + u"CLSID"));  // NoRemove
  EXPECT_FALSE(KeyExists(root, classes + u"TypeLib\\" + kLibId));
  EXPECT_FALSE(KeyExists(root, classes + u"Interface\\{88F6970F-64B0-4133-A8DE-59671B4C89AD}"));
}

// Relative to either HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER, since both roots use the same
// Software\Classes subpath.
constexpr char16_t kMachineClasses[] = u"Software\\Classes\\";

class ModuleTest : public ::testing::Test {
 protected:
  // Declared before server, so the temporary home is set up before the library loads and torn down
  // after it is closed.
  ztest::TemporaryPlatformHome home;
  ComServer server;
};

TEST_F(ModuleTest, RegistersForTheMachineAndRemovesAgain) {
  ASSERT_EQ(server.register_server(), S_OK);
  ExpectRegistered(HKEY_LOCAL_MACHINE, kMachineClasses);
  // Machine registration writes nothing under the user's classes.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Classes\\Zendra.Api.InvoiceApi"));

  // Registered classes are created by ProgID, the server loaded from its path.
  ztest::LateBoundObject root = ztest::LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
  ASSERT_TRUE(root);
  const ztest::CallResult version = root.Call(u"GetVersion");
  ASSERT_TRUE(version.ok()) << version;
  EXPECT_EQ(version.Text(), u"5.52.4.991");
  ztest::LateBoundObject add_in;
  EXPECT_EQ(ztest::LateBoundObject::TryCreate(u"AddIn.ZendraInvoiceAPI", &add_in), S_OK);

  // Registering again rewrites the class keys.
  ASSERT_EQ(server.register_server(), S_OK);
  ExpectRegistered(HKEY_LOCAL_MACHINE, kMachineClasses);

  ASSERT_EQ(server.unregister_server(), S_OK);
  ExpectRemoved(HKEY_LOCAL_MACHINE, kMachineClasses);
}

// Installing for the user selects per-user registration for the rest of the
// process, and nothing selects the machine again: the tests that select it
// run in a fresh process, so that the machine's tests find it unselected.
TEST_F(ModuleTest, InstallForTheUser) {
  // Skipped when RanInFreshProcess reports true, because the per-user selection this test makes
  // lasts for the whole process.
  if (ztest::RanInFreshProcess()) return;
  // Both spellings select the user, so the command is matched without regard to case.
  for (const char16_t* command : {u"user", u"USER"}) {
    ASSERT_EQ(server.install(TRUE, command), S_OK);
    ExpectRegistered(HKEY_CURRENT_USER, kMachineClasses);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Zendra.Api.InvoiceApi"));
    ASSERT_EQ(server.install(FALSE, command), S_OK);
    ExpectRemoved(HKEY_CURRENT_USER, kMachineClasses);
  }
  // Per-user registration stays selected for the process.
  ASSERT_EQ(server.install(TRUE, nullptr), S_OK);
  ExpectRegistered(HKEY_CURRENT_USER, kMachineClasses);
  // Even DllRegisterServer now writes no machine keys.
  ASSERT_EQ(server.register_server(), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Zendra.Api.InvoiceApi"));
}

TEST_F(ModuleTest, InstallWithAnyOtherCommandLineIsForTheMachine) {
  // A trailing space, empty text, a longer word and null each fall back to machine registration.
  for (const char16_t* command : {u"user ", u"", u"users", static_cast<const char16_t*>(nullptr)}) {
    ASSERT_EQ(server.install(TRUE, command), S_OK);
    ExpectRegistered(HKEY_LOCAL_MACHINE, kMachineClasses);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Classes\\Zendra.Api.InvoiceApi"));
    ASSERT_EQ(server.install(FALSE, command), S_OK);
    ExpectRemoved(HKEY_LOCAL_MACHINE, kMachineClasses);
  }
}

TEST_F(ModuleTest, RemovingForTheUserSelectsTheUser) {
  if (ztest::RanInFreshProcess()) return;  // selects per-user registration for the process
  ASSERT_EQ(server.register_server(), S_OK);
  // Removing for the user with nothing registered there fails with TYPE_E_REGISTRYACCESS and
  // leaves the machine keys intact.
  ASSERT_EQ(server.install(FALSE, u"user"), TYPE_E_REGISTRYACCESS);  // nothing registered for the user
  ExpectRegistered(HKEY_LOCAL_MACHINE, kMachineClasses);
  // With a null command this install goes to the user, which shows that the failed removal still
  // selected per-user registration.
  ASSERT_EQ(server.install(TRUE, nullptr), S_OK);
  ExpectRegistered(HKEY_CURRENT_USER, kMachineClasses);
}

TEST_F(ModuleTest, ClassObjects) {
  // Set to a non-null value first, so the test sees the export clear it on failure.
  IUnknown* factory = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(server.get_class_object(ClassId(u"{00000000-0000-0000-0000-000000000001}"), IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(factory, nullptr);
  // A null out-pointer is rejected with E_POINTER.
  EXPECT_EQ(server.get_class_object(ClassId(kClasses[1].clsid), IID_IClassFactory, nullptr), E_POINTER);
  // Class objects answer IClassFactory but not IDispatch, and the out-pointer is cleared again.
  EXPECT_EQ(server.get_class_object(ClassId(kClasses[1].clsid), IID_IDispatch, reinterpret_cast<void**>(&factory)),
            E_NOINTERFACE);
  EXPECT_EQ(factory, nullptr);

  for (const auto& entry : kClasses) {
    const CLSID clsid = ClassId(entry.clsid);
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    ASSERT_EQ(server.get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(server.get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second);  // one factory per class

    // Only the add-in object can be aggregated.
    const bool aggregatable = entry.prog_id == kClasses[0].prog_id;
    IUnknown* inner = nullptr;
    // The second factory pointer serves only as some non-null outer unknown.
    EXPECT_EQ(first->CreateInstance(second, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              aggregatable ? S_OK : CLASS_E_NOAGGREGATION);
    if (inner != nullptr) inner->Release();
    IDispatch* object = nullptr;
    EXPECT_EQ(first->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    if (object != nullptr) object->Release();
    first->Release();
    second->Release();
  }
}

TEST_F(ModuleTest, CanUnloadNowAnswersByTheLiveObjects) {
  // With nothing handed out, the server may unload.
  EXPECT_EQ(server.can_unload_now(), S_OK);
  const CLSID clsid = ClassId(kClasses[2].clsid);
  auto factory = [&] {
    IClassFactory* made = nullptr;
    EXPECT_EQ(server.get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&made)), S_OK);
    return made;
  };

  IClassFactory* held = factory();
  EXPECT_EQ(server.can_unload_now(), S_FALSE);  // the host holds a class factory
  IDispatch* object = nullptr;
  ASSERT_EQ(held->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  // Once the factory is released, the created object alone keeps the server loaded.
  held->Release();
  EXPECT_EQ(server.can_unload_now(), S_FALSE);  // a live object
  object->Release();
  EXPECT_EQ(server.can_unload_now(), S_OK);

  held = factory();
  // LockServer(TRUE) keeps the server loaded after its factory is released, and a fresh factory's
  // LockServer(FALSE) undoes it.
  ASSERT_EQ(held->LockServer(TRUE), S_OK);
  held->Release();
  EXPECT_EQ(server.can_unload_now(), S_FALSE);  // locked
  held = factory();
  ASSERT_EQ(held->LockServer(FALSE), S_OK);
  held->Release();
  // A balanced lock and unlock leave the server free to unload again.
  EXPECT_EQ(server.can_unload_now(), S_OK);
}

}  // namespace

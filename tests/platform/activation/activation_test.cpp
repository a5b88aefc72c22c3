// Resources of a module and activation contexts made from its manifests:
// this program registers a table of its own; the assemblies its manifests
// depend on are kept by the test modules (modules/).

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "platform/actctx.h"
#include "platform/libloaderapi.h"
#include "platform/objbase.h"
#include "platform/resources.h"
#include "support/platform_home.h"

namespace {

// The program's manifests depend on the assemblies that the modules of
// ZENDRA_ASSEMBLY_DIR keep (modules/); the program carries a "Gadgets"
// assembly of its own too, which no dependency may take.
constexpr char kMain[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<dependency><dependentAssembly>"
    "<assemblyIdentity type=\"win32\" name=\"Widgets\" version=\"1.0.0.0\"/>"
    "</dependentAssembly></dependency></assembly>";
// Depends on one assembly, by name and version.
#define DEPENDENT_MANIFEST(NAME, VERSION)                                                                          \
  "<assembly manifestVersion=\"1.0\"><dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"" NAME \
  "\" version=\"" VERSION "\"/></dependentAssembly></dependency></assembly>"
constexpr char kOtherVersion[] = DEPENDENT_MANIFEST("Widgets", "2.0.0.0");
constexpr char kOnlyUnderAnotherId[] = DEPENDENT_MANIFEST("Gadgets", "1.0.0.0");
constexpr char kNoModule[] = DEPENDENT_MANIFEST("Sprockets", "1.0.0.0");
constexpr char kNotAFileName[] = DEPENDENT_MANIFEST("./Widgets", "1.0.0.0");
constexpr char kLoaderToken[] = DEPENDENT_MANIFEST("Widgets$PLATFORM", "1.0.0.0");
constexpr char kOwnGadgets[] =
    "<assembly manifestVersion=\"1.0\">"
    "<assemblyIdentity type=\"win32\" name=\"Gadgets\" version=\"1.0.0.0\"/>"
    "<file name=\"program\"><comClass progid=\"Test.Gadget\" clsid=\"{1D0E0F10-1112-1314-1516-171819202122}\"/>"
    "</file></assembly>";
constexpr char kBroken[] = "<assembly><file name=\"x\"></assembly>";
constexpr char16_t kData[] = u"named data";

const ZPLATFORM_RESOURCE kTable[] = {
    {RT_MANIFEST, MAKEINTRESOURCEW(1), kMain, sizeof(kMain) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(2), kOwnGadgets, sizeof(kOwnGadgets) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(3), kOtherVersion, sizeof(kOtherVersion) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(4), kBroken, sizeof(kBroken) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(5), kOnlyUnderAnotherId, sizeof(kOnlyUnderAnotherId) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(6), kNoModule, sizeof(kNoModule) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(8), kNotAFileName, sizeof(kNotAFileName) - 1},
    {RT_MANIFEST, MAKEINTRESOURCEW(10), kLoaderToken, sizeof(kLoaderToken) - 1},
    {u"Custom", u"Named", kData, sizeof(kData)},
};

const char marker = 0;

class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ZPlatformRegisterResources(&marker, kTable, std::size(kTable))); }
  void TearDown() override { ZPlatformUnregisterResources(&marker); }

  HMODULE Program() {
    HMODULE module = nullptr;
    EXPECT_TRUE(
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&marker), &module));
    return module;
  }

  HANDLE Create(WORD id, const char16_t* directory = u"" ZENDRA_ASSEMBLY_DIR) {
    ACTCTXW context{};
    context.cbSize = sizeof(context);
    context.dwFlags =
        ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID;
    context.lpResourceName = MAKEINTRESOURCEW(id);
    context.hModule = Program();
    context.lpAssemblyDirectory = directory;
    return CreateActCtxW(&context);
  }

  ztest::TemporaryPlatformHome home;
};

constexpr char kWidgetsModule[] = ZENDRA_ASSEMBLY_DIR "/Widgets.so";

bool WidgetKnown() {
  CLSID clsid{};
  return SUCCEEDED(CLSIDFromProgID(u"test.widget", &clsid));
}

TEST_F(ActivationTest, ResourcesByTypeAndName) {
  HMODULE program = Program();
  for (HMODULE module : {program, static_cast<HMODULE>(nullptr)}) {
    HRSRC found = FindResourceW(module, u"named", u"CUSTOM");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(module, found), sizeof(kData));
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, found)), kData, sizeof(kData)), 0);
  }
  EXPECT_NE(FindResourceW(program, u"#2", RT_MANIFEST), nullptr);
  EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(2), u"#24"), nullptr);

  struct Missing {
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  for (const Missing& missing : {Missing{MAKEINTRESOURCEW(9), RT_MANIFEST, ERROR_RESOURCE_NAME_NOT_FOUND},
                                 Missing{u"Named", RT_VERSION, ERROR_RESOURCE_TYPE_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(program, missing.name, missing.type), nullptr);
    EXPECT_EQ(GetLastError(), missing.error);
  }
  // A module without a table: the platform layer itself.
  HMODULE platform = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&FindResourceW), &platform));
  EXPECT_EQ(FindResourceW(platform, u"Named", u"Custom"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(ActivationTest, ContextListsTheClassesOfItsDependencies) {
  HANDLE context = Create(1);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_FALSE(WidgetKnown());
  // The module that keeps the assembly was loaded only to read it.
  EXPECT_EQ(::dlopen(kWidgetsModule, RTLD_NOW | RTLD_NOLOAD), nullptr);

  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  ReleaseActCtx(context);  // the activation holds its own reference
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"test.widget", &clsid), S_OK);
  LPOLESTR prog_id = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(clsid, &prog_id), S_OK);
  EXPECT_EQ(std::u16string(prog_id), u"Test.Widget");
  CoTaskMemFree(prog_id);

  CLSID gadget{};
  EXPECT_EQ(CLSIDFromProgID(u"Test.Gadget", &gadget), CO_E_CLASSSTRING);

  // The class's server is the file in the assembly's directory, which
  // exports no DllGetClassObject.
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_ERRORINDLL);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);

  // Other threads do not see this thread's activation.
  bool seen_elsewhere = true;
  std::thread([&] { seen_elsewhere = WidgetKnown(); }).join();
  EXPECT_FALSE(seen_elsewhere);

  ASSERT_TRUE(DeactivateActCtx(0, cookie));
  EXPECT_FALSE(WidgetKnown());
}

TEST_F(ActivationTest, ContextsThatCannotBeMade) {
  struct Case {
    WORD id;
    DWORD error;
  };
  // A dependency is only the manifest resource 1, of that identity, of the
  // module named after it: another version (3), the assembly under another
  // id beside another identity under 1, and the program's own copy (5), no
  // module of that name (6), a name that is no file name (8) or that the
  // loader would expand (10).
  for (const Case& c : {Case{3, ERROR_SXS_CANT_GEN_ACTCTX}, Case{5, ERROR_SXS_CANT_GEN_ACTCTX},
                        Case{6, ERROR_SXS_CANT_GEN_ACTCTX}, Case{8, ERROR_SXS_CANT_GEN_ACTCTX},
                        Case{10, ERROR_SXS_CANT_GEN_ACTCTX}, Case{4, ERROR_SXS_MANIFEST_PARSE_ERROR},
                        Case{7, ERROR_RESOURCE_NAME_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_EQ(Create(c.id), INVALID_HANDLE_VALUE) << c.id;
    EXPECT_EQ(GetLastError(), c.error) << c.id;
  }
  // An empty assembly directory, even for a manifest without dependencies.
  SetLastError(0);
  EXPECT_EQ(Create(2, u""), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_CANT_GEN_ACTCTX));
  ACTCTXW source{};
  source.cbSize = sizeof(source);
  source.lpSource = u"/opt/widgets/widgets.manifest";
  EXPECT_EQ(CreateActCtxW(&source), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  source.cbSize = 4;
  EXPECT_EQ(CreateActCtxW(&source), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A dependency's file that is no regular file is refused without being
// opened. Opening a FIFO would wait for a writer for ever, with the loader's
// lock held; should that happen, the test says so and writes to the FIFO
// itself so the call ends.
TEST_F(ActivationTest, ADependencyThatIsNoRegularFileIsRefusedAtOnce) {
  const std::filesystem::path directory = home.path() / "assemblies";
  const std::filesystem::path module = directory / "Widgets.so";
  const std::filesystem::path elsewhere = home.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  using Path = const std::filesystem::path&;
  const struct {
    const char* kind;
    void (*make)(Path module, Path elsewhere);
  } cases[] = {
      {"FIFO", [](Path module, Path) { ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0); }},
      {"directory", [](Path module, Path) { std::filesystem::create_directory(module); }},
      {"link to a directory",
       [](Path module, Path elsewhere) { std::filesystem::create_directory_symlink(elsewhere, module); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    c.make(module, elsewhere);
    const std::u16string path = directory.u16string();
    auto call = std::async(std::launch::async, [&] {
      HANDLE context = Create(1, path.c_str());
      return std::make_pair(context, GetLastError());
    });
    // Refused, the call takes no time; the bound is for a loaded machine.
    if (call.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << c.kind << ": CreateActCtxW is still waiting";
      const int writer = ::open(module.c_str(), O_RDWR | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    const auto [context, error] = call.get();
    EXPECT_EQ(context, INVALID_HANDLE_VALUE) << c.kind;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SXS_CANT_GEN_ACTCTX)) << c.kind;
  }
}

// A link to the module is followed, as the loader follows it.
TEST_F(ActivationTest, ADependencyLinkedToItsModuleIsFollowed) {
  const std::filesystem::path directory = home.path() / "assemblies";
  std::filesystem::create_directories(directory);
  std::filesystem::create_symlink(kWidgetsModule, directory / "Widgets.so");
  HANDLE context = Create(1, directory.u16string().c_str());
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ReleaseActCtx(context);
}

// The usual case: a module's manifest depends on the assembly it keeps
// itself, found in its own directory while it is loaded.
TEST_F(ActivationTest, ModuleDependingOnItsOwnAssembly) {
  void* widgets = ::dlopen(kWidgetsModule, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(widgets, nullptr) << ::dlerror();
  ACTCTXW request{};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  request.lpResourceName = MAKEINTRESOURCEW(2);
  request.hModule = widgets;
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  EXPECT_TRUE(WidgetKnown());
  EXPECT_TRUE(DeactivateActCtx(0, cookie));
  ReleaseActCtx(context);
  ::dlclose(widgets);
}

TEST_F(ActivationTest, StackOfActivations) {
  HANDLE context = Create(1);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  HANDLE current = reinterpret_cast<HANDLE>(1);
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, nullptr);

  ULONG_PTR outer = 0;
  ULONG_PTR empty = 0;
  ULONG_PTR inner = 0;
  ASSERT_TRUE(ActivateActCtx(context, &outer));
  ASSERT_TRUE(ActivateActCtx(nullptr, &empty));  // the empty context hides the one below
  EXPECT_FALSE(WidgetKnown());
  ASSERT_TRUE(ActivateActCtx(context, &inner));
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, context);
  ReleaseActCtx(current);

  // Only the top may go, unless forced; an unknown cookie never.
  EXPECT_FALSE(DeactivateActCtx(0, outer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  EXPECT_FALSE(DeactivateActCtx(0, 12345678));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
  ASSERT_TRUE(DeactivateActCtx(0, inner));
  EXPECT_FALSE(WidgetKnown());
  ASSERT_TRUE(DeactivateActCtx(0, empty));
  EXPECT_TRUE(WidgetKnown());
  ASSERT_TRUE(ActivateActCtx(context, &inner));
  ASSERT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, outer));
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, nullptr);
  EXPECT_FALSE(DeactivateActCtx(0, inner));  // went with the forced one

  EXPECT_FALSE(ActivateActCtx(INVALID_HANDLE_VALUE, &outer));
  EXPECT_FALSE(ActivateActCtx(context, nullptr));
  ReleaseActCtx(context);
}

// Activations left on a thread that ends are given back with it.
TEST_F(ActivationTest, ThreadEndingWithAnActivation) {
  HANDLE context = Create(1);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  std::thread([&] {
    ULONG_PTR cookie = 0;
    EXPECT_TRUE(ActivateActCtx(context, &cookie));
  }).join();
  ReleaseActCtx(context);  // the last reference: LeakSanitizer checks nothing is left
}

}  // namespace

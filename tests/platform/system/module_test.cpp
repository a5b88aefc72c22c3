/*
 * Checks module lookup in the platform layer against the dynamic loader. It covers the handle
 * found from an address inside a module, that module's file name compared with /proc/self/exe, and
 * truncation of file names. It also shows how a reference taken from an address keeps a module
 * loaded. FileName and Program give the two paths that are compared.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "platform/libloaderapi.h"
#include "platform/win_error.h"
#include "platform/winreg.h"

namespace {

std::string FileName(HMODULE module) {
  char16_t buffer[4096];
  // The returned length is used as it is, and each UTF-16 unit is narrowed to one char.
  const DWORD length = GetModuleFileNameW(module, buffer, 4096);
  return std::string(buffer, buffer + length);  // the test paths are ASCII
}

std::string Program() {
  char buffer[4096];
  // readlink writes no NUL, so the length bounds the string; a failure gives an empty string.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Its address lies in the test program, not in the platform library.
void MarkInProgram() {}

TEST(Module, HandleAndFileNameFromAnAddress) {
  HMODULE platform = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RegCloseKey),
                                 &platform));
  const std::string path = FileName(platform);
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("libzplatform.so"), std::string::npos) << path;
  // Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the lookup took a reference, which is
  // released here.
  EXPECT_TRUE(FreeLibrary(platform));

  HMODULE program = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&MarkInProgram), &program));
  EXPECT_EQ(FileName(program), Program());
  // A null module stands for the program itself.
  EXPECT_EQ(FileName(nullptr), Program());

  // Starting at 1 shows that a failed lookup writes nullptr.
  HMODULE none = reinterpret_cast<HMODULE>(1);
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // Pinning and leaving the count unchanged cannot be asked together, so the call is refused as a
  // bad parameter.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  nullptr, &none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Module, FileNameTruncatesToTheBuffer) {
  const std::string program = Program();
  ASSERT_GT(program.size(), 4u);
  char16_t buffer[5];
  SetLastError(0);
  // With five units, four characters and the NUL are written, the full size 5 is returned and
  // ERROR_INSUFFICIENT_BUFFER is set.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(buffer), std::u16string(program.begin(), program.begin() + 4));
}

// A reference taken from an address keeps the module loaded after the
// loader's own handle is closed.
TEST(Module, ReferenceFromAnAddressKeepsTheModuleLoaded) {
  const char* path = ZENDRA_COMPONENT_PATH;
  const auto loaded = [&] {
    // RTLD_NOLOAD only asks whether the module is loaded; the dlclose balances the reference that
    // answer took.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
  };
  void* probe = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << ::dlerror();
  ::dlclose(probe);
  // If one load and unload leaves the module resident, the test could not show it unloading.
  if (loaded()) GTEST_SKIP() << "the component cannot be unloaded here";

  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  link_map* map = nullptr;
  ASSERT_EQ(::dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
  HMODULE module = nullptr;
  // l_ld is the module's dynamic section, an address inside the module.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(map->l_ld),
                                 &module));
  EXPECT_EQ(FileName(module), FileName(static_cast<HMODULE>(handle)));
  ::dlclose(handle);
  // With the loader's own handle closed, only the reference from GetModuleHandleExW keeps the
  // module loaded, and FreeLibrary drops it.
  EXPECT_TRUE(loaded());
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(loaded());
}

}  // namespace

// The unload check with the telemetry on: it never makes the telemetry's
// client, and a collector that never answers holds each call at most a second.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "component/module/guids.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "platform/winreg.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"

namespace {

constexpr char kLogsPath[] = "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Logs/events";

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

class Unloading : public ::testing::Test {
 protected:
  Unloading() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string url = zn1cutils::utf8_to_utf16(collector_.url() + "/rozozir-pipe") + u'\0';
    EXPECT_EQ(RegSetValueExW(key, u"CollectorUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.data()),
                             static_cast<DWORD>(url.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    library_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library_, nullptr) << ::dlerror();
    can_unload_now = reinterpret_cast<HRESULT (*)()>(::dlsym(library_, "DllCanUnloadNow"));
    get_class_object =
        reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(::dlsym(library_, "DllGetClassObject"));
  }
  ~Unloading() override { never_.Open(); }

  // Each call within the bound and the ten in about ten seconds: waiting for
  // a held reply would take the receive time-out (30 s), and the rest is room
  // for a loaded machine to wake the caller late. The thread count stays flat
  // from the second call on; it is taken once the collector holds the
  // requests it is to hold (each connection has a thread of the test
  // service), as the sender may connect only after the first call gave up.
  void ExpectTenBoundedCalls(std::size_t held_requests) {
    std::size_t threads = 0;
    std::chrono::steady_clock::duration all{};
    for (int i = 0; i < 10; ++i) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(can_unload_now(), S_OK) << i;
      const auto took = std::chrono::steady_clock::now() - start;
      all += took;
      EXPECT_LT(took, std::chrono::seconds(3)) << i;
      if (i == 0) {
        ASSERT_TRUE(collector_.WaitForRequests(held_requests));
        threads = ThreadCount();
      }
    }
    EXPECT_LT(all, std::chrono::seconds(13));
    EXPECT_EQ(ThreadCount(), threads);
  }

  ztest::TemporaryPlatformHome home_;
  test_support::Gate never_;
  test_support::TestService collector_;
  void* library_ = nullptr;  // never closed: the telemetry's threads keep running its code
  HRESULT (*can_unload_now)() = nullptr;
  HRESULT (*get_class_object)(REFCLSID, REFIID, LPVOID*) = nullptr;
};

// The component reads its telemetry settings and makes its client once per
// process: each test runs in a fresh process, where the client is still unmade
// and the collector it names is the test's own.
TEST_F(Unloading, NeverMakesTheTelemetrysClient) {
  if (ztest::RanInFreshProcess()) return;
  const std::size_t threads = ThreadCount();
  ExpectTenBoundedCalls(0);
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(collector_.request_count(), 0u);
}

TEST_F(Unloading, ACollectorThatNeverAnswersHoldsEachCallAtMostASecond) {
  if (ztest::RanInFreshProcess()) return;
  collector_.Script("POST", kLogsPath, test_support::Reply::With(200).Until(never_));
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(u"{" ZENDRA_CLSID_ROOT_TEXT "}", &clsid), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IDispatch* raw = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&raw)), S_OK);
  factory->Release();
  {
    ztest::LateBoundObject root(raw);
    raw->Release();
    EXPECT_FALSE(root.Put(u"ProxyMode", u"nonsense").ok());  // an error event for the collector
  }
  ExpectTenBoundedCalls(1);
  EXPECT_EQ(collector_.request_count(), 1u);
}

}  // namespace

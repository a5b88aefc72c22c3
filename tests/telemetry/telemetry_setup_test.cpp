// The process's telemetry as the registry sets it up: off without a collector,
// batches to the named collector with the machine id, unloading bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winreg.h"
#include "telemetry/metrics/error_event.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/support/fresh_process.h"
#include "tests/support/platform_home.h"
#include "tests/support/test_service.h"

namespace {

constexpr char kGuid[] = "a1b2c3d4-0000-4000-8000-00000000abcd";
constexpr char kKey[] = "ZENDRA MACHINES";
// openssl dgst -sha256 -hmac 'ZENDRA MACHINES' over kGuid.
constexpr char kMachineId[] = "db490429353e300bf36ccbeeb3b3c8945e5d63ed9f68e6c0a7027fbcfa3a04ad";
constexpr char kStatisticsPath[] = "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Statistics/events";
constexpr char kLogsPath[] = "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Logs/events";

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

void SetText(HKEY root, const char16_t* path, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  const std::u16string stored = text + u'\0';
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                           static_cast<DWORD>(stored.size() * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void NameCollector(const std::string& url) {
  SetText(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", u"CollectorUrl", Wide(url));
}

TEST(TelemetrySetup, OnlyHttpsOrLoopbackHttpNamesACollector) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://collector.example/rozozir-pipe", "https://collector.example/rozozir-pipe"},
      {"https://collector.example/rozozir-pipe/", "https://collector.example/rozozir-pipe"},
      {"http://127.0.0.1:8080/rozozir-pipe", "http://127.0.0.1:8080/rozozir-pipe"},
      {"http://localhost/rozozir-pipe", "http://localhost/rozozir-pipe"},
      {"http://collector.example/rozozir-pipe", ""},  // plain text over the network
      {"ftp://collector.example/rozozir-pipe", ""},
      {"https://user:secret@collector.example/rozozir-pipe", ""},
      {"https://collector.example/rozozir-pipe?x=1", ""},
      {"https://collector.example/rozozir-pipe#top", ""},
      {"collector.example/rozozir-pipe", ""},
      {"", ""},
  };
  for (const auto& [setting, accepted] : cases)
    EXPECT_EQ(core::metrics::AcceptedCollectorUrl(setting), accepted) << setting;
}

TEST(TelemetrySetup, MachineIdIsTheHmacOfTheMachineGuidUnderTheKey) {
  EXPECT_EQ(core::metrics::ComputeMachineId(kGuid, kKey), kMachineId);
  EXPECT_EQ(core::metrics::ComputeMachineId(kGuid, ""), "");
  EXPECT_EQ(core::metrics::ComputeMachineId("", kKey), "");
}

// The process reads its telemetry settings and makes its client once, at the
// first use, from the registry of the moment: each test of that set-up runs in
// a fresh process, where both are still unmade and its own registry is read.
TEST(TelemetrySetup, WithoutACollectorNothingStartsAndEverythingIsDropped) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  SetText(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", u"MachineIdKey", Wide(kKey));
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());  // makes no client
  const std::size_t threads = ThreadCount();

  rozozir::Client& client = core::metrics::GetRozozirClient();
  core::metrics::SendStatisticEvent(client, rozozir::Event("ZendraAPI", "GetVersion", "", ""));
  core::metrics::SendLogEvent(client, core::metrics::ErrorEvent("Box", "Name", "0x80004005").event());
  core::metrics::FlushAll(client);
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_TRUE(core::metrics::GetTelemetrySettings().collectorUrl.empty());
}

TEST(TelemetrySetup, AnUnacceptedCollectorLeavesTheTelemetryOff) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  NameCollector("http://collector.example/rozozir-pipe");
  const std::size_t threads = ThreadCount();
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), rozozir::Event("ZendraAPI", "A", "", ""));
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());
  EXPECT_EQ(ThreadCount(), threads);
}

TEST(TelemetrySetup, ANamedCollectorGetsEachTopicsBatchWithTheMachineId) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  test_support::TestService collector;
  collector.Script("POST", kStatisticsPath, test_support::Reply::With(200));
  collector.Script("POST", kLogsPath, test_support::Reply::With(200));
  NameCollector(collector.url() + "/rozozir-pipe/");
  SetText(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", u"MachineIdKey", Wide(kKey));
  SetText(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", u"MachineGuid", Wide(kGuid));
  const std::size_t threads = ThreadCount();

  rozozir::Client& client = core::metrics::GetRozozirClient();
  EXPECT_EQ(ThreadCount(), threads + 4);  // one worker per topic
  core::metrics::SendStatisticEvent(client, rozozir::Event("ZendraAPI", "GetVersion", "", ""));
  core::metrics::SendLogEvent(client, core::metrics::ErrorEvent("Box", "Name", "0x80004005").event());
  core::metrics::FlushAll(client);
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());  // nothing left to wait for

  ASSERT_EQ(collector.request_count(), 2u);  // the two silent topics post nothing
  for (const auto& request : collector.requests()) {
    EXPECT_NE(request.body.find(std::string("\"MachineId\"")), std::string::npos) << request.body;
    EXPECT_NE(request.body.find(kMachineId), std::string::npos) << request.body;
    EXPECT_EQ(request.HeaderCount("Authorization"), 0u);
  }
  for (const auto& request : collector.requests())
    EXPECT_NE(request.body.find(request.target == kLogsPath ? "\"ErrMessage\"" : "\"GetVersion\""), std::string::npos);
}

TEST(TelemetrySetup, ACollectorThatNeverAnswersHoldsUnloadingAtMostASecond) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  test_support::TestService collector;
  test_support::Gate never;
  collector.Script("POST", kStatisticsPath, test_support::Reply::With(200).Until(never));
  NameCollector(collector.url() + "/rozozir-pipe");

  rozozir::Client& client = core::metrics::GetRozozirClient();
  core::metrics::SendStatisticEvent(client, rozozir::Event("ZendraAPI", "GetVersion", "", ""));
  std::size_t threads = 0;
  std::chrono::steady_clock::duration held{};
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(core::metrics::FlushBeforeUnload());
    const auto took = std::chrono::steady_clock::now() - start;
    held += took;
    // Waiting for the reply would take the receive time-out (30 s); the rest
    // is room for a loaded machine to wake the caller late. The ten together
    // still come to about ten seconds.
    EXPECT_LT(took, std::chrono::seconds(3)) << i;
    if (i == 0) {
      // Counted once the collector holds the request (its connection has a
      // thread of the test service): the sender may connect only after the
      // first call gave up.
      ASSERT_TRUE(collector.WaitForRequests(1));
      threads = ThreadCount();
    }
    core::metrics::SendStatisticEvent(client, rozozir::Event("ZendraAPI", "GetVersion", "", ""));
  }
  EXPECT_LT(held, std::chrono::seconds(13));
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(collector.request_count(), 1u);
  never.Open();
}

TEST(TelemetrySetup, AClosedCollectorPortCostsTheSenderNothing) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  test_support::RefusedPort closed;
  NameCollector(closed.url() + "/rozozir-pipe");
  rozozir::Client& client = core::metrics::GetRozozirClient();
  // A sender that waited on the connection, were it only a pause before a
  // second try, would pay for it a hundred times.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i)
    core::metrics::SendStatisticEvent(client, rozozir::Event("ZendraAPI", "GetVersion", "", std::to_string(i)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The refused connection fails fast: waiting it out would take the connect
  // time-out (60 s).
  const auto flushed = std::chrono::steady_clock::now();
  core::metrics::FlushAll(client);
  EXPECT_LT(std::chrono::steady_clock::now() - flushed, std::chrono::seconds(5));
}

}  // namespace

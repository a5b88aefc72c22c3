// A session's usage and error events as they reach a collector named in the
// registry, the loopback test service standing in for both the service and
// the collector.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "platform/winreg.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using test_support::Reply;
using test_support::TestService;

constexpr char kStatisticsPath[] = "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Statistics/events";
constexpr char kLogsPath[] = "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Logs/events";

// A collector that takes every batch, named in a fresh platform home.
class Collector {
 public:
  Collector() {
    service.Script("POST", kStatisticsPath, Reply::With(200));
    service.Script("POST", kLogsPath, Reply::With(200));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string stored = zn1cutils::utf8_to_utf16(service.url() + "/rozozir-pipe") + u'\0';
    EXPECT_EQ(RegSetValueExW(key, u"CollectorUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                             static_cast<DWORD>(stored.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Every event posted to the topic's path so far.
  std::vector<nlohmann::json> Events(const std::string& path) const {
    std::vector<nlohmann::json> events;
    for (const auto& request : service.requests())
      if (request.target == path)
        for (auto& event : nlohmann::json::parse(request.body)) events.push_back(event);
    return events;
  }

  std::vector<nlohmann::json> Named(const std::string& path, const std::string& action) const {
    std::vector<nlohmann::json> found;
    for (auto& event : Events(path))
      if (event["path"]["action"] == action) found.push_back(event);
    return found;
  }

  std::string AllBodies() const {
    std::string all;
    for (const auto& request : service.requests()) all += request.body;
    return all;
  }

  ztest::TemporaryPlatformHome home;
  TestService service;
};

TEST(TelemetrySession, ALoginAndACountedGetterReachTheCollectorOnce) {
  Collector collector;
  TestService service;
  views_test::ScriptLoginSession(service);
  ztest::LateBoundObject box = views_test::OpenBoxByLogin(service);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(box.Get(u"Id").ok());
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());

  const auto logins = collector.Named(kStatisticsPath, "CreateConnectionByLogin");
  ASSERT_EQ(logins.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(logins[0]["path"]["category"], "ZendraAPI");
  EXPECT_EQ(logins[0]["variables"]["ComponentType"]["value"], "AddIn");
  EXPECT_EQ(logins[0]["variables"]["ComponentBitSet"]["value"], "x86");
  EXPECT_EQ(logins[0]["variables"]["MachineId"]["value"], "");  // no key named

  const auto ids = collector.Named(kStatisticsPath, "Id");
  ASSERT_EQ(ids.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(ids[0]["variables"]["Count"]["value"], 5);
  EXPECT_EQ(ids[0]["traceId"], logins[0]["traceId"]);

  const std::string all = collector.AllBodies();
  for (const char* secret : {"пароль", "token-1"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST(TelemetrySession, ARefusedLoginSendsNoConnectionEventAndAFixedErrorText) {
  Collector collector;
  TestService service;
  views_test::ScriptLoginSession(service);
  service.Script("POST", "/V3/Authenticate", Reply::With(401, "ИНН 7700000000: bad password"));
  auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
  ztest::LateBoundObject root(itf.p);
  ASSERT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
  ASSERT_TRUE(root.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
  EXPECT_FALSE(root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"}).ok());
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());

  EXPECT_TRUE(collector.Named(kStatisticsPath, "CreateConnectionByLogin").empty());
  const auto errors = collector.Named(kLogsPath, "CreateConnectionByLogin");
  ASSERT_EQ(errors.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(errors[0]["variables"]["ErrMessage"]["value"], "0x800405E8 ##100[Ошибка сервера Зендра]code:401");
  const std::string all = collector.AllBodies();
  for (const char* secret : {"пароль", "7700000000"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

}  // namespace

// A session's usage and error events as they reach a collector named in the
// registry, the loopback test service standing in for both the service and
// the collector.

#include <gtest/gtest.h>

#include <string>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/named_collector.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using test_support::Reply;
using test_support::TestService;

// The collector is read from the registry once, when the process's metrics
// client is made: each test needs that client still unmade.

TEST(TelemetrySession, ALoginAndACountedGetterReachTheCollectorOnce) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  test_support::NamedCollector collector;
  TestService service;
  views_test::ScriptLoginSession(service);
  ztest::LateBoundObject box = views_test::OpenBoxByLogin(service);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(box.Get(u"Id").ok());
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());

  const auto logins = collector.Named("ZN_Statistics", "ZendraAPI", "CreateConnectionByLogin");
  ASSERT_EQ(logins.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(logins[0]["path"]["category"], "ZendraAPI");
  EXPECT_EQ(logins[0]["variables"]["ComponentType"]["value"], "AddIn");
  EXPECT_EQ(logins[0]["variables"]["ComponentBitSet"]["value"], "x86");
  EXPECT_EQ(logins[0]["variables"]["MachineId"]["value"], "");  // no key named

  const auto ids = collector.Named("ZN_Statistics", "Box", "Id");
  ASSERT_EQ(ids.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(ids[0]["variables"]["Count"]["value"], 5);
  EXPECT_EQ(ids[0]["traceId"], logins[0]["traceId"]);

  const std::string all = collector.AllBodies();
  for (const char* secret : {"пароль", "token-1"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST(TelemetrySession, ARefusedLoginSendsNoConnectionEventAndAFixedErrorText) {
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  test_support::NamedCollector collector;
  TestService service;
  views_test::ScriptLoginSession(service);
  service.Script("POST", "/V3/Authenticate", Reply::With(401, "ИНН 7700000000: bad password"));
  auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
  ztest::LateBoundObject root(itf.p);
  ASSERT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
  ASSERT_TRUE(root.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
  EXPECT_FALSE(root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"}).ok());
  EXPECT_TRUE(core::metrics::FlushBeforeUnload());

  EXPECT_TRUE(collector.Named("ZN_Statistics", "ZendraAPI", "CreateConnectionByLogin").empty());
  const auto errors = collector.Named("ZN_Logs", "ZendraApiInvoiceApi", "CreateConnectionByLogin");
  ASSERT_EQ(errors.size(), 1u) << collector.AllBodies();
  EXPECT_EQ(errors[0]["variables"]["ErrMessage"]["value"], "0x800405E8 ##100[Ошибка сервера Зендра]code:401");
  const std::string all = collector.AllBodies();
  // The INN with the text around it: its digits alone could be part of a time
  // or a counter.
  for (const char* secret : {"пароль", "ИНН 7700000000", "7700000000: bad password"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

}  // namespace

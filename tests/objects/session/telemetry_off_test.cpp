// A host's session while no collector is named: the telemetry makes no
// chain, starts no thread and sends nothing, whatever the session does.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objects/root/zendra_api_invoice_api.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/named_collector.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(TelemetryOff, ASessionWithoutACollectorMakesNoChainAndStartsNoThread) {
  // The process's metrics client must be made here, by this session, and no
  // topic of it recorded before; an earlier test's threads must not come and
  // go while the threads are counted.
  if (ztest::RanInFreshProcess()) return;
  ztest::TemporaryPlatformHome home;
  // A machine-id key alone does not turn the telemetry on.
  test_support::SetTelemetrySetting(u"MachineIdKey", "ZENDRA MACHINES");
  std::size_t threads = 0;
  {
    test_support::TestService service;
    views_test::ScriptLoginSession(service);
    threads = ThreadCount();
    {
      const ztest::LateBoundObject box = views_test::OpenBoxByLogin(service);
      for (int i = 0; i < 5; ++i) ASSERT_TRUE(box.Get(u"Id").ok());
      ASSERT_TRUE(box.Get(u"Name").ok());
      auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
      EXPECT_FALSE(ztest::LateBoundObject(itf.p).Put(u"ProxyMode", u"nonsense").ok());
      EXPECT_TRUE(core::metrics::FlushBeforeUnload());
    }
    for (const auto& request : service.requests())
      EXPECT_EQ(request.target.find("rozozir-pipe"), std::string::npos) << request.target;
  }
  // The service's connection threads are gone with it.
  EXPECT_EQ(ThreadCount(), threads);

  // Every topic is still free: no chain was ever attached.
  rozozir::Client& client = core::metrics::GetRozozirClient();
  static std::vector<rozozir::Event> events;  // the client outlives the test
  for (const char* topic : {"ZN_Statistics", "ZN_Behavior", "ZN_Logs", "ZN_Health"})
    EXPECT_TRUE(client.attach_sink(core::metrics::MakeTopic(topic), std::make_unique<metrics_test::RecordingSink>(&events)))
        << topic;
}

}  // namespace

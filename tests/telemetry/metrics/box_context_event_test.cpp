// Box-context events built from a real sign-in's record and a box made from
// the service's organization message, sent through the façade to a recording
// chain on the test's own client.

#include "telemetry/metrics/box_context_event.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/authorized_context.h"
#include "core/api/unauthorized_context.h"
#include "core/domain/box/box.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/organizations/organizations.pb.h"

namespace {

using metrics_test::RecordingSink;
using test_support::Reply;
using test_support::TestService;

// The shape of the box context's record: the connection's record and its box.
struct BoxInfo : core::zendra::api::info::AuthorizedContextInfo {
  // Copies the connection's record into the base and moves the box pointer in, so the event reads
  // the client id, session and box through this one object.
  BoxInfo(const AuthorizedContextInfo& info, std::shared_ptr<core::zendra::box::Box> box)
      : AuthorizedContextInfo(info), Box(std::move(box)) {}
  // Shared with the test, which reads the expected box id back through it.
  std::shared_ptr<core::zendra::box::Box> Box;
};

// The record comes from a real sign-in against the scripted service, so the client id and session
// id are the ones the context itself fills in.
TEST(BoxContextEvent, FourVariablesInOrderWithJsonBooleans) {
  TestService service;
  // One scripted reply, for the one sign-in below.
  service.Script("POST", "/V3/Authenticate", {Reply::With(200, "token-1")});
  core::zendra::api::UnauthorizedContext root;
  root.SetServerUrl(service.url());
  root.SetApiClientId("client-1");
  const auto connection = root.AuthenticateByLogin("user", "password-1");

  // Pilot and test are set to opposite values, so swapping the two flags in the event would fail
  // the asserts.
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
  organization.set_ispilot(true);
  organization.set_istest(false);
  Zendra::Api::Proto::Box box;
  box.set_boxid("11111111-2222-3333-4444-555555555555");
  const BoxInfo info(connection->GetInfo(), core::zendra::box::MakeBox(organization, box));

  // The sink pushes every event it receives into `recorded`, which outlives the client's use of it
  // in this test.
  std::vector<rozozir::Event> recorded;
  rozozir::Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  client.attach_sink(core::metrics::MakeTopic("ZN_Statistics"), std::make_unique<RecordingSink>(&recorded));
  {
    // The block ends the event object before the flush, so what gets recorded cannot rely on it
    // still living.
    const core::metrics::BoxContextEvent event("Box", "Id", info);
    core::metrics::SendStatisticEvent(client, event.event());
  }
  // The asserts read `recorded` only after this flush.
  client.flush();

  ASSERT_EQ(recorded.size(), 1u);
  const rozozir::Event& event = recorded[0];
  EXPECT_EQ(event.category, "Box");
  EXPECT_EQ(event.action, "Id");
  // The trace is the session id's text, so events of one connection share a trace.
  EXPECT_EQ(event.traceId, connection->GetInfo().SessionId.to_string(false));
  // Exactly four variables, in this order: the client id, the box id, then the two flags.
  ASSERT_EQ(event.variables.size(), 4u);
  EXPECT_EQ(event.variables[0].name, "ApiClientId");
  EXPECT_EQ(std::get<std::string>(event.variables[0].value), "client-1");
  EXPECT_EQ(event.variables[1].name, "BoxId");
  EXPECT_EQ(std::get<std::string>(event.variables[1].value), info.Box->GetBoxId().Text());
  EXPECT_EQ(event.variables[2].name, "IsPilot");
  // The flags must be JSON booleans: std::get throws bad_variant_access if the value were held as
  // text.
  EXPECT_EQ(std::get<nlohmann::json>(event.variables[2].value), nlohmann::json(true));
  EXPECT_EQ(event.variables[3].name, "IsTest");
  EXPECT_EQ(std::get<nlohmann::json>(event.variables[3].value), nlohmann::json(false));
}

}  // namespace

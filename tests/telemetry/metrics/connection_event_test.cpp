// Connection events built from a real sign-in's record and sent through the
// façade to a recording chain on the test's own client.

#include "telemetry/metrics/connection_event.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/api/authorized_context.h"
#include "core/api/unauthorized_context.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

using metrics_test::RecordingSink;
using test_support::Reply;
using test_support::TestService;

// Every text of an event, for looking for secrets.
std::string AllText(const rozozir::Event& event) {
  // Joins category, action, view, label, trace and each variable as name=value with "|", so a
  // single find checks every text the event carries.
  std::string text = event.category + "|" + event.action + "|" + event.view + "|" + event.label + "|" + event.traceId;
  for (const auto& variable : event.variables) {
    text += "|" + variable.name + "=";
    // Text values go in as they are and JSON values through dump(); a JSON string comes out
    // quoted, but it still contains any secret it holds.
    if (const auto* value = std::get_if<std::string>(&variable.value)) text += *value;
    if (const auto* value = std::get_if<nlohmann::json>(&variable.value)) text += value->dump();
  }
  return text;
}

// Two sign-ins show that each connection gets its own trace and that neither leaks the login,
// password or token.
TEST(ConnectionEvent, CarriesTheClientIdAndTraceButNoSecret) {
  TestService service;
  // The replies are used in order, one per sign-in, so each connection holds a different token,
  // and both tokens are searched for below.
  service.Script("POST", "/V3/Authenticate", {Reply::With(200, "token-of-first"), Reply::With(200, "token-2")});
  core::zendra::api::UnauthorizedContext root;
  root.SetServerUrl(service.url());
  root.SetApiClientId("client-1");
  const auto first = root.AuthenticateByLogin("user", "password-1");
  const auto second = root.AuthenticateByLogin("user", "password-1");

  std::vector<rozozir::Event> recorded;
  rozozir::Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  client.attach_sink(core::metrics::MakeTopic("ZN_Statistics"), std::make_unique<RecordingSink>(&recorded));
  for (const auto& connection : {first, second}) {
    const core::metrics::ConnectionEvent event("ZendraAPI", "CreateConnectionByLogin", connection->GetInfo(), "AddIn");
    core::metrics::SendStatisticEvent(client, event.event());
  }
  client.flush();

  ASSERT_EQ(recorded.size(), 2u);
  const rozozir::Event& event = recorded[0];
  EXPECT_EQ(event.category, "ZendraAPI");
  EXPECT_EQ(event.action, "CreateConnectionByLogin");
  EXPECT_EQ(event.traceId, first->GetInfo().SessionId.to_string(false));
  // Each sign-in has its own session id, so the second event's trace must differ from the first.
  EXPECT_NE(recorded[1].traceId, event.traceId);
  ASSERT_EQ(event.variables.size(), 3u);
  // Three text variables in this order; the component type is the one passed to the event.
  const std::pair<const char*, const char*> expected[] = {
      {"ApiClientId", "client-1"}, {"ComponentType", "AddIn"}, {"ComponentBitSet", "x86"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(event.variables[i].name, expected[i].first);
    EXPECT_EQ(std::get<std::string>(event.variables[i].value), expected[i].second);
  }
  for (const auto& sent : recorded) {
    const std::string text = AllText(sent);
    // The login "user" counts as a secret too; on a match, the message prints the secret and the
    // whole text.
    for (const char* secret : {"password-1", "token-of-first", "token-2", "user"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  }
}

}  // namespace

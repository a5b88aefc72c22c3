// The usage event of a box event's methods: the box's variables, then the
// event record's three texts, sent through the façade to a recording chain.

#include "telemetry/metrics/box_event_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "core/domain/document/message/old/box_event_record.h"
#include "core/domain/document/message/old/event_message.h"
#include "support/message_fixtures.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

using core::zendra::api::info::AuthorizedContextInfo;
using core::zendra::document::message::old::BoxEventRecord;
using core::zendra::document::message::old::EventMessage;

// The shape of the box context's record: the connection's record and its box.
struct BoxInfo : AuthorizedContextInfo {
  BoxInfo(const AuthorizedContextInfo& info, std::shared_ptr<core::zendra::box::Box> box)
      : AuthorizedContextInfo(info), Box(std::move(box)) {}
  std::shared_ptr<core::zendra::box::Box> Box;
};

TEST(BoxEventEvent, TheRecordsTextsFollowTheBoxsVariables) {
  AuthorizedContextInfo connection(core::zendra::api::info::UnauthorizedContextInfo(), "token-1",
                                   core::zendra::api::info::Credentials{"login", "password"});
  connection.ApiClientId = "client-1";
  const BoxInfo info(connection, core::zendra::box::MakePlaceholderBox(
                                     core::zendra::id::BoxId(std::string_view(fixtures::kRecipientBox))));
  const EventMessage message(*fixtures::LetterWithTwoDocuments());
  // A UTD (41) of doc1 answered with an attachment of type 42, seen by the
  // recipient box.
  const BoxEventRecord record(*info.Box, "doc1", "ev1", "doc1", core::utils::DateTime(), 41, 42, message, "", "");

  std::vector<rozozir::Event> recorded;
  rozozir::Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  client.attach_sink(core::metrics::MakeTopic("ZN_Statistics"),
                     std::make_unique<metrics_test::RecordingSink>(&recorded));
  {
    const core::metrics::BoxEventEvent event("BoxEvent", "GetFileContent", info, record);
    core::metrics::SendStatisticEvent(client, event.event());
  }
  client.flush();

  ASSERT_EQ(recorded.size(), 1u);
  const rozozir::Event& event = recorded[0];
  EXPECT_EQ(event.category, "BoxEvent");
  EXPECT_EQ(event.action, "GetFileContent");
  std::vector<std::string> names;
  for (const auto& variable : event.variables) names.push_back(variable.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ApiClientId", "BoxId", "IsPilot", "IsTest", "DocumentType",
                                             "DocumentDirection", "EventType"}));
  ASSERT_EQ(event.variables.size(), 7u);
  // Texts, as the box event's own properties give them.
  EXPECT_EQ(std::get<std::string>(event.variables[4].value), "UniversalTransferDocument");
  EXPECT_EQ(std::get<std::string>(event.variables[5].value), "Inbound");
  EXPECT_EQ(std::get<std::string>(event.variables[6].value), "Accept");
}

}  // namespace

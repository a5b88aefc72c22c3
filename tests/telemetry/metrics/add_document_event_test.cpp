// The usage event of a document added by its type triple: the box's
// variables, then the host's three texts exactly as they were given.

#include "telemetry/metrics/add_document_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

namespace info = core::zendra::api::info;

TEST(AddDocumentEvent, TheHostsTripleFollowsTheBoxsVariablesAsThreeTexts) {
  test_support::TestService service;  // answers nothing: building an event asks the service nothing
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  // The client needs a base URL to build the Api, so it points at the loopback service; no request
  // is expected to reach it.
  client->SetBaseUrl(service.url());
  const auto organization =
      fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-555555555555", "2BM-1111", fixtures::kSenderBox);
  const auto context = std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      std::make_shared<core::zendra::box::Box>(organization, organization.boxes(0)),
      info::BoxContextInfo::kLocalEmployee);

  std::vector<rozozir::Event> recorded;
  rozozir::Client telemetry(libsystem::Version{}, {}, "1C_ZendraCom");
  // Every event sent to the "ZN_Statistics" topic lands in `recorded`, which the checks below
  // read.
  telemetry.attach_sink(core::metrics::MakeTopic("ZN_Statistics"),
                        std::make_unique<metrics_test::RecordingSink>(&recorded));
  // The texts deliberately include a trailing space and an empty middle value, so the test can
  // confirm that nothing trims or drops them on the way to the event.
  const core::metrics::AddDocumentEvent event("PackageSendTask2", "AddDocumentFromBase64", context->GetInfo(),
                                              "УПД ", "", "utd_05_01_05");
  core::metrics::SendStatisticEvent(telemetry, event.event());
  // Flushing before the checks makes sure the one sent event has reached the recording sink.
  telemetry.flush();

  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].category, "PackageSendTask2");
  EXPECT_EQ(recorded[0].action, "AddDocumentFromBase64");
  std::vector<std::string> names;
  std::vector<std::string> texts;
  for (const auto& variable : recorded[0].variables) {
    names.push_back(variable.name);
    // A variable whose value is not a string becomes "(not text)", so the comparison fails with a
    // readable value instead of crashing.
    const auto* text = std::get_if<std::string>(&variable.value);
    texts.push_back(text ? *text : "(not text)");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ApiClientId", "BoxId", "IsPilot", "IsTest", "TypeNamedId", "Function",
                                             "Version"}));
  // This guards the slice below, since begin() + 4 is only valid when there are at least four
  // variables.
  ASSERT_EQ(texts.size(), 7u);
  // With the seven names above, indexes 4 to 6 are TypeNamedId, Function and Version, which must
  // be "УПД ", "" and "utd_05_01_05". The four box values are not checked here.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.end()),
            (std::vector<std::string>{"УПД ", "", "utd_05_01_05"}));
}

}  // namespace

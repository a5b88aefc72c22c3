// The usage event of a document added by its legacy type name: the box's
// variables, then the host's type text exactly as it was given.

#include "telemetry/metrics/add_document_legacy_event.h"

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

TEST(AddDocumentLegacyEvent, TheHostsTypeTextFollowsTheBoxsVariablesUnchecked) {
  test_support::TestService service;  // answers nothing: building an event asks the service nothing
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(service.url());
  info::AuthorizedContextInfo connection(info::UnauthorizedContextInfo(), "token",
                                         info::Credentials{"login", "password"});
  connection.ApiClientId = "client-1";
  const auto organization =
      fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-555555555555", "2BM-1111", fixtures::kSenderBox);
  const auto context = std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client), connection,
      std::make_shared<core::zendra::box::Box>(organization, organization.boxes(0)),
      info::BoxContextInfo::kLocalEmployee);

  std::vector<rozozir::Event> recorded;
  rozozir::Client telemetry(libsystem::Version{}, {}, "1C_ZendraCom");
  telemetry.attach_sink(core::metrics::MakeTopic("ZN_Statistics"),
                        std::make_unique<metrics_test::RecordingSink>(&recorded));
  // A known type, one no catalogue has (in another letter case and padded),
  // and an empty one: each is recorded as given.
  const std::vector<std::string> types = {"Torg12", " счёт-ФАКТУРА ", ""};
  for (const auto& type : types) {
    const core::metrics::AddDocumentLegacyEvent event("PackageSendTask", "AddDocument", context->GetInfo(), type);
    core::metrics::SendStatisticEvent(telemetry, event.event());
  }
  telemetry.flush();

  ASSERT_EQ(recorded.size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    const rozozir::Event& event = recorded[i];
    EXPECT_EQ(event.category, "PackageSendTask");
    EXPECT_EQ(event.action, "AddDocument");
    std::vector<std::string> names;
    for (const auto& variable : event.variables) names.push_back(variable.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ApiClientId", "BoxId", "IsPilot", "IsTest", "LegacyDocumentType"}));
    ASSERT_EQ(event.variables.size(), 5u);
    const auto* text = std::get_if<std::string>(&event.variables[4].value);
    ASSERT_NE(text, nullptr) << "a text value, not JSON";
    EXPECT_EQ(*text, types[i]);
  }
}

}  // namespace

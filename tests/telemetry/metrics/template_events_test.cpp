// The usage events of the template send task: the host's type of an added
// document, and how a template is posted, read from a real template.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "core/posting/attachment/template_attachment.h"
#include "core/posting/template_to_post.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/message_fixtures.h"
#include "telemetry/metrics/add_template_event.h"
#include "telemetry/metrics/post_template_event.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

namespace info = core::zendra::api::info;
using Written = std::vector<std::pair<std::string, std::string>>;

// gtest builds a new fixture for each test, so `recorded` starts empty and each test's Send sees
// only its own event.
class TemplateEventsTest : public ::testing::Test {
 protected:
  TemplateEventsTest() {
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    info::AuthorizedContextInfo connection(info::UnauthorizedContextInfo(), "token",
                                           info::Credentials{"login", "password"});
    const auto organization =
        fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-555555555555", "2BM-1111", fixtures::kSenderBox);
    context = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(client), connection,
        std::make_shared<core::zendra::box::Box>(organization, organization.boxes(0)),
        info::BoxContextInfo::kLocalEmployee);
    // Every event sent to the fixture's own client on this topic ends up in `recorded`.
    telemetry.attach_sink(core::metrics::MakeTopic("ZN_Statistics"),
                          std::make_unique<metrics_test::RecordingSink>(&recorded));
  }

  // Each variable after the four of the box: its name and its JSON, or its
  // text in quotes.
  Written Send(const core::metrics::StatisticEvent& event) {
    core::metrics::SendStatisticEvent(telemetry, event.event());
    // The flush comes before reading `recorded`; the one-event check catches both a missing and an
    // extra event.
    telemetry.flush();
    EXPECT_EQ(recorded.size(), 1u);
    Written written;
    const auto& variables = recorded.at(0).variables;
    // Starts at index 4, skipping the box's client id, box id and two flags, which the other tests
    // cover.
    for (std::size_t i = 4; i < variables.size(); ++i) {
      const auto* json = std::get_if<nlohmann::json>(&variables[i].value);
      // Text is wrapped in single quotes, so the text 'true' can be told apart from the JSON true.
      written.emplace_back(variables[i].name,
                           json ? json->dump() : "'" + std::get<std::string>(variables[i].value) + "'");
    }
    return written;
  }

  // Members are destroyed in reverse order, so `telemetry` goes first, while `recorded`, which its
  // sink points into, still lives.
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::vector<rozozir::Event> recorded;
  rozozir::Client telemetry{libsystem::Version{}, {}, "1C_ZendraCom"};
};

// The event records just the type named id it is given, as text, after the box variables.
TEST_F(TemplateEventsTest, AddTemplateRecordsTheHostsType) {
  const core::metrics::AddTemplateEvent event("TemplateSendTask", "AddTemplate", context->GetInfo(), "XmlTorg12");
  EXPECT_EQ(Send(event), (Written{{"TypeNamedId", "'XmlTorg12'"}}));
  EXPECT_EQ(recorded[0].category, "TemplateSendTask");
  EXPECT_EQ(recorded[0].action, "AddTemplate");
}

// Lock mode 2 is written as its name 'Send', reusability as a JSON boolean, and each template as
// its function, type and version.
TEST_F(TemplateEventsTest, PostTemplateRecordsTheLockModeByNameAndEachDocumentsTriple) {
  core::zendra::posting::TemplateToPost templ(context->GetBox());
  templ.SetLockMode(2);
  templ.SetIsReusable(true);
  auto document = std::make_shared<core::zendra::posting::attachment::TemplateAttachment>(context);
  document->SetTypeNamedId("Torg12");
  document->SetVersion("v1");
  templ.AddTemplate(document);
  // The null entry leaves no object: the expected list holds only the Torg12 template.
  templ.AddTemplate(nullptr);

  const core::metrics::PostTemplateEvent event("TemplateSendTask", "Send", context->GetInfo(), templ);
  EXPECT_EQ(Send(event), (Written{{"LockMode", "'Send'"},
                                  {"IsReusable", "true"},
                                  {"Templates", R"([{"Function":"","TypeNamedId":"Torg12","Version":"v1"}])"}}));
}

// A lock mode with no name gives empty text; a template with nothing set gives false and an empty
// list.
TEST_F(TemplateEventsTest, ALockModeWithoutANameIsRecordedEmpty) {
  core::zendra::posting::TemplateToPost templ(context->GetBox());
  templ.SetLockMode(7);
  const core::metrics::PostTemplateEvent event("TemplateSendTask", "Send", context->GetInfo(), templ);
  EXPECT_EQ(Send(event), (Written{{"LockMode", "''"}, {"IsReusable", "false"}, {"Templates", "[]"}}));
}

}  // namespace

// The usage event of a package send: the box's variables, then how the
// message is sent and one object per document, read from a real message.

#include "telemetry/metrics/post_message_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

namespace info = core::zendra::api::info;
namespace attachment = core::zendra::posting::attachment;

// Builds the body of the scripted types response: one type "Torg12" with one function "default"
// and one actual version "v1". The event's Torg12 entry takes its function and version from here.
std::string Catalogue() {
  Zendra::Api::Proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  auto* type = catalogue.add_documenttypes();
  type->set_name("Torg12");
  type->set_title("Torg12");
  type->set_requiresfnsregistration(false);
  auto* version = type->add_functions();
  version->set_name("default");
  auto* v1 = version->add_versions();
  v1->set_version("v1");
  v1->set_isactual(true);
  v1->set_supportscontentpatching(false);
  v1->set_supportsencrypting(false);
  v1->set_supportspredefinedrecipienttitle(false);
  v1->set_supportscorrectionrequest(false);
  auto* title = v1->add_titles();
  title->set_isformal(false);
  title->set_titleindex(0);
  title->mutable_signerinfo()->set_signertype(1);
  title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
  // The partial form serializes without checking that required fields are set.
  return catalogue.SerializePartialAsString();
}

TEST(PostMessageEvent, TheSendingFlagsAndEachDocumentFollowTheBoxsVariables) {
  test_support::TestService service;
  // The test never sets a function or version on the Torg12 attachment, so "default" and "v1" in
  // the expected output can only come from this reply.
  service.Script("GET", "/V2/GetDocumentTypes", test_support::Reply::With(200, Catalogue()));
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(service.url());
  info::AuthorizedContextInfo connection(info::UnauthorizedContextInfo(), "token",
                                         info::Credentials{"login", "password"});
  connection.ApiClientId = "client-1";
  const auto organization = fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-555555555555", "2BM-1111",
                                                          fixtures::kSenderBox);
  // The box context is built directly on the fixture organization's first box rather than through
  // a sign-in, so no authenticate call is scripted.
  auto context = std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client), connection,
      std::make_shared<core::zendra::box::Box>(organization, organization.boxes(0)),
      info::BoxContextInfo::kLocalEmployee);

  core::zendra::posting::MessageToPost message(context);
  // A draft with send locking: the expected variables show IsDraft and LockMode as true, and
  // IsLockedDraft as false.
  message.SetIsDraft(true);
  message.SetLockMode(core::zendra::posting::MessageToPost::kLockSend);
  auto torg12 = std::make_shared<attachment::Torg12SellerAttachment>(context, std::vector<std::byte>(), "");
  // With a workflow id set, the Torg12 object carries "WorkflowId":0; the legacy one gets no id
  // and so has no such key.
  torg12->SetWorkflowId(0);
  message.AddAttachment(torg12);
  auto legacy = std::make_shared<attachment::OldUniversalSellerTitleAttachment>(context, std::vector<std::byte>(), "");
  // Only the type and editing setting are set here; its Function and Version come out empty
  // because nothing supplies them.
  legacy->SetTypeNamedId("Contract");
  legacy->SetEditingSettingId("es-1");
  message.AddAttachment(legacy);

  std::vector<rozozir::Event> recorded;
  rozozir::Client telemetry(libsystem::Version{}, {}, "1C_ZendraCom");
  telemetry.attach_sink(core::metrics::MakeTopic("ZN_Statistics"),
                        std::make_unique<metrics_test::RecordingSink>(&recorded));
  {
    const core::metrics::PostMessageEvent event("PackageSendTask", "Send", context->GetInfo(), message);
    core::metrics::SendStatisticEvent(telemetry, event.event());
  }
  telemetry.flush();

  ASSERT_EQ(recorded.size(), 1u);
  const auto& variables = recorded[0].variables;
  // JSON values are kept as their dump; text values become just "text", so only their presence and
  // position are checked.
  std::vector<std::pair<std::string, std::string>> written;
  for (const auto& variable : variables) {
    const auto* json = std::get_if<nlohmann::json>(&variable.value);
    written.emplace_back(variable.name, json ? json->dump() : "text");
  }
  // The four box variables come first, then the sending flags, then one object per document, in
  // the order the attachments were added, with keys in sorted order.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ApiClientId", "text"},
      {"BoxId", "text"},
      {"IsPilot", "false"},
      {"IsTest", "false"},
      {"ProxyBoxId", "false"},
      {"IsDraft", "true"},
      {"IsLockedDraft", "false"},
      {"StrictDraftValidation", "false"},
      {"LockMode", "true"},
      {"DelaySend", "false"},
      {"DocumentsToSend",
       R"([{"EditingSettingId":"","Function":"default","TypeNamedId":"Torg12","Version":"v1","WorkflowId":0},)"
       R"({"EditingSettingId":"es-1","Function":"","TypeNamedId":"Contract","Version":""}])"}};
  // The whole vector is compared at once, so order, names and count must all match.
  EXPECT_EQ(written, expected);
}

}  // namespace

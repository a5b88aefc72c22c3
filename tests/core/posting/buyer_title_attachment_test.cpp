// The buyer's title of an inbound document, posted through the message-patch
// sender to the loopback service: the form built from the second title's
// schema, generated anew at each conversion for the document's ids; what the
// workflow makes of the host's NeedReceipt; and a title with nothing to sign.

#include "core/posting/attachment/buyer_title_attachment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/content/representation/xml_representation.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "core/posting/patch/patch_item.h"
#include "core/posting/patch/patch_to_send.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "operations_fixture.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using namespace operations;
using core::utils::exception::Exception;
using core::zendra::document::Document;
using core::zendra::posting::attachment::UniversalBuyerTitleAttachment;
namespace description = core::zendra::document::description;

constexpr char kSchema[] =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"Buyer\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"Accepted\" type=\"xs:string\"/>"
    "</xs:sequence></xs:complexType></xs:element></xs:schema>";

class BuyerTitle : public BoxService {
 protected:
  // Under Workflow(n) the recipient's title receipt behaviour is n; any other
  // workflow is not listed. The process keeps the settings it fetched until a
  // workflow it lacks is asked for, so each test lists workflows of its own.
  int Workflow(int behaviour) const { return workflows + behaviour; }
  const int workflows = 1000 * api_test::NextSerial();

  BuyerTitle() {
    proto::Workflows::DocumentWorkflowSettingsList settings;
    for (int behaviour = 1; behaviour <= 3; ++behaviour) {
      auto* workflow = settings.add_workflowsettings();
      workflow->set_workflowid(Workflow(behaviour));
      auto* recipient = workflow->add_participants();
      recipient->set_participanttype(proto::Workflows::Recipient);
      recipient->set_titlereceiptbehavior(static_cast<proto::Workflows::TitleReceiptBehavior>(behaviour));
    }
    service.Script("GET", "/GetWorkflowsSettings", Reply::With(200, settings.SerializeAsString()));
    service.Script("GET", "/xsd/buyer.xsd", Reply::With(200, kSchema));
    service.Handle("POST", "/GenerateTitleXml", [](const Received&, std::size_t call) {
      return Reply::With(200, "<generated " + std::to_string(call) + "/>");
    });
    service.Script("POST", "/V3/PostMessagePatch", Reply::With(200));
  }

  // A test UTD of message 1 under `workflow`; its buyer's title has a schema
  // when `form`.
  std::shared_ptr<Document> Make(int workflow, bool form) const {
    auto type = document_fixtures::UtdType(2);
    if (form)
      type.mutable_functions(0)->mutable_versions(0)->mutable_titles(1)->set_userdataxsdurl(service.url() +
                                                                                            "/xsd/buyer.xsd");
    auto [name, made] = description::MakeDocumentType(type);
    auto data = std::make_shared<description::FlatDocumentTypeData>();
    data->Id = {name, "СЧФДОП", "utd970"};
    data->Type = made;
    data->Function = made->Functions.at("СЧФДОП");
    data->Version = data->Function->Versions.at("utd970");
    auto record = document_fixtures::Record(MessageId(1), EntityId(1), 1);
    record.set_istest(true);
    record.set_workflowid(workflow);
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    return std::make_shared<Document>(core::zendra::document::DocumentAdapter(record),
                                      description::FlatDocumentTypeInfo(data), own,
                                      document_fixtures::MakeBox(document_fixtures::kOtherBox), own, nullptr, nullptr);
  }

  // Posts the title in message 1's patch and returns its element.
  proto::Events::RecipientTitleAttachment Post(const std::shared_ptr<UniversalBuyerTitleAttachment>& title) {
    core::zendra::patch::PatchSender sender(MessageId(1), context);
    sender.Add(core::zendra::patch::PatchContent(title));
    sender.Send();
    proto::Events::MessagePatchToPost patch;
    const auto posts = Sent("/V3/PostMessagePatch");
    if (posts.empty()) {
      ADD_FAILURE() << "nothing posted";
      return {};
    }
    EXPECT_TRUE(patch.ParseFromString(posts.back().body));
    EXPECT_EQ(patch.recipienttitles_size(), 1);
    return patch.recipienttitles_size() == 1 ? patch.recipienttitles(0) : proto::Events::RecipientTitleAttachment();
  }

  // The exception's code name and its details.
  static std::string Failure(const std::function<void()>& work) {
    try {
      work();
    } catch (const Exception& error) {
      const auto lineFeed = error.message.find(u'\n');
      std::string details;
      if (lineFeed != std::u16string::npos)
        for (char16_t c : error.message.substr(lineFeed + 1)) details += static_cast<char>(c);
      return std::string(error.what()) + " " + details;
    }
    return "no exception";
  }
};

TEST_F(BuyerTitle, TheFormOfTheSecondTitleIsGeneratedAnewAtEachConversionAndPostedSigned) {
  const auto title = std::make_shared<UniversalBuyerTitleAttachment>(context, *Make(Workflow(3), true));
  EXPECT_EQ(title->GetDocumentId().entityId, EntityId(1));
  EXPECT_EQ(title->GetWorkflowId(), Workflow(3));
  EXPECT_TRUE(title->IsTest());
  EXPECT_FALSE(title->NeedReceipt());
  ASSERT_NE(title->GetRepresentation(), nullptr);
  ASSERT_EQ(title->GetRepresentation()->GetChildren().size(), 1u);
  title->GetRepresentation()->GetChildren()[0]->GetSimpleElements()[0].SetValue("yes");

  const auto first = Post(title);
  const auto generations = Sent("/GenerateTitleXml");
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_EQ(generations[0].target, "/GenerateTitleXml?boxId=" + std::string(document_fixtures::kOwnBox) +
                                       "&documentTypeNamedId=UniversalTransferDocument&documentFunction=%D0%A1%D0%A7%D0"
                                       "%A4%D0%94%D0%9E%D0%9F&documentVersion=utd970&titleIndex=1&letterId=" +
                                       MessageId(1) + "&documentId=" + EntityId(1));
  EXPECT_NE(generations[0].body.find("yes"), std::string::npos) << generations[0].body;
  EXPECT_EQ(first.parententityid(), EntityId(1));
  EXPECT_TRUE(first.has_needreceipt());
  EXPECT_TRUE(first.needreceipt()) << "behaviour 3 asks for a receipt whatever the host said";
  EXPECT_EQ(first.signedcontent().content(), "<generated 1/>");
  EXPECT_TRUE(first.signedcontent().signwithtestsignature());

  // Loaded bytes count only once the form is gone; with it, each conversion asks again.
  const auto second = Post(title);
  EXPECT_EQ(Sent("/GenerateTitleXml").size(), 2u);
  EXPECT_EQ(second.signedcontent().content(), "<generated 2/>");
}

TEST_F(BuyerTitle, ATitleWithNothingToSignOrAnUnknownReceiptBehaviourIsNotPosted) {
  const auto empty = std::make_shared<UniversalBuyerTitleAttachment>(context, *Make(Workflow(1), false));
  EXPECT_EQ(empty->GetRepresentation(), nullptr);
  EXPECT_EQ(Failure([&] { Post(empty); }), "E_EMPTY_CONTENT ");

  const auto unlisted = std::make_shared<UniversalBuyerTitleAttachment>(context, *Make(99, true));
  EXPECT_EQ(Failure([&] { Post(unlisted); }), "E_UNSUPPORTED_PARAMETER WORKFLOW TitleReceiptBehavior: 0");
  EXPECT_TRUE(Sent("/GenerateTitleXml").empty()) << "nothing generated before the behaviour is known";
  EXPECT_TRUE(Sent("/V3/PostMessagePatch").empty());

  // Loaded bytes are posted as they are.
  empty->SetContent({std::byte{'<'}, std::byte{'x'}, std::byte{'/'}, std::byte{'>'}});
  const auto posted = Post(empty);
  EXPECT_EQ(posted.signedcontent().content(), "<x/>");
  EXPECT_FALSE(posted.needreceipt());
}

}  // namespace

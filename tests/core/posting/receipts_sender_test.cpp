// Receipts of a patch against a receipt docflow that moves on with every
// posted patch: the collection goes with the message patch, then the
// document is read again and what it still owes is posted, pass after pass,
// until nothing is due; a service that never lets go or does not take the
// receipts fails the patch instead of holding it for ever.

#include "core/posting/patch/receipts_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/patch/patch_to_send.h"
#include "operations_fixture.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

using core::zendra::patch::PatchToSend;
using core::zendra::patch::ReceiptsSender;
using namespace operations;

constexpr int kDue = 2;       // HaveToCreateReceipt
constexpr int kFinished = 4;  // Finished

// What the service says about the test document of message 1: whether its
// recipient receipt is due, and whether a confirmation (the entity named by
// `confirmation`, a child of the document) waits for its receipt.
struct Docflow {
  int recipientReceipt = kDue;
  std::string confirmation;  // empty: none due
};

class ReceiptsSenderTest : public BoxService {
 protected:
  ReceiptsSenderTest() {
    service.Script("POST", "/V2/GenerateReceiptXml", Reply::With(200, "<Receipt/>"));
    service.Handle("POST", "/V3/PostMessagePatch", [this](const Received&, std::size_t call) {
      if (failPosts) return Reply::With(500, "patch refused");
      std::lock_guard guard(docflowLock);
      if (afterPost) afterPost(call, docflow);
      Publish();
      return Reply::With(200);
    });
    Publish();
  }

  void Publish() {
    auto letter = Letter(MessageId(1), {1});
    auto* record = letter.mutable_entities(0)->mutable_documentinfo();
    record->set_istest(true);  // signed with the test mark under the login session
    record->mutable_recipientreceiptmetadata()->set_receiptstatus(
        static_cast<proto::Documents::GeneralReceiptStatus>(docflow.recipientReceipt));
    if (!docflow.confirmation.empty()) {
      record->mutable_confirmationmetadata()->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
      *letter.add_entities() = fixtures::Attachment(docflow.confirmation, EntityId(1), 3, fixtures::Minute(9));
    }
    Serve(letter);
  }

  // Receipt on the document, as the patch task asks for it, then the send.
  std::string SendReceipts() {
    const auto documents = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(1));
    EXPECT_EQ(documents.size(), 1u);
    const std::string message = MessageId(1);
    PatchToSend patch(message.c_str(), message.size(), context);
    const auto items = patch.AddItems({documents.front()}, PatchAction{0});
    EXPECT_EQ(items.size(), 1u);
    return patch.Send().second;
  }

  // The entities each posted patch sent receipts for, patch by patch.
  std::vector<std::vector<std::string>> Posted() const {
    std::vector<std::vector<std::string>> posted;
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      proto::Events::MessagePatchToPost patch;
      EXPECT_TRUE(patch.ParseFromString(request.body));
      EXPECT_EQ(patch.messageid(), MessageId(1));
      std::vector<std::string> parents;
      for (const auto& receipt : patch.receipts()) {
        parents.push_back(receipt.parententityid());
        EXPECT_EQ(receipt.signedcontent().content(), "<Receipt/>");
        EXPECT_TRUE(receipt.signedcontent().signwithtestsignature());
      }
      posted.push_back(parents);
    }
    return posted;
  }

  std::size_t Reads() const { return Sent("/V5/GetMessage").size(); }

  std::mutex docflowLock;
  Docflow docflow;
  // Moves the docflow on after post `call` (1 the message patch, then the
  // receipts sender's passes).
  std::function<void(std::size_t, Docflow&)> afterPost;
  std::atomic<bool> failPosts{false};
};

const std::string kCommonError = "При выполнении операции произошли ошибки\n";

TEST_F(ReceiptsSenderTest, WithoutReceiptCollectionsNothingIsSent) {
  ReceiptsSender sender(context);
  sender.Send();
  sender.Add(std::make_shared<core::zendra::posting::attachment::ResolutionAttachment>(
      core::zendra::document::DocumentId(MessageId(1), EntityId(1)), 1, std::string()));
  sender.Add(std::make_shared<core::zendra::posting::attachment::ReceiptCollectionAttachment>(
      core::zendra::document::DocumentId(MessageId(1), EntityId(1)),
      std::list<std::shared_ptr<core::zendra::posting::attachment::ReceiptAttachment>>()));
  sender.Send();
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(ReceiptsSenderTest, ADocumentFinishedByTheFirstReceiptIsReadAgainAndNothingMoreIsPosted) {
  afterPost = [](std::size_t, Docflow& state) { state.recipientReceipt = kFinished; };
  EXPECT_EQ(SendReceipts(), "");
  EXPECT_EQ(Posted(), (std::vector<std::vector<std::string>>{{EntityId(1)}}));
  EXPECT_EQ(Reads(), 2u) << "the document, then once again after the patch";
}

TEST_F(ReceiptsSenderTest, AReceiptThatAsksForAnotherIsFollowedInTheNextPass) {
  afterPost = [](std::size_t call, Docflow& state) {
    state.recipientReceipt = kFinished;
    state.confirmation = call == 1 ? EntityId(6) : "";
  };
  EXPECT_EQ(SendReceipts(), "");
  EXPECT_EQ(Posted(), (std::vector<std::vector<std::string>>{{EntityId(1)}, {EntityId(6)}}));
  EXPECT_EQ(Reads(), 3u);
}

TEST_F(ReceiptsSenderTest, ADocflowThatNeverFinishesFailsThePatchAfterTheLastPass) {
  // Every post answers with a new confirmation to acknowledge.
  afterPost = [](std::size_t call, Docflow& state) {
    state.recipientReceipt = kFinished;
    state.confirmation =
        "0000000" + std::to_string(call % 10) + "-cccc-cccc-cccc-" + std::to_string(100000000000 + call);
  };
  const std::string error = SendReceipts();
  EXPECT_EQ(error.rfind(kCommonError, 0), 0u) << error;
  EXPECT_NE(error.find(EntityId(1)), std::string::npos) << error;
  EXPECT_EQ(Posted().size(), 1u + ReceiptsSender::kMaxPasses);
}

TEST_F(ReceiptsSenderTest, AReceiptTheServiceStillAsksForFailsThePatchWithoutAnotherPost) {
  // The service keeps the recipient receipt due whatever is posted: the
  // patch's own receipt is the one it did not take.
  const std::string error = SendReceipts();
  EXPECT_EQ(error.rfind(kCommonError, 0), 0u) << error;
  EXPECT_NE(error.find(EntityId(1)), std::string::npos) << error;
  EXPECT_EQ(Posted(), (std::vector<std::vector<std::string>>{{EntityId(1)}}));
}

TEST_F(ReceiptsSenderTest, AFailedPostIsThePatchsErrorAndIsNotRepeated) {
  failPosts = true;
  const std::string error = SendReceipts();
  EXPECT_NE(error.find("patch refused"), std::string::npos) << error;
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u);
  EXPECT_EQ(Reads(), 1u) << "the receipts sender does not run after a failed patch";
}

}  // namespace

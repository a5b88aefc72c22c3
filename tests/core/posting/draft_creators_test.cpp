// "Sign" on the sender's side: which item a delayed document and a document
// of a draft get, by whether their type supports content patching and
// whether the document still waits for the sender's signature.

#include "core/posting/patch/draft_creators.h"

#include <gtest/gtest.h>

#include <memory>

#include "content_patch_fixtures.h"
#include "core/api/document/document.h"
#include "core/posting/patch/patch_to_send.h"
#include "posting_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using core::zendra::document::Document;

// Cast directly into SenderSignatureStatus by Outbound. kNone marks a case that must produce no
// item.
constexpr int kWaitingForSenderSignature = 1;
constexpr int kSenderSignatureCheckedAndValid = 3;
constexpr int kNone = -1;

// Builds an outbound document record for the fixture message with a fixed counteragent box. The
// draft flag goes on the adapter, and content patching is switched in the type info. The remaining
// constructor arguments are null.
std::shared_ptr<Document> Outbound(bool contentPatching, int senderSignatureStatus, bool draft) {
  Zendra::Api::Proto::Documents::Document record;
  record.set_messageid(fixtures::kMessageId);
  record.set_entityid("doc");
  record.set_counteragentboxid("22222222-0000-0000-0000-000000000002");
  record.set_documentdirection(Zendra::Api::Proto::Documents::Outbound);
  record.set_sendersignaturestatus(
      static_cast<Zendra::Api::Proto::Documents::SenderSignatureStatus>(senderSignatureStatus));
  core::zendra::document::DocumentAdapter adapter(record);
  adapter.IsDraft = draft;
  return std::make_shared<Document>(std::move(adapter),
                                    content_patch_fixtures::TypeInfo(content_patch_fixtures::kSimple, contentPatching),
                                    posting_fixtures::MakeBox(), nullptr, nullptr, nullptr, nullptr);
}

TEST(DraftCreators, SignOnTheSendersSideGivesAContentPatchASignatureOrNothing) {
  test_support::TestService service;
  const auto context = posting_fixtures::MakeContext(service.url());
  struct Case {
    const char* name;
    bool draft;
    bool contentPatching;
    int senderSignatureStatus;
    int expectedIndex;
  };
  // expectedIndex is the alternative index of the item's content variant. Patchable and
  // non-patchable documents get different alternatives, both when delayed and when drafted. A
  // sender signature already checked and valid gets no item.
  const Case cases[] = {
      {"delayed, patchable", false, true, kWaitingForSenderSignature, 2},
      {"delayed, not patchable", false, false, kWaitingForSenderSignature, 0},
      {"signed already", false, true, kSenderSignatureCheckedAndValid, kNone},
      {"draft, patchable", true, true, 0, 3},
      {"draft, not patchable", true, false, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh patch per case, so items from earlier cases never add to the count.
    core::zendra::patch::PatchToSend patch(fixtures::kMessageId, std::char_traits<char>::length(fixtures::kMessageId),
                                           context);
    // One document is added per case with the action cast from 1. The result must hold at most one
    // item.
    const auto items = patch.AddItems({Outbound(c.contentPatching, c.senderSignatureStatus, c.draft)},
                                      static_cast<core::zendra::patch::PatchAction>(1));
    if (c.expectedIndex == kNone) {
      EXPECT_TRUE(items.empty());
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetContent().index(), static_cast<std::size_t>(c.expectedIndex));
  }
  // No request at all: the choice comes from the record and the type info alone.
  EXPECT_EQ(service.request_count(), 0u);
}

}  // namespace

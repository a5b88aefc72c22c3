// Receipts for a set of documents, one patch per message, and a document's
// receipts loop, against a loopback service whose documents owe receipts.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/posting/document/document_context.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "receipt_docflow.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentContext;
using core::zendra::document::DocumentOperations;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using namespace receipts_test;

using Documents = std::list<std::shared_ptr<Document>>;

// Concatenates the lists in the order given and keeps duplicates; only the shared pointers are
// copied, so every list still refers to the same documents.
Documents Join(std::initializer_list<Documents> lists) {
  Documents all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

// A power of attorney set to use the default, which the tests then expect to find on the signed
// content of every receipt.
std::shared_ptr<PowerOfAttorneyToAttach> UseDefault() {
  auto attached = std::make_shared<PowerOfAttorneyToAttach>();
  attached->SetUseDefault(true);
  return attached;
}

// Adds nothing to ReceiptDocflow and only names the suite for these tests.
class Receipts : public ReceiptDocflow {};

TEST_F(Receipts, OnePatchPerMessageAndAFailedPatchIsOneEntryWhileTheOthersPost) {
  // The second document of message 3 has zero rounds, so it owes no receipt. Message 3's patch
  // should therefore carry only entity 1.
  const auto documents = Join({Serve(1, {{}, {}}), Serve(2, {{}}), Serve(3, {{}, {.rounds = 0}})});
  Fail(2);
  // With the gate in place, posted patches get no answer until it opens, so all three must be in
  // flight at the same time.
  hold.emplace();

  // The three patches are all on the wire before any is answered.
  auto sending = std::async(std::launch::async, [&] { return DocumentContext(context).SendReceipts(documents, nullptr); });
  // The result is not asserted here; the exact count on the next line also catches a fourth patch.
  Eventually([&] { return Sent("/V3/PostMessagePatch").size() >= 3; });
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 3u);
  hold->Open();
  // The result maps each message id whose patch failed to the stored exception. Messages that
  // posted have no entry.
  const auto failures = sending.get();

  ASSERT_EQ(failures.size(), 1u);
  ASSERT_TRUE(failures.count(MessageId(2)));
  // The exception is rethrown only to check its type.
  EXPECT_THROW(std::rethrow_exception(failures.at(MessageId(2))), core::utils::exception::WebException);
  // Each message once, its receipts in one patch; a document that needs no
  // receipt adds nothing to its message's patch.
  std::map<std::string, std::set<std::string>> parents;
  for (const auto& patch : Posted()) {
    // A second patch for the same message would show up here as an id that was already recorded.
    EXPECT_FALSE(parents.count(patch.messageid())) << patch.messageid();
    auto& answered = parents[patch.messageid()];
    for (const auto& receipt : patch.receipts()) {
      answered.insert(receipt.parententityid());
      EXPECT_EQ(receipt.signedcontent().content(), kReceiptXml);
      EXPECT_FALSE(receipt.signedcontent().signature().empty());
    }
  }
  EXPECT_EQ(parents, (std::map<std::string, std::set<std::string>>{{MessageId(1), {EntityId(1), EntityId(2)}},
                                                                   {MessageId(2), {EntityId(1)}},
                                                                   {MessageId(3), {EntityId(1)}}}));
}

TEST_F(Receipts, ADocumentWhoseSenderSignatureFailsGetsNoReceiptWhileTheRestOfItsMessageDoes) {
  // Only the first of the two documents fails its sender signature check.
  const auto documents = Serve(1, {{.badSenderSignature = true}, {}});

  EXPECT_TRUE(DocumentContext(context).SendReceipts(documents, nullptr).empty());

  const auto patches = Posted();
  ASSERT_EQ(patches.size(), 2u);
  // The verification is reported first, then the receipts go.
  ASSERT_EQ(patches[0].signatureverifications_size(), 1);
  EXPECT_FALSE(patches[0].signatureverifications(0).isvalid());
  // Only entity 2 got a receipt; entity 1 was held back by its failed verification.
  EXPECT_EQ(Receipted(), std::vector<std::string>{EntityId(2)});
}

TEST_F(Receipts, EveryReceiptOfAMessageCarriesThePowerOfAttorney) {
  const auto documents = Serve(1, {{}, {}, {}});

  // Three documents of one message go in one patch, and each of the three receipts carries the
  // power of attorney.
  EXPECT_TRUE(DocumentContext(context).SendMessageReceipts(MessageId(1), documents, UseDefault()).empty());

  const auto patches = Posted();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].receipts_size(), 3);
  for (const auto& receipt : patches[0].receipts()) {
    ASSERT_TRUE(receipt.signedcontent().has_powerofattorney()) << receipt.parententityid();
    EXPECT_TRUE(receipt.signedcontent().powerofattorney().usedefault());
  }
}

TEST_F(Receipts, NoDocumentsMakeNoRequest) {
  const auto before = service.request_count();
  // An empty set gives an empty failure map and sends nothing, even with a power of attorney
  // given.
  EXPECT_TRUE(DocumentContext(context).SendReceipts({}, UseDefault()).empty());
  EXPECT_EQ(service.request_count(), before);
}

// The loop.

TEST_F(Receipts, TheLoopPostsWaitsAndReadsAgainUntilNoReceiptIsDue) {
  struct Case {
    int rounds;
    std::size_t posts;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
    // Each case serves its own message, with ids 1, 2 and 3, so documents from one case never show
    // up in the counts of another.
    const int m = c.rounds + 1;
    const auto document = Serve(m, {{.rounds = c.rounds}}).front();
    const auto posted = Posted().size();
    const auto reads = Sent("/V5/GetMessage").size();
    const auto started = clock.now();
    std::vector<std::shared_ptr<Document>> replaced;

    // The callback receives every document read again after a post, in the order they were read.
    DocumentOperations(context).SendReceipts(document, nullptr,
                                             [&](const std::shared_ptr<Document>& fresh) { replaced.push_back(fresh); });

    EXPECT_EQ(Posted().size() - posted, c.posts) << c.rounds;
    // Two seconds of the box's clock before each read.
    EXPECT_EQ(clock.now() - started, std::chrono::seconds(2) * static_cast<int>(c.posts)) << c.rounds;
    ASSERT_EQ(replaced.size(), c.posts) << c.rounds;
    // At least one read per post. The count may be higher because other reads are not counted
    // exactly.
    EXPECT_GE(Sent("/V5/GetMessage").size() - reads, c.posts) << c.rounds;
    // Each read is a document of its own; the caller's is never changed.
    for (const auto& fresh : replaced) EXPECT_NE(fresh, document);
    if (c.posts > 0) {
      EXPECT_FALSE(replaced.back()->NeedReceipts());
      EXPECT_TRUE(document->NeedReceipts());
    }
  }
}

TEST_F(Receipts, TheLoopIsBoundedAndEndsOnARoundThatCanPostNothing) {
  // A document with rounds set to -1 is due again after every post, so only the loop's bound can
  // end it.
  const auto forever = Serve(1, {{.rounds = -1}}).front();
  try {
    DocumentOperations(context).SendReceipts(forever, nullptr);
    ADD_FAILURE() << "a document that never stops needing receipts ended the loop";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), 805);  // E_ZENDRA_CLIENT_COMMON_ERROR
    EXPECT_NE(error.Message().find(u"10 rounds"), std::u16string::npos);
  }
  // One post is made for each allowed round before the loop throws.
  EXPECT_EQ(Posted().size(), static_cast<std::size_t>(DocumentOperations::kMaxReceiptRounds));

  // This document still needs receipts, but a round can post none for it. The loop must throw at
  // once, with no post and no wait on the clock.
  const auto missing = Serve(2, {{.targetMissing = true}}).front();
  ASSERT_TRUE(missing->NeedReceipts());
  const auto posted = Posted().size();
  const auto started = clock.now();
  EXPECT_THROW(DocumentOperations(context).SendReceipts(missing, nullptr), core::utils::exception::Exception);
  EXPECT_EQ(Posted().size(), posted);
  EXPECT_EQ(clock.now(), started);
}

TEST_F(Receipts, AFailedPostEndsTheLoopWithThatFailure) {
  const auto document = Serve(1, {{.rounds = 2}}).front();
  Fail(1);
  // The document owes two rounds, but the first post fails and ends the loop with a WebException,
  // so no second post follows.
  EXPECT_THROW(DocumentOperations(context).SendReceipts(document, nullptr), core::utils::exception::WebException);
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u);
}

}  // namespace

// The entity selectors on messages built from the fixtures.

#include "core/domain/message/entity_selectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/domain/box/box.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "support/message_fixtures.h"

namespace {

using core::zendra::message::EntitiesTree;
using core::zendra::message::Entity;
using core::zendra::message::Message;
using fixtures::Attachment;
using fixtures::Minute;
namespace events = Zendra::Api::Proto::Events;
namespace selectors = core::zendra::message;

// Builds a signature on `parent` signed from `box`, flagged as an approval only when asked, at the
// given fixture minute; every test here gives each added entity a later minute than the one
// before.
events::Entity SignatureBy(const std::string& id, const std::string& parent, const char* box, bool approval = false,
                           int minute = 50) {
  auto signature = fixtures::Signature(id, parent, Minute(minute));
  signature.set_signerboxid(box);
  if (approval) signature.set_isapprovementsignature(true);
  return signature;
}

// The tree of the message's first document, the message read in `box`.
std::shared_ptr<EntitiesTree> Tree(const fixtures::MessageBuilder& letter, const char* box = fixtures::kSenderBox) {
  // The message is wrapped around a placeholder box made from `box`, so selectors that depend on
  // the reading box, such as the pending revocation request, treat that box as this box; the
  // default reads as the sender.
  const Message message(core::zendra::box::MakePlaceholderBox(core::zendra::id::BoxId(std::string_view(box))),
                        letter.Build());
  // Each builder here holds one root document, so only the first tree is used.
  return message.GetTrees().at(0);
}

// A null result becomes "none", so found and missing entities compare as strings and a failure
// prints the id.
std::string IdOf(const std::shared_ptr<Entity>& entity) { return entity ? entity->GetEntityId() : "none"; }

// Title 0 is the document with its sender's signature; title 1 is the type-42 child with the
// recipient's signature; title 2 is out of range and selects nothing.
TEST(EntitySelectors, EachTitleHasItsContentAndItsPartysSignature) {
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("doc", "", 41, Minute(1)));
  // The approval and the recipient's signature on the document come before the sender's plain
  // signature, so "sender" is found only by skipping both.
  letter.Add(SignatureBy("approval", "doc", fixtures::kSenderBox, true, 2));
  letter.Add(SignatureBy("recipient-on-doc", "doc", fixtures::kRecipientBox, false, 3));
  letter.Add(SignatureBy("sender", "doc", fixtures::kSenderBox, false, 4));
  letter.Add(Attachment("title", "doc", 42, Minute(5)));
  // An approval on the title precedes the recipient's plain signature, so "recipient" is found
  // only by skipping it.
  letter.Add(SignatureBy("recipient-approval", "title", fixtures::kRecipientBox, true, 6));
  letter.Add(SignatureBy("recipient", "title", fixtures::kRecipientBox, false, 7));
  const auto tree = Tree(letter);

  EXPECT_EQ(IdOf(selectors::SelectContentEntity(tree, 0)), "doc");
  EXPECT_EQ(IdOf(selectors::SelectContentEntity(tree, 1)), "title");
  // No third title exists, so content, content signature and plain signature all give nothing for
  // index 2.
  EXPECT_EQ(IdOf(selectors::SelectContentEntity(tree, 2)), "none");
  EXPECT_EQ(IdOf(selectors::FindContentSignature(tree, 0)), "sender");
  EXPECT_EQ(IdOf(selectors::FindContentSignature(tree, 1)), "recipient");
  EXPECT_EQ(IdOf(selectors::FindContentSignature(tree, 2)), "none");
  EXPECT_EQ(IdOf(selectors::FindSignature(tree, 2)), "none");

  // Without a buyer's title the recipient's signature is looked for on the
  // document itself; approvals never count.
  fixtures::MessageBuilder untitled;
  untitled.Add(Attachment("doc", "", 0, Minute(1)));
  untitled.Add(SignatureBy("approval", "doc", fixtures::kRecipientBox, true, 2));
  untitled.Add(SignatureBy("recipient", "doc", fixtures::kRecipientBox, false, 3));
  const auto plain = Tree(untitled);
  // The document has no type-42 child, so title 1 has no content entity of its own.
  EXPECT_EQ(IdOf(selectors::SelectContentEntity(plain, 1)), "none");
  // Even so, its signature falls back to the recipient's plain signature on the document, after
  // skipping the earlier approval.
  EXPECT_EQ(IdOf(selectors::FindContentSignature(plain, 1)), "recipient");
  // Only the recipient signed this document, so title 0 finds no sender's signature.
  EXPECT_EQ(IdOf(selectors::FindContentSignature(plain, 0)), "none");

  fixtures::MessageBuilder approvals;
  approvals.Add(Attachment("doc", "", 0, Minute(1)));
  approvals.Add(SignatureBy("a1", "doc", fixtures::kSenderBox, true, 2));
  approvals.Add(SignatureBy("a2", "doc", fixtures::kRecipientBox, true, 3));
  // Both parties signed only approvals, so neither title 0 nor title 1 has a signature.
  for (int index : {0, 1}) EXPECT_EQ(IdOf(selectors::FindSignature(Tree(approvals), index)), "none") << index;
}

// A message read for a document that it does not hold gives no tree.
TEST(EntitySelectors, NoTreeSelectsNothing) {
  // A default-constructed shared_ptr stands for the missing tree; every selector must accept it.
  const std::shared_ptr<EntitiesTree> none;
  // Index 2 is included, so an out-of-range title on a null tree is covered too.
  for (int title = 0; title < 3; ++title) {
    EXPECT_EQ(IdOf(selectors::SelectContentEntity(none, title)), "none");
    EXPECT_EQ(IdOf(selectors::FindContentSignature(none, title)), "none");
    EXPECT_EQ(IdOf(selectors::FindSignature(none, title)), "none");
  }
  EXPECT_EQ(IdOf(selectors::FindInvoiceCorrectionRequest(none)), "none");
  EXPECT_EQ(IdOf(selectors::FindSignatureRejection(none)), "none");
  EXPECT_EQ(IdOf(selectors::FindInvoiceConfirmation(none)), "none");
  EXPECT_EQ(IdOf(selectors::FindReceiptConfirmation(none)), "none");
  EXPECT_EQ(IdOf(selectors::FindPendingRevocationRequest(none)), "none");
}

// Title 1's signature is the signed type-28 child when one exists, otherwise the last signed
// type-2 child; the signed type-27 child is never taken, although it comes later.
TEST(EntitySelectors, TheBuyersSignatureFallsBackToARejectionThenTheLastReceipt) {
  const struct {
    const char* name;
    bool rejection;
    bool rejectionSigned;
    const char* expected;
  } cases[] = {
      {"receipts only", false, false, "rcpt2-sig"},
      {"a rejection is preferred", true, true, "rej-sig"},
      {"an unsigned rejection gives nothing", true, false, "none"},
  };
  for (const auto& c : cases) {
    fixtures::MessageBuilder letter;
    letter.Add(Attachment("doc", "", 41, Minute(1)));
    letter.Add(SignatureBy("sender", "doc", fixtures::kSenderBox, false, 2));
    letter.Add(Attachment("rcpt1", "doc", 2, Minute(3)));
    letter.Add(SignatureBy("rcpt1-sig", "rcpt1", fixtures::kRecipientBox, false, 4));
    letter.Add(Attachment("rcpt2", "doc", 2, Minute(5)));
    letter.Add(SignatureBy("rcpt2-sig", "rcpt2", fixtures::kRecipientBox, false, 6));
    letter.Add(Attachment("receipt", "doc", 27, Minute(7)));
    letter.Add(SignatureBy("receipt-sig", "receipt", fixtures::kRecipientBox, false, 8));
    // The rejection is added without a signature in the third case, and its presence alone stops
    // the fallback to rcpt2-sig.
    if (c.rejection) letter.Add(Attachment("rej", "doc", 28, Minute(9)));
    if (c.rejectionSigned) letter.Add(SignatureBy("rej-sig", "rej", fixtures::kRecipientBox, false, 10));
    const auto tree = Tree(letter);
    EXPECT_EQ(IdOf(selectors::FindSignature(tree, 1)), c.expected) << c.name;
    // Title 0 stays the sender's signature whatever answers the recipient added.
    EXPECT_EQ(IdOf(selectors::FindSignature(tree, 0)), "sender") << c.name;
  }
}

// rev1 is cancelled by a type-69 child and rev-rejected has a type-28 child, so rev2 is the first
// candidate; rev3 is never considered, even when rev2 gives nothing.
TEST(EntitySelectors, OnlyTheFirstRevocationRequestNeitherCancelledNorRejectedIsPending) {
  const struct {
    const char* name;
    const char* secondSigner;
    bool secondApproval;
    const char* readIn;
    const char* expected;
  } cases[] = {
      {"made by the counteragent", fixtures::kRecipientBox, false, fixtures::kSenderBox, "rev2"},
      // This box signed the second one: nothing waits for it, even though a
      // third, foreign request follows.
      {"made by this box", fixtures::kSenderBox, false, fixtures::kSenderBox, "none"},
      {"this box only approved it", fixtures::kSenderBox, true, fixtures::kSenderBox, "rev2"},
      {"read in the other box", fixtures::kSenderBox, false, fixtures::kRecipientBox, "rev2"},
  };
  for (const auto& c : cases) {
    fixtures::MessageBuilder letter;
    letter.Add(Attachment("doc", "", 0, Minute(1)));
    letter.Add(Attachment("rev1", "doc", 29, Minute(2)));
    letter.Add(Attachment("cancel", "rev1", 69, Minute(3)));
    letter.Add(Attachment("rev-rejected", "doc", 29, Minute(4)));
    letter.Add(Attachment("rejection", "rev-rejected", 28, Minute(5)));
    letter.Add(Attachment("rev2", "doc", 29, Minute(6)));
    // Only the second request's signer, approval flag and reading box vary between cases.
    letter.Add(SignatureBy("rev2-sig", "rev2", c.secondSigner, c.secondApproval, 7));
    letter.Add(Attachment("rev3", "doc", 29, Minute(8)));
    letter.Add(SignatureBy("rev3-sig", "rev3", fixtures::kRecipientBox, false, 9));
    // The same message is read in `readIn`, so a signature by kSenderBox counts as this box's own
    // only when read as the sender.
    EXPECT_EQ(IdOf(selectors::FindPendingRevocationRequest(Tree(letter, c.readIn))), c.expected) << c.name;
  }

  // A document without revocation requests has nothing pending.
  fixtures::MessageBuilder none;
  none.Add(Attachment("doc", "", 0, Minute(1)));
  EXPECT_EQ(IdOf(selectors::FindPendingRevocationRequest(Tree(none))), "none");
}

// Each answer is the first child of its type, so "correction2" is never returned.
TEST(EntitySelectors, TheDocumentsAnswersAreItsFirstOfEachType) {
  fixtures::MessageBuilder letter;
  letter.Add(Attachment("doc", "", 1, Minute(1)));
  letter.Add(Attachment("correction", "doc", 4, Minute(2)));
  letter.Add(Attachment("correction2", "doc", 4, Minute(3)));
  letter.Add(Attachment("rejection", "doc", 28, Minute(4)));
  letter.Add(Attachment("confirmation", "doc", 3, Minute(5)));
  letter.Add(Attachment("receipt", "doc", 27, Minute(6)));
  // This type-3 child hangs under the type-27 receipt, not under the document.
  letter.Add(Attachment("receipt-confirmation", "receipt", 3, Minute(7)));
  const auto tree = Tree(letter);
  EXPECT_EQ(IdOf(selectors::FindInvoiceCorrectionRequest(tree)), "correction");
  EXPECT_EQ(IdOf(selectors::FindSignatureRejection(tree)), "rejection");
  EXPECT_EQ(IdOf(selectors::FindInvoiceConfirmation(tree)), "confirmation");
  // Without an invoice receipt, the confirmation of the receipt.
  EXPECT_EQ(IdOf(selectors::FindReceiptConfirmation(tree)), "receipt-confirmation");

  // An invoice receipt is taken first, even one not yet confirmed.
  letter.Add(Attachment("invoice-receipt", "doc", 2, Minute(8)));
  // The type-2 receipt is chosen over the type-27 one and has no type-3 child, so the answer is
  // none instead of "receipt-confirmation".
  EXPECT_EQ(IdOf(selectors::FindReceiptConfirmation(Tree(letter))), "none");

  fixtures::MessageBuilder bare;
  bare.Add(Attachment("doc", "", 1, Minute(1)));
  const auto empty = Tree(bare);
  // Taking the address of each call compiles only because the selectors return references, so all
  // four results can be checked in one loop.
  for (const auto* found : {&selectors::FindInvoiceCorrectionRequest(empty), &selectors::FindSignatureRejection(empty),
                            &selectors::FindInvoiceConfirmation(empty), &selectors::FindReceiptConfirmation(empty)})
    EXPECT_EQ(*found, nullptr);
}

}  // namespace

// The document built on its record: boxes and departments, role and pending
// signer, web link, metadata, and the caches that workers fill.

#include "core/api/document/document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/domain/box/box.h"
#include "core/domain/box/department.h"
#include "core/domain/document/metadata/receipt_metadata.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/message.h"
#include "document_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using namespace document_fixtures;
namespace proto = Zendra::Api::Proto;

// Sets an enum field from an int: decltype of the getter call is the field's enum type, so the int
// is cast to exactly what the setter takes.
#define SET_ENUM(message, field, value) (message).set_##field(static_cast<decltype((message).field())>(value))

// One row of the role table: the record's inputs first, then the expected role, pending signer and
// counteragent box id.
struct RoleCase {
  const char* name;
  int direction;
  bool proxy;         // the own box is the proxy
  int sender;         // SenderSignatureStatus
  int recipient;      // RecipientResponseStatus
  int proxyStatus;    // ProxySignatureStatus
  int revocation;     // RevocationStatus
  int lockMode;
  int role;
  int pendingSigner;
  const char* counteragent;
};

TEST(Document, RoleAndPendingSignerFollowTheDirectionAndTheStatuses) {
  // The numbers are raw enum values set through SET_ENUM. The two not-acceptable rows differ only
  // in lockMode, 1 versus 2, and that alone turns the pending signer from 3 to 0. The internal and
  // unknown-direction rows expect our own box as counteragent although each record names
  // kOtherBox.
  const std::vector<RoleCase> cases{
      {"inbound, we sign", 1, false, 3, 2, 0, 1, 2, 3, 3, kOtherBox},
      {"inbound, invalid signature to redo", 1, false, 3, 5, 0, 5, 2, 3, 3, kOtherBox},
      {"inbound, not acceptable, unlocked", 1, false, 3, 1, 0, 1, 1, 3, 3, kOtherBox},
      {"inbound, not acceptable, locked", 1, false, 3, 1, 0, 1, 2, 3, 0, kOtherBox},
      {"inbound, revocation requested", 1, false, 3, 2, 0, 2, 2, 3, 0, kOtherBox},
      {"inbound, sender signature unchecked", 1, false, 2, 2, 0, 1, 2, 3, 0, kOtherBox},
      {"inbound through us as proxy", 1, true, 3, 2, 2, 1, 2, 2, 2, kOtherBox},
      {"inbound through us as proxy, invalid proxy signature", 1, true, 3, 2, 5, 1, 2, 2, 2, kOtherBox},
      {"inbound, revocation rejected, invalid signature to redo", 1, false, 3, 5, 0, 5, 2, 3, 3, kOtherBox},
      {"inbound, already signed by us", 1, false, 3, 3, 0, 1, 1, 3, 0, kOtherBox},
      {"inbound, proxy signed", 1, true, 3, 2, 3, 1, 2, 2, 0, kOtherBox},
      {"outbound, waiting for us", 2, false, 1, 0, 0, 0, 0, 1, 1, kOtherBox},
      {"outbound, signed", 2, false, 3, 0, 0, 0, 0, 1, 0, kOtherBox},
      {"internal, invalid sender signature", 3, false, 4, 0, 0, 0, 0, 1, 1, kOwnBox},
      {"internal, signed", 3, false, 3, 2, 0, 1, 1, 3, 3, kOwnBox},
      {"unknown direction", 0, false, 1, 2, 2, 1, 1, 0, 0, kOwnBox},
  };
  for (const auto& c : cases) {
    // Each row starts from a record with the default counteragent kOtherBox; only the direction
    // and the statuses vary.
    auto record = Record("m", "e", c.direction);
    SET_ENUM(record, sendersignaturestatus, c.sender);
    SET_ENUM(record, recipientresponsestatus, c.recipient);
    SET_ENUM(record, proxysignaturestatus, c.proxyStatus);
    SET_ENUM(record, revocationstatus, c.revocation);
    SET_ENUM(record, lockmode, c.lockMode);
    // A proxy row names our own box as proxy both in the record and as the proxy box given to the
    // document.
    if (c.proxy) record.set_proxyboxid(kOwnBox);
    DocumentAdapter adapter(record);
    auto own = MakeBox(kOwnBox);
    // The same fallback as MakeDocument in the fixtures: a side without an id means the own box.
    auto from = adapter.FromBoxId ? MakeBox(adapter.FromBoxId->Text()) : own;
    auto to = adapter.ToBoxId ? MakeBox(adapter.ToBoxId->Text()) : own;
    const Document document(std::move(adapter), TypeInfo(), own, from, to, c.proxy ? MakeBox(kOwnBox) : nullptr,
                            nullptr);
    EXPECT_EQ(document.GetParticipantRole(), c.role) << c.name;
    EXPECT_EQ(document.GetPendingSigner(), c.pendingSigner) << c.name;
    // Every row expects the awaited signer role to equal the pending signer.
    EXPECT_EQ(document.GetAwaitedSignerRole(), c.pendingSigner) << c.name;
    // Every row expects some counteragent box, since both sides always get a box here.
    ASSERT_TRUE(document.GetCounteragentBox()) << c.name;
    EXPECT_EQ(document.GetCounteragentBox()->GetBoxId().Text(), c.counteragent) << c.name;
  }
}

TEST(Document, AnInboundDocumentWithoutCounteragentComesFromTheNullBoxAndGoesToOurs) {
  // An empty counteragent id with direction 1.
  auto record = Record("m", "e", 1, "");
  DocumentAdapter adapter(record);
  // The from side is present but empty, not absent, while the to side has no id at all.
  ASSERT_TRUE(adapter.FromBoxId.has_value());
  EXPECT_TRUE(adapter.FromBoxId->IsEmpty());
  EXPECT_FALSE(adapter.ToBoxId.has_value());
  EXPECT_TRUE(adapter.ProxyBoxId.IsEmpty());
  // The null box id is never looked up: the box lookup gives no box for it.
  const Document document(std::move(adapter), TypeInfo(), MakeBox(kOwnBox), nullptr, MakeBox(kOwnBox), nullptr,
                          nullptr);
  // The role follows the direction even though there is no sender box.
  EXPECT_EQ(document.GetParticipantRole(), Document::kRoleRecipient);
  // The counteragent is the from side, a null box here, so none is reported.
  EXPECT_EQ(document.GetCounteragentBox(), nullptr);
  // No from box means no from department either.
  EXPECT_EQ(document.GetFromDepartment(), nullptr);
  EXPECT_EQ(document.GetProxyBox(), nullptr);
}

// The letter of the message fixtures, its two documents described as the
// service describes them inside the entities.
TEST(Document, DocumentsOfALetterKeepTheirTreeBoxesDepartmentsLinksAndMetadata) {
  auto letter = fixtures::LetterWithTwoDocuments();
  for (auto& entity : *letter->mutable_entities()) {
    if (entity.entityid() != "doc1" && entity.entityid() != "doc2") continue;
    auto& info = *entity.mutable_documentinfo();
    // Inbound from the fixtures' sender box, so the sender is the counteragent.
    info = Record(fixtures::kMessageId, entity.entityid(), 1, fixtures::kSenderBox);
    // own-dep exists in our box and sales in the sender's; missing exists in neither, so the to
    // department stays null.
    info.set_departmentid("own-dep");
    info.set_fromdepartmentid("sales");
    info.set_todepartmentid("missing");
    auto* initial = info.add_initialdocumentids();
    initial->set_messageid("im");
    initial->set_entityid("ie");
    auto* number = info.add_metadata();
    number->set_key("DocumentNumber");
    number->set_value(entity.entityid() == "doc1" ? "A-1" : "B-2");
    auto* date = info.add_metadata();
    date->set_key("DocumentDate");
    date->set_value("2024-02-29");
    // Comment is not among the type's metadata items, so it is dropped.
    auto* undescribed = info.add_metadata();
    undescribed->set_key("Comment");
    undescribed->set_value("x");
  }
  // The letter's recipient box plays our own box here, with one department; the sender box gets
  // the sales department.
  const auto own = MakeBox(fixtures::kRecipientBox, {"own-dep"});
  const auto sender = MakeBox(fixtures::kSenderBox, {"sales"});
  const core::zendra::message::Message message(own, letter);

  std::vector<std::shared_ptr<Document>> documents;
  for (const auto& tree : message.GetTrees())
    documents.push_back(std::make_shared<Document>(DocumentAdapter(*tree), TypeInfo(), own, sender, own, nullptr, tree));
  ASSERT_EQ(documents.size(), 2u);

  const auto& first = *documents[0];
  EXPECT_EQ(first.GetDocumentId().entityId, "doc1");
  EXPECT_EQ(first.GetMessage(), message.GetTrees()[0]);
  // The web path joins our box id, the letter id and the entity id, e.g. /<recipient
  // box>/Document/Show?letterId=<message id>&documentId=doc1.
  EXPECT_EQ(first.GetPathUrl(), std::string("/") + fixtures::kRecipientBox + "/Document/Show?letterId=" +
                                    fixtures::kMessageId + "&documentId=doc1");
  EXPECT_EQ(first.GetFromBox(), sender);
  ASSERT_TRUE(first.GetFromDepartment());
  EXPECT_EQ(first.GetFromDepartment()->name, "Department sales");
  EXPECT_EQ(first.GetToDepartment(), nullptr);
  ASSERT_TRUE(first.GetDepartment());
  EXPECT_EQ(first.GetDepartment()->id, "own-dep");
  EXPECT_EQ(first.GetParticipantRole(), Document::kRoleRecipient);
  EXPECT_EQ(first.GetCounteragentBox(), sender);
  ASSERT_EQ(first.GetInitialDocumentIds().size(), 1u);
  // ToString joins message and entity id with nothing between them: im and ie give imie.
  EXPECT_EQ(first.GetInitialDocumentIds()[0].ToString(), "imie");
  EXPECT_FALSE(first.IsDraft());

  EXPECT_EQ(first.GetMetadataValue("DocumentNumber"), "A-1");
  EXPECT_EQ(documents[1]->GetMetadataValue("DocumentNumber"), "B-2");
  // DocumentDate is the type's date item, so the stored 2024-02-29 reads back as day.month.year.
  EXPECT_EQ(first.GetMetadataValue("DocumentDate"), "29.02.2024");
  EXPECT_EQ(first.GetMetadataValue("Comment"), "");
  // Only the two described items of the three stored are kept.
  EXPECT_EQ(first.GetMetadata().GetItems().size(), 2u);
}

// TypeInfo(0) describes a version with no titles; constructing a document on it is expected to
// throw std::out_of_range rather than build anything.
TEST(Document, ATypeWithoutTitlesCannotBeBuilt) {
  auto record = Record("m", "e", 2);
  try {
    Document document(DocumentAdapter(record), TypeInfo(0), MakeBox(kOwnBox), nullptr, nullptr, nullptr, nullptr);
    FAIL() << "built";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }
}

TEST(Document, ReceiptsAreNeededOnlyForWhatOurSideStillOwes) {
  auto outbound = Record("m", "e", 2);
  SET_ENUM(outbound, sendersignaturestatus, 3);
  // A signed outbound document without receipt metadata owes nothing.
  EXPECT_FALSE(MakeDocument(outbound)->NeedReceipts());
  // Receipt status 2 on the amendment request makes a receipt owed on the outbound side.
  SET_ENUM(*outbound.mutable_amendmentrequestmetadata(), receiptstatus, 2);
  EXPECT_TRUE(MakeDocument(outbound)->NeedReceipts());

  auto inbound = Record("m", "e", 1);
  EXPECT_FALSE(MakeDocument(inbound)->NeedReceipts());
  // On an inbound document the recipient's confirmation receipt is the one that counts.
  SET_ENUM(*inbound.mutable_recipientreceiptmetadata()->mutable_confirmationmetadata(), receiptstatus, 2);
  EXPECT_TRUE(MakeDocument(inbound)->NeedReceipts());

  // The amendment request is the sender's to answer, not the recipient's.
  auto answered = Record("m", "e", 1);
  SET_ENUM(*answered.mutable_amendmentrequestmetadata(), receiptstatus, 2);
  EXPECT_FALSE(MakeDocument(answered)->NeedReceipts());

  auto nobody = Record("m", "e", 0);
  // Direction 0 owes no receipts, whatever the confirmation status.
  SET_ENUM(*nobody.mutable_confirmationmetadata(), receiptstatus, 2);
  EXPECT_FALSE(MakeDocument(nobody)->NeedReceipts());
}

TEST(Document, BytesAreStoredOnceSoEveryViewStaysValid) {
  auto document = MakeDocument(Record("m", "e", 2));
  // Before any set the print form is empty, and setting an empty one returns an empty view without
  // fixing the value, since the next set still takes.
  EXPECT_TRUE(document->GetPrintForm().empty());
  EXPECT_TRUE(document->SetPrintForm({}).empty());

  const auto view = document->SetPrintForm({std::byte{1}, std::byte{2}});
  // A second non-empty set is ignored and returns a view of the bytes already stored, so earlier
  // views never dangle.
  const auto later = document->SetPrintForm({std::byte{9}});
  EXPECT_EQ(later.data(), view.data());
  ASSERT_EQ(document->GetPrintForm().size(), 2u);
  EXPECT_EQ(document->GetPrintForm()[1], std::byte{2});

  // The zip archive follows the same rule: the first non-empty value set is kept.
  document->SetZipArchive({std::byte{3}});
  document->SetZipArchive({std::byte{4}, std::byte{5}});
  ASSERT_EQ(document->GetZipArchive().size(), 1u);
  EXPECT_EQ(document->GetZipArchive()[0], std::byte{3});
}

TEST(Document, CachesMayBeSetWhileOtherThreadsReadThem) {
  auto document = MakeDocument(Record("m", "e", 2));
  // The custom print form flag starts unset.
  EXPECT_FALSE(document->GetHasCustomPrintForm().has_value());
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const auto id = document->GetOneSDocumentId();
      // Any other length would mean a string read halfway through a write.
      EXPECT_TRUE(id.empty() || id.size() == 40) << id;
      (void)document->GetHasCustomPrintForm();
      (void)document->GetMessage();
    }
  });
  // The writer keeps changing both caches while the reader keeps reading them.
  for (int i = 0; i < 2000; ++i) {
    document->SetOneSDocumentId(std::string(40, static_cast<char>('a' + i % 26)));
    document->SetHasCustomPrintForm(i % 2 == 0);
  }
  stop = true;
  reader.join();
  // i = 1999 is odd, so the last flag set is false.
  EXPECT_EQ(document->GetHasCustomPrintForm(), false);
  // 1999 % 26 is 23, so the final id is forty copies of 'x'.
  EXPECT_EQ(document->GetOneSDocumentId(), std::string(40, static_cast<char>('a' + 1999 % 26)));
}

}  // namespace

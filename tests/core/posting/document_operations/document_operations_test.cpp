// Comments, timelines and signatures of a document read from a message of
// the loopback service.

#include "core/posting/document/document_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/document/message/resolution_request_denial_event.h"
#include "core/domain/document/message/signature.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "crypto/certificate.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "operations_fixture.h"
#include "support/cert_fixtures.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::zendra::api::GetDocuments;
using core::zendra::document::Document;
using core::zendra::document::DocumentOperations;
using core::zendra::document::EventList;
using core::zendra::document::message::EntityNodeType;
using core::zendra::document::message::ResolutionRequestDenialEvent;
using core::zendra::document::message::TimelineEvent;
using core::zendra::message::Entity;
using namespace operations;

// Builds a notice whose bytes really are CP1251, matching the encoding its XML declaration names.
// The literal is UTF-8 source text, and convert_to_string re-encodes it. The timeline and comment
// tests expect the Cyrillic back, with the character references &#171; and &#187; turned into «
// and ». So the reader must honour the declared codepage and resolve the references.
std::string Cp1251Notice() {
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Файл><Документ>"
      "<СвУведУточ><ТекстУведУточ>Неверная дата &#171;акта&#187;</ТекстУведУточ></СвУведУточ>"
      "<Подписант><ФИО Фамилия=\"Орлова\" Имя=\"Вера\"/></Подписант></Документ></Файл>";
  return zn1cutils::convert_to_string(utf8.size(), utf8.data(), "UTF-8", "CP1251");
}

// Copies the DER bytes into a std::string so they can be set as entity content.
std::string Bytes(const ztest::Der& der) { return std::string(der.begin(), der.end()); }

// Sets the content's data and its size together, with the size narrowed to 32 bits. Returns the
// same entity, so a caller can go on with setters such as set_signerboxid on the result.
proto::Events::Entity& WithContent(proto::Events::Entity& entity, const std::string& data) {
  entity.mutable_content()->set_size(static_cast<std::int32_t>(data.size()));
  entity.mutable_content()->set_data(data);
  return entity;
}

// Depth-first, pre-order search from the given entity. It returns the first entity whose id
// matches, or nullptr when no node in the subtree does. The tests use it to reach nested entities
// such as vs under v, or junk, directly.
std::shared_ptr<Entity> Find(const std::shared_ptr<Entity>& from, const std::string& id) {
  if (from->GetEntityId() == id) return from;
  for (const auto& child : from->GetChildren())
    if (auto found = Find(child, id)) return found;
  return nullptr;
}

// One event flattened into comparable fields. author and comment stay empty unless the event is a
// TimelineEvent or a ResolutionRequestDenialEvent, as for the external status x1.
struct Row {
  std::string id;
  EntityNodeType type;
  std::string author;
  std::string comment;
};

class DocumentOperationsTest : public BoxService {
 protected:
  // Everything is scripted before any fetch. The user u1's name is what the timeline expects for
  // r3, whose author user id u1 wins over its record author "не он". r1's user id u-missing is
  // absent from this list, so r1 keeps its record author instead.
  DocumentOperationsTest() {
    proto::OrganizationUsersList users;
    users.set_extratext2("");
    auto* user = users.add_users();
    user->set_id("u1");
    user->set_name("Петров Иван Ильич");
    user->set_extratext4("");
    auto* permissions = user->mutable_permissions();
    permissions->set_userdepartmentid("");
    permissions->set_isadministrator(false);
    permissions->set_cansigndocuments(true);
    permissions->set_canmanagecounteragents(false);
    permissions->set_canaddresolutions(true);
    permissions->set_canrequestresolutions(true);
    permissions->set_cancreatedocuments(true);
    permissions->mutable_authorizationpermission()->set_isblocked(false);
    permissions->set_candeleterestoredocuments(false);
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, users.SerializeAsString()));
    // Any content request gets an empty body. The tests count these requests to show that inline
    // contents needed none.
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, ""));

    // The sender's expected author is "Иванов Пётр Павлович", the surname joined with the given
    // name, not this common name. For the recipient both spellings give "Сидорова Анна".
    const auto sender = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Иванов Пётр"},
                                               {ztest::oid::kSurname, "Иванов"},
                                               {ztest::oid::kGivenName, "Пётр Павлович"}}));
    const auto recipient = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Сидорова Анна"},
                                                  {ztest::oid::kSurname, "Сидорова"},
                                                  {ztest::oid::kGivenName, "Анна"}}));
    const ztest::Der document{'d', 'o', 'c'};
    // The sender's signature covers the bytes "doc". GetBase64Signature must later return exactly
    // these stored bytes for the recipient's one.
    senderSignature = Bytes(ztest::SignedByAll(document, {&sender}));
    // Over other bytes: reading a signature does not verify it.
    recipientSignature = Bytes(ztest::SignedByAll(ztest::Der{'x'}, {&recipient}));

    // Message 1 carries document EntityId(1). Every entity below is added to this one letter
    // before it is served.
    auto letter = Letter(MessageId(1), {1});
    const auto doc = EntityId(1);
    // Moves the entity into the letter and returns a reference to the stored element, which the
    // caller then edits in place.
    const auto add = [&](proto::Events::Entity entity) -> proto::Events::Entity& {
      *letter.add_entities() = std::move(entity);
      return *letter.mutable_entities(letter.entities_size() - 1);
    };
    // The numeric kind travels with a parent id and a creation minute. The tests pair 5, 23, 24,
    // 25, 28 and 75 with the node types they expect, and never with any other meaning.
    const auto attachment = [&](const char* id, const std::string& parent, int type, int minute) -> auto& {
      return add(fixtures::Attachment(id, parent, type, fixtures::Minute(minute)));
    };
    // s1 is at minute 2, the same minute as the comment c1 below. The timeline folds c1 into s1's
    // row instead of giving it a row of its own.
    auto& s1 = WithContent(add(fixtures::Signature("s1", doc, fixtures::Minute(2))), senderSignature);
    s1.set_signerboxid(fixtures::kSenderBox);
    // s3 at minute 3 has no comment entity, so its timeline comment is empty.
    auto& s3 = WithContent(add(fixtures::Signature("s3", doc, fixtures::Minute(3))), recipientSignature);
    s3.set_signerboxid(fixtures::kRecipientBox);
    // c1 is also what GetComment(document, 0) returns.
    WithContent(attachment("c1", doc, 5, 2), "Примечание отправителя");
    // Created out of walk order; r2 and r3 at the same minute.
    auto& r1 = WithContent(attachment("r1", doc, 23, 10), "одобрено поздно");
    // r1 is created first but at minute 10, so the earliest-first order puts it last.
    r1.mutable_resolutioninfo()->set_resolutiontype(proto::Events::Approve);
    r1.mutable_resolutioninfo()->set_author("Автор из записи");
    r1.set_authoruserid("u-missing");
    // r2 and r3 share minute 5 and are expected in the order they were added, r2 then r3. So ties
    // keep their insertion order.
    auto& r2 = WithContent(attachment("r2", doc, 23, 5), "нет");
    r2.mutable_resolutioninfo()->set_resolutiontype(proto::Events::Disapprove);
    r2.mutable_resolutioninfo()->set_author("Отказавший");
    auto& r3 = WithContent(attachment("r3", doc, 23, 5), "в ту же минуту");
    r3.mutable_resolutioninfo()->set_resolutiontype(proto::Events::Approve);
    r3.mutable_resolutioninfo()->set_author("не он");
    r3.set_authoruserid("u1");
    // q1 at minute 4 is the only entry GetResolutionRequests returns.
    auto& q1 = WithContent(attachment("q1", doc, 24, 4), "подпишите");
    q1.mutable_resolutionrequestinfo()->set_requesttype(proto::Events::SignatureRequest);
    q1.mutable_resolutionrequestinfo()->set_author("Просящий");
    // d1's parent is q1, not the document. It still appears in the flat timeline at minute 6 and
    // among the request denials.
    auto& d1 = WithContent(attachment("d1", "q1", 25, 6), "не буду");
    d1.mutable_resolutionrequestdenialinfo()->set_author("Отклонивший");
    // x1 has no content. It appears only in GetExternalStatuses, with an empty author and comment,
    // and never in the timeline.
    attachment("x1", doc, 75, 7);
    // j1's author, "Орлова Вера", and its comment are both read from the notice XML, the author
    // from the Фамилия and Имя attributes.
    WithContent(attachment("j1", doc, 28, 8), Cp1251Notice());
    Serve(letter);
  }

  // Returns the message's first document, or nullptr when it has none; the tests assert non-null
  // first.
  std::shared_ptr<Document> Fetch(int message) {
    const auto documents = GetDocuments(context).GetByMessageId(MessageId(message));
    return documents.empty() ? nullptr : documents.front();
  }

  // The casts are tried in order, so an event of neither type keeps empty author and comment.
  static std::vector<Row> Rows(const EventList& events) {
    std::vector<Row> rows;
    for (const auto& event : events) {
      Row row{event->GetEntity()->GetEntityId(), event->GetNodeType(), "", ""};
      if (const auto timeline = std::dynamic_pointer_cast<TimelineEvent>(event)) {
        row.author = timeline->GetAuthor();
        row.comment = timeline->GetComment();
      } else if (const auto denial = std::dynamic_pointer_cast<ResolutionRequestDenialEvent>(event)) {
        row.author = denial->GetAuthor();
        row.comment = denial->GetComment();
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The size is asserted first, so the index loop never reads past either vector. SCOPED_TRACE
  // labels each failure with the expected id.
  static void ExpectRows(const EventList& events, const std::vector<Row>& expected) {
    const auto rows = Rows(events);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(expected[i].id);
      EXPECT_EQ(rows[i].id, expected[i].id);
      EXPECT_EQ(rows[i].type, expected[i].type);
      EXPECT_EQ(rows[i].author, expected[i].author);
      EXPECT_EQ(rows[i].comment, expected[i].comment);
    }
  }

  ztest::TestCa ca;
  std::string senderSignature;
  std::string recipientSignature;
  // context comes from the BoxService base, which is built before this member.
  DocumentOperations operations{context};
};

TEST_F(DocumentOperationsTest, TimelinesKeepEveryEventEarliestFirstWithAuthorsAndComments) {
  const auto document = Fetch(1);
  ASSERT_TRUE(document);
  // Earliest first: s1 (2), s3 (3), q1 (4), r2 (5), r3 (5), d1 (6), j1 (8), r1 (10). The comment
  // c1 and the external status x1 have no rows of their own.
  ExpectRows(operations.GetResolutions(document),
             {
                 {"s1", EntityNodeType::SignatureApprove, "Иванов Пётр Павлович", "Примечание отправителя"},
                 {"s3", EntityNodeType::SignatureApprove, "Сидорова Анна", ""},
                 {"q1", EntityNodeType::SignatureRequest, "Просящий", "подпишите"},
                 {"r2", EntityNodeType::ResolutionDisapprove, "Отказавший", "нет"},
                 {"r3", EntityNodeType::ResolutionApprove, "Петров Иван Ильич", "в ту же минуту"},
                 {"d1", EntityNodeType::SignatureRequestDisapprove, "Отклонивший", "не буду"},
                 {"j1", EntityNodeType::SignatureDisapprove, "Орлова Вера", "Неверная дата «акта»"},
                 {"r1", EntityNodeType::ResolutionApprove, "Автор из записи", "одобрено поздно"},
             });
  ExpectRows(operations.GetResolutionRequests(document),
             {{"q1", EntityNodeType::SignatureRequest, "Просящий", "подпишите"}});
  // A Disapprove resolution, r2, counts as a denial alongside d1, while the Approve resolutions do
  // not.
  ExpectRows(operations.GetResolutionRequestDenials(document),
             {{"r2", EntityNodeType::ResolutionDisapprove, "Отказавший", "нет"},
              {"d1", EntityNodeType::SignatureRequestDisapprove, "Отклонивший", "не буду"}});
  ExpectRows(operations.GetExternalStatuses(document), {{"x1", EntityNodeType::ExternalStatus, "", ""}});
  // Everything came inline with the message, which was read once.
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 1u);
  // No content request at all, because every content came inline with the message.
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());
}

TEST_F(DocumentOperationsTest, CommentsByKind) {
  const auto document = Fetch(1);
  ASSERT_TRUE(document);
  // The request count is taken first, so the check below shows that kind 5 is answered without
  // contacting the service.
  const auto before = service.request_count();
  EXPECT_EQ(operations.GetComment(document, 5), "");
  EXPECT_EQ(service.request_count(), before);

  // Kind 0 is the sender's signature comment (c1), and kind 1 the notice text decoded from CP1251.
  // Kinds 2 and 3 give empty strings here.
  EXPECT_EQ(operations.GetComment(document, 0), "Примечание отправителя");
  EXPECT_EQ(operations.GetComment(document, 1), "Неверная дата «акта»");
  EXPECT_EQ(operations.GetComment(document, 2), "");
  // The recipient's own signature directly on the document has no comment.
  EXPECT_EQ(operations.GetComment(document, 3), "");

  // Without an attachment comment the sender's signature has none.
  auto bare = Letter(MessageId(2), {2});
  // This signature has no comment attachment at minute 2, so kind 0 is empty below.
  WithContent(*bare.add_entities() = fixtures::Signature("s", EntityId(2), fixtures::Minute(2)), senderSignature)
      .set_signerboxid(fixtures::kSenderBox);
  // A signed revocation request without a resolution request child.
  auto& revocation = *bare.add_entities() = fixtures::Attachment("v", EntityId(2), 29, fixtures::Minute(3));
  // The revocation v has a comment child vc and a signature vs, but no resolution request child.
  revocation.mutable_revocationrequestinfo()->set_initiatorboxid(fixtures::kSenderBox);
  WithContent(*bare.add_entities() = fixtures::Attachment("vc", "v", 5, fixtures::Minute(3)), "не видно");
  *bare.add_entities() = fixtures::Signature("vs", "v", fixtures::Minute(4));
  Serve(bare);
  const auto second = Fetch(2);
  ASSERT_TRUE(second);
  // Neither the sender kind nor vs picks up vc as its comment.
  EXPECT_EQ(operations.GetComment(second, 0), "");
  EXPECT_EQ(operations.GetEntityComment(Find(second->GetMessage()->GetRoot(), "vs")), "");
}

TEST_F(DocumentOperationsTest, SignaturesAreParsedFromTheChosenEntity) {
  const auto document = Fetch(1);
  ASSERT_TRUE(document);
  // Index 0 selects s1 and index 1 selects s3. No third signature exists, so index 2 gives null.
  const auto sender = operations.GetSignature(document, 0, false);
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->GetEntity()->GetEntityId(), "s1");
  // The subject name is parsed from the CMS certificate as surname plus given name.
  EXPECT_EQ(sender->GetCertificate()->GetSubject().Name, "Иванов Пётр Павлович");
  const auto recipient = operations.GetSignature(document, 1, false);
  ASSERT_TRUE(recipient);
  EXPECT_EQ(recipient->GetCertificate()->GetSubject().Name, "Сидорова Анна");
  EXPECT_FALSE(operations.GetSignature(document, 2, false));
  EXPECT_EQ(operations.GetSignatureEntity(document, 1, false)->GetEntityId(), "s3");
  EXPECT_FALSE(operations.GetSignatureEntity(document, 2, false));

  // The expected value is the Base64 of the raw stored signature bytes.
  const auto base64 = core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(recipientSignature.data()),
                                                    recipientSignature.size());
  EXPECT_EQ(operations.GetBase64Signature(document, 1, false), base64);
  EXPECT_EQ(operations.GetBase64Signature(document, 2, false), "");

  // The original signatures come with a fresh message the document does not keep.
  const auto cached = document->GetMessage();
  // With true, one more GetMessage request goes out, yet the document's cached message pointer is
  // unchanged afterwards.
  const auto fetched = Sent("/V5/GetMessage").size();
  EXPECT_EQ(operations.GetBase64Signature(document, 1, true), base64);
  EXPECT_EQ(Sent("/V5/GetMessage").size(), fetched + 1);
  EXPECT_EQ(document->GetMessage(), cached);

  // Empty or unparsable content gives no signature and no author.
  auto letter = Letter(MessageId(3), {3});
  *letter.add_entities() = fixtures::Signature("empty", EntityId(3), fixtures::Minute(2));
  // "junk" carries content that is not CMS, while "empty" carries none.
  WithContent(*letter.add_entities() = fixtures::Signature("junk", EntityId(3), fixtures::Minute(3)), "not cms");
  Serve(letter);
  const auto unsigned_ = Fetch(3);
  ASSERT_TRUE(unsigned_);
  EXPECT_FALSE(operations.GetSignature(unsigned_, 0, false));
  // Exactly one content request goes out, answered with the fixture's empty body, and still no
  // signature is parsed.
  EXPECT_EQ(Sent("/V4/GetEntityContent").size(), 1u);
  // An unparsable signature yields an empty author rather than an exception.
  EXPECT_EQ(operations.GetEntityAuthor(Find(unsigned_->GetMessage()->GetRoot(), "junk")), "");
}

TEST_F(DocumentOperationsTest, AMalformedNoticeFailsTheTimeline) {
  // The declared encoding utf-7 is not a codepage the notice reader knows.
  auto letter = Letter(MessageId(4), {4});
  WithContent(*letter.add_entities() = fixtures::Attachment("n", EntityId(4), 28, fixtures::Minute(2)),
              "<?xml version=\"1.0\" encoding=\"utf-7\"?><Файл/>");
  Serve(letter);
  const auto document = Fetch(4);
  ASSERT_TRUE(document);
  try {
    // The BabelException escapes GetResolutions, so one bad notice fails the whole timeline.
    operations.GetResolutions(document);
    ADD_FAILURE() << "no error";
  } catch (const babel::BabelException& error) {
    EXPECT_EQ(std::string(error.message), "unknown codepage");
  }
  // GetComment for kind 2 returns empty on the same document and does not throw.
  EXPECT_EQ(operations.GetComment(document, 2), "");
}

}  // namespace

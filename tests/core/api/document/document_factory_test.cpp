// Documents built through the box context from a message, a document record
// and a docflow reply: the type from the box's catalogue and the parties'
// boxes from the service, against the loopback service.

#include "core/api/document/document_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/message.h"
#include "document_fixtures.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using core::zendra::api::MakeDocument;
using core::zendra::api::MakeDocuments;
using core::zendra::document::Document;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using namespace document_fixtures;
namespace proto = Zendra::Api::Proto;

// Neither the sender id nor the own box, so the GetBox handler answers 404 for it and the box made
// from that reply keeps only this id.
constexpr char kUnknownBox[] = "ffffffff-ffff-ffff-ffff-ffffffffffff";

// The catalogue knows the UTD type; the service knows the sender's box and
// our own, and answers 404 for any other. The boxes it gives stay in the
// process-wide cache, so the sender's box id is this test's own.
class DocumentFactory : public ::testing::Test {
 protected:
  // Both replies are scripted before any test body runs, and the context below points at the same
  // service, so every catalogue or box lookup a test triggers reaches these handlers and is
  // recorded for Sent.
  DocumentFactory() {
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = UtdType();
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    // The sender id is copied into the lambda, so the handler keeps the id of this fixture
    // instance; the match is on the whole target, so any other query string falls through to the
    // 404.
    service.Handle("GET", "/GetBox", [sender = kSenderBox](const Received& request, std::size_t) {
      for (const std::string& id : {sender, std::string(kOwnBox)}) {
        if (request.target != "/GetBox?boxId=" + id) continue;
        proto::Box box;
        box.set_boxid(id);
        box.set_extratext2("");
        box.set_extratext6("");
        auto* organization = box.mutable_organization();
        // substr(24) keeps the last twelve characters of a 36-character GUID, so each box gets a
        // distinct organization id.
        organization->set_orgid("0000000a-0000-0000-0000-" + id.substr(24));
        organization->set_inn("7700000002");
        // This name marks a box as fetched from the service, because fixture boxes from MakeBox
        // are named "Org " plus one character instead.
        organization->set_shortname("Org of " + id);
        organization->set_counteragentscope(proto::AllOrganizations);
        organization->set_fnsparticipantid("2BM-" + id);
        organization->set_isroaming(false);
        return Reply::With(200, box.SerializeAsString());
      }
      return Reply::With(404, "no such box");
    });
  }

  // Counts the recorded requests whose target equals the given one exactly, query string included;
  // each match adds its bool as one.
  std::size_t Sent(const std::string& target) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.target == target;
    return count;
  }

  // Members are built in declaration order, so this id exists before the constructor body captures
  // it, and the service exists before the context takes its url.
  const std::string kSenderBox = api_test::NewId();
  TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = MakeContext(service.url());
};

TEST_F(DocumentFactory, AMessageGivesOneDocumentPerTreeWithItsBoxesAndItsTree) {
  auto letter = fixtures::LetterWithTwoDocuments();
  for (auto& entity : *letter->mutable_entities())
    if (entity.entityid() == "doc1" || entity.entityid() == "doc2")
      *entity.mutable_documentinfo() = Record(fixtures::kMessageId, entity.entityid(), 1, kSenderBox);
  // The message is read from the context's own box, the same box each document is later expected
  // to report from GetBox.
  const core::zendra::message::Message message(context->GetBox(), letter);

  const auto documents = MakeDocuments(*context, message);
  ASSERT_EQ(documents.size(), 2u);
  std::vector<std::string> ids;
  for (const auto& document : documents) {
    ids.push_back(document->GetDocumentId().entityId);
    // Each document must hold the very tree object the message finds for its entity id.
    EXPECT_EQ(document->GetMessage(), message.FindTree(document->GetDocumentId().entityId));
    EXPECT_EQ(document->GetBox(), context->GetBox());
    ASSERT_TRUE(document->GetFromBox());
    EXPECT_EQ(document->GetFromBox()->GetName(), "Org of " + kSenderBox);
    ASSERT_TRUE(document->GetToBox());
    EXPECT_EQ(document->GetToBox()->GetBoxId().Text(), kOwnBox);
    // The records carry no proxy box id, so no proxy box is expected and none is requested.
    EXPECT_EQ(document->GetProxyBox(), nullptr);
    EXPECT_EQ(document->GetParticipantRole(), Document::kRoleRecipient);
    // The label is the catalogue's title for the type, so it can only come from the scripted
    // GetDocumentTypes reply.
    EXPECT_EQ(document->GetTypeInfo().GetLabel(), "УПД");
  }
  // Documents come back in the order of the letter's trees.
  EXPECT_EQ(ids, (std::vector<std::string>{"doc1", "doc2"}));
  // The catalogue is read once, each box once, and the null proxy never.
  EXPECT_EQ(Sent("/V2/GetDocumentTypes?boxId=" + std::string(kOwnBox)), 1u);
  EXPECT_EQ(Sent("/GetBox?boxId=" + kSenderBox), 1u);
  EXPECT_EQ(Sent("/GetBox?boxId=00000000-0000-0000-0000-000000000000"), 0u);
}

// Direction 3 with the default counteragent kOtherBox: the expectations show neither side taken
// from the record, both falling back to the context's own box.
TEST_F(DocumentFactory, ARecordThatKnowsNeitherSideHasOurBoxOnBoth) {
  const auto document = MakeDocument(*context, Record("m", "e", 3));
  ASSERT_TRUE(document->GetFromBox());
  EXPECT_EQ(document->GetFromBox()->GetBoxId().Text(), kOwnBox);
  // Both sides are the same box object, not two equal ones.
  EXPECT_EQ(document->GetToBox(), document->GetFromBox());
  // A document made from a bare record has no message tree.
  EXPECT_EQ(document->GetMessage(), nullptr);
}

// With direction 2 the counteragent is the recipient; the 404 for its id still yields a box,
// holding the id and an empty name.
TEST_F(DocumentFactory, ABoxTheServiceDoesNotKnowCarriesOnlyItsId) {
  auto record = Record("m", "e", 2, kUnknownBox);
  record.set_proxyboxid(kUnknownBox);
  const auto document = MakeDocument(*context, record);
  ASSERT_TRUE(document->GetToBox());
  EXPECT_EQ(document->GetToBox()->GetBoxId().Text(), kUnknownBox);
  EXPECT_EQ(document->GetToBox()->GetName(), "");
  ASSERT_TRUE(document->GetProxyBox());
  EXPECT_EQ(document->GetProxyBox()->GetBoxId().Text(), kUnknownBox);
}

// The participants come straight from the reply here, not from a direction and a counteragent id.
TEST_F(DocumentFactory, ADocflowReplyNamesAllThreeParties) {
  proto::Docflow::DocumentWithDocflowV3 reply;
  reply.mutable_documentid()->set_messageid("m");
  reply.mutable_documentid()->set_entityid("e");
  auto* info = reply.mutable_documentinfo();
  info->mutable_fullversion()->set_typenamedid("UniversalTransferDocument");
  info->mutable_fullversion()->set_function("СЧФДОП");
  info->mutable_fullversion()->set_version("utd970");
  info->set_documentdirection(proto::Documents::Inbound);
  info->mutable_documentparticipants()->mutable_sender()->set_boxid(kSenderBox);
  info->mutable_documentparticipants()->mutable_recipient()->set_boxid(kUnknownBox);
  // Our own box as proxy makes the role the proxy's, even though the direction is inbound.
  info->mutable_documentparticipants()->mutable_proxy()->set_boxid(kOwnBox);
  // Only creates an empty primary status, so the docflow status is present in the reply.
  reply.mutable_docflow()->mutable_docflowstatus()->mutable_primarystatus();

  const auto document = MakeDocument(*context, reply);
  EXPECT_EQ(document->GetFromBox()->GetName(), "Org of " + kSenderBox);
  EXPECT_EQ(document->GetToBox()->GetBoxId().Text(), kUnknownBox);
  EXPECT_EQ(document->GetProxyBox()->GetBoxId().Text(), kOwnBox);
  EXPECT_EQ(document->GetParticipantRole(), Document::kRoleProxy);
  EXPECT_EQ(document->GetType(), 0);
}

// One record with an unsupported version fails the whole call, so no partial list of documents
// comes back.
TEST_F(DocumentFactory, AnUnknownTypeBuildsNothingOfTheMessage) {
  auto letter = fixtures::LetterWithTwoDocuments();
  for (auto& entity : *letter->mutable_entities()) {
    if (entity.entityid() == "doc1") *entity.mutable_documentinfo() = Record(fixtures::kMessageId, "doc1", 1);
    if (entity.entityid() == "doc2") {
      auto record = Record(fixtures::kMessageId, "doc2", 1);
      // utd999 is absent from the catalogue, which lists only utd970 under this function.
      record.set_version("utd999");
      *entity.mutable_documentinfo() = record;
    }
  }
  const core::zendra::message::Message message(context->GetBox(), letter);
  // FAIL marks the test failed if MakeDocuments returns; the catch then checks the error code
  // text.
  try {
    MakeDocuments(*context, message);
    FAIL() << "built";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_STREQ(e.what(), "E_UNSUPPORTED_DOCUMENT_TYPE");
  }
}

}  // namespace

// The docflow replies, checked against bytes built by hand from field numbers
// and wire types.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/docflow/docflow.pb.h"

namespace docflow = Zendra::Api::Proto::Docflow;
namespace documents = Zendra::Api::Proto::Documents;
namespace events = Zendra::Api::Proto::Events;

namespace {

using Fields = std::vector<std::pair<int, std::string>>;

// Concatenates the encoded fields in list order, leaving out each entry whose number equals skip;
// the default 0 drops nothing, since field numbers start at 1.
std::string Join(const Fields& fields, int skip = 0) {
  std::string out;
  for (const auto& [number, bytes] : fields)
    if (number != skip) out += bytes;
  return out;
}

// Lists the fields of a DocumentInfoV3 as pairs of number and encoded record, in ascending order,
// so Join yields a message the strict parse accepts and tests can drop one field at a time.
Fields DocumentInfoV3Fields() {
  // The participants hold a sender in field 1 plus field 4, which DocumentParticipants needs
  // before it counts as complete.
  const std::string participants = wire::bytes(1, wire::bytes(1, "from")) + wire::vint(4, 0);
  return {
      {1, wire::bytes(1, wire::bytes(1, "UniversalTransferDocument") + wire::bytes(2, "invoice") +
                             wire::bytes(3, "utd820_05_01_01"))},
      {2, wire::vint(2, 2)},
      {3, wire::vint(3, 0)},
      {4, wire::bytes(4, participants)},
      {5, wire::vint(5, 2)},
      {6, wire::bytes(6, "x")},
      {7, wire::bytes(7, "custom")},
      {10, wire::bytes(10, "")},
      {11, wire::bytes(11, wire::vint(1, 0) + wire::bytes(2, "packet"))},
      {12, wire::vint(12, 1)},
      {13, wire::vint(13, 0)},
      {14, wire::vint(14, 0)},
  };
}

// Builds a DocflowV3 from a sender title in field 1, a recipient response in field 5 and a field
// 14 record holding one empty field 1.
Fields DocflowV3Fields() {
  const std::string attachment = wire::bytes(1, wire::bytes(2, "a.xml") + wire::bytes(3, "Title")) +
                                 wire::bytes(4, "content-type");
  // The sender title holds field 1, the attachment in field 2 and field 6, which the tests read
  // back as SenderSignatureCheckedAndValid.
  const std::string sender_title = wire::vint(1, 1) + wire::bytes(2, attachment) + wire::vint(6, 3);
  return {
      {1, wire::bytes(1, sender_title)},
      {5, wire::bytes(5, wire::vint(1, 0) + wire::vint(7, 2))},
      {14, wire::bytes(14, wire::bytes(1, ""))},
  };
}

// Assembles a DocumentWithDocflowV3 from its id, an event with a timestamp, the document info and
// the docflow; index 2 is field 3 and index 3 is field 4, and the wrappers in the required-field
// test replace entries by that position.
Fields DocumentWithDocflowV3Fields() {
  return {
      {1, wire::bytes(1, wire::bytes(1, "m") + wire::bytes(2, "e"))},
      {2, wire::bytes(2, wire::bytes(1, "event") + wire::bytes(2, wire::fixed64(1, 1)))},
      {3, wire::bytes(3, Join(DocumentInfoV3Fields()))},
      {4, wire::bytes(4, Join(DocflowV3Fields()))},
  };
}

}  // namespace

TEST(DocflowSchema, DocumentWithDocflowV3ParsesFromHandBuiltBytes) {
  docflow::GetDocflowsByPacketIdResponseV3 page;
  // Each fetched entry wraps the document in field 1 beside a field 2, and the page adds field 2
  // as its next index key.
  const std::string fetched = wire::bytes(1, Join(DocumentWithDocflowV3Fields())) + wire::bytes(2, "f");
  ASSERT_TRUE(page.ParseFromString(wire::bytes(1, fetched) + wire::bytes(2, "next")));
  ASSERT_EQ(page.documents_size(), 1);
  EXPECT_EQ(page.nextindexkey(), "next");

  // The expectations below tie each getter to the hand-built record it reads; for example, packet
  // info field 1 set to 0 reads back as events::Unknown.
  const docflow::DocumentWithDocflowV3& document = page.documents(0).document();
  EXPECT_EQ(document.documentid().entityid(), "e");
  const docflow::DocumentInfoV3& info = document.documentinfo();
  EXPECT_EQ(info.fullversion().typenamedid(), "UniversalTransferDocument");
  EXPECT_EQ(info.fullversion().version(), "utd820_05_01_01");
  EXPECT_EQ(info.messagetype(), documents::Draft);
  EXPECT_EQ(info.documentdirection(), documents::Outbound);
  EXPECT_EQ(info.documentparticipants().sender().boxid(), "from");
  // The participants carry only a sender, so the recipient stays absent.
  EXPECT_FALSE(info.documentparticipants().has_recipient());
  EXPECT_EQ(info.packetinfo().lockmode(), events::Unknown);
  EXPECT_EQ(info.packetinfo().packetid(), "packet");
  EXPECT_TRUE(info.isread());
  EXPECT_FALSE(info.has_letterinfo());

  const docflow::DocflowV3& flow = document.docflow();
  EXPECT_EQ(flow.sendertitle().attachment().attachment().filename(), "a.xml");
  EXPECT_EQ(flow.sendertitle().sendersignaturestatus(), documents::SenderSignatureCheckedAndValid);
  EXPECT_EQ(flow.recipientresponse().status(), documents::WaitingForRecipientSignature);
  EXPECT_FALSE(flow.has_proxyresponse());
}

// Leaving out any one field of the tree makes the reply fail exactly when that
// field is required, including the ones the system never reads.
TEST(DocflowSchema, RequiredFieldsOfTheV3Tree) {
  // what labels the trace, fields lists one level's records, required holds the numbers whose
  // absence must fail the strict parse, and wrap embeds the level's bytes into a whole document.
  struct Level {
    const char* what;
    Fields fields;
    std::set<int> required;
    std::function<std::string(const std::string&)> wrap;
  };
  const std::vector<Level> levels = {
      {"document", DocumentWithDocflowV3Fields(), {1, 2, 3, 4}, [](const std::string& b) { return b; }},
      {"document info", DocumentInfoV3Fields(), {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14},
       [](const std::string& b) {
         Fields f = DocumentWithDocflowV3Fields();
         // Index 2 of the document list is field 3, so this swaps in the reduced document info and
         // keeps the id, event and docflow.
         f[2].second = wire::bytes(3, b);
         return Join(f);
       }},
      {"docflow", DocflowV3Fields(), {1, 14},
       [](const std::string& b) {
         Fields f = DocumentWithDocflowV3Fields();
         // Index 3 is field 4, so only the docflow is replaced.
         f[3].second = wire::bytes(4, b);
         return Join(f);
       }},
  };
  for (const auto& level : levels) {
    for (const auto& [number, bytes] : level.fields) {
      SCOPED_TRACE(std::string(level.what) + " without field " + std::to_string(number));
      docflow::GetDocflowBatchResponseV3 reply;
      // One field is dropped, the rest is wrapped up to a document and put in field 1 of a batch
      // reply; the strict parse must succeed exactly when the dropped number is not in required,
      // so document info without field 7 parses but without field 1 fails.
      const bool parsed = reply.ParseFromString(wire::bytes(1, level.wrap(Join(level.fields, number))));
      EXPECT_EQ(parsed, level.required.count(number) == 0);
    }
  }

  // Deeper: field 4 of the participants, field 6 of the sender title.
  docflow::DocumentParticipants participants;
  // Participants holding only a sender lack field 4 and stay incomplete.
  ASSERT_TRUE(participants.ParsePartialFromString(wire::bytes(1, wire::bytes(1, "from"))));
  EXPECT_FALSE(participants.IsInitialized());
  docflow::SenderTitleDocflow title;
  ASSERT_TRUE(title.ParsePartialFromString(wire::vint(1, 1) + wire::bytes(2, wire::bytes(1, "") + wire::bytes(4, "c"))));
  EXPECT_FALSE(title.IsInitialized());
  docflow::SignatureV3 signature;
  // Fields 1, 3 and 4 are not enough; adding field 5 with value 0 completes the signature.
  ASSERT_TRUE(signature.ParsePartialFromString(wire::bytes(1, "") + wire::bytes(3, "b") + wire::bytes(4, "u")));
  EXPECT_FALSE(signature.IsInitialized());
  ASSERT_TRUE(signature.ParseFromString(wire::bytes(1, "") + wire::bytes(3, "b") + wire::bytes(4, "u") + wire::vint(5, 0)));
}

TEST(DocflowSchema, ClosedEnumerationsKeepOutOfRangeValuesAside) {
  docflow::ParticipantResponseDocflow response;
  // Value 7 for field 7 is rejected, so the required status is absent and the response is
  // incomplete.
  ASSERT_TRUE(response.ParsePartialFromString(wire::vint(1, 1) + wire::vint(7, 7)));
  EXPECT_FALSE(response.has_status());
  EXPECT_FALSE(response.IsInitialized());
  // A second field 7 with value 3 is accepted and completes the message, while the rejected 7
  // stays among the unknown fields.
  ASSERT_TRUE(response.ParseFromString(wire::vint(1, 1) + wire::vint(7, 7) + wire::vint(7, 3)));
  EXPECT_EQ(response.status(), documents::WithRecipientSignature);
  EXPECT_EQ(response.unknown_fields(), wire::vint(7, 7));

  docflow::ResolutionDocflowV3 resolution;
  // Status 12 is rejected, so the getter shows the default UnknownStatus and the required field
  // counts as missing; 11 is accepted.
  ASSERT_TRUE(resolution.ParsePartialFromString(wire::vint(1, 0) + wire::bytes(2, "p") + wire::vint(3, 12)));
  EXPECT_EQ(resolution.resolutionstatus(), docflow::UnknownStatus);
  EXPECT_FALSE(resolution.IsInitialized());
  ASSERT_TRUE(resolution.ParseFromString(wire::vint(1, 0) + wire::bytes(2, "p") + wire::vint(3, 11)));
  EXPECT_EQ(resolution.resolutionstatus(), docflow::ActionsRequested);

  const std::string entity_and_target = wire::bytes(1, "") + wire::bytes(2, "");
  docflow::ResolutionRequestV3 request;
  // Field 6 is a repeated enum: 3 and 1 are kept in order, 9 moves to the unknown fields, and with
  // field 4 unset the request is incomplete.
  ASSERT_TRUE(request.ParsePartialFromString(entity_and_target + wire::vint(6, 3) + wire::vint(6, 9) + wire::vint(6, 1)));
  EXPECT_EQ(request.requesttype(), events::UnknownResolutionRequestType);
  EXPECT_FALSE(request.IsInitialized());
  ASSERT_EQ(request.actions_size(), 2);
  EXPECT_EQ(request.actions(0), events::SignWithApprovementSignature);
  EXPECT_EQ(request.actions(1), events::ApproveAction);
  EXPECT_EQ(request.unknown_fields(), wire::vint(6, 9));
  // In field 4, -2 is rejected and leaves the request incomplete, while -1 is accepted and the
  // strict parse succeeds.
  ASSERT_TRUE(request.ParsePartialFromString(entity_and_target + wire::vint(4, -2)));
  EXPECT_FALSE(request.IsInitialized());
  ASSERT_TRUE(request.ParseFromString(entity_and_target + wire::vint(4, -1)));

  docflow::ResolutionV3 resolved;
  EXPECT_EQ(resolved.resolutiontype(), events::UnknownResolutionType);

  docflow::SignaturePowerOfAttorney poa;
  // Value 4 is rejected, leaving sendingtype absent and its getter at 0.
  ASSERT_TRUE(poa.ParsePartialFromString(wire::vint(6, 4)));
  EXPECT_FALSE(poa.has_sendingtype());
  EXPECT_EQ(poa.sendingtype(), 0);

  docflow::DocumentInfo legacy;
  EXPECT_EQ(legacy.documenttype(), documents::DocumentTypeEnum::UnknownDocumentType);
  // The legacy document type reads 2 back as UnknownDocumentType, stores 50 and rejects 51,
  // leaving the field absent.
  ASSERT_TRUE(legacy.ParsePartialFromString(wire::vint(1, 2)));
  EXPECT_EQ(legacy.documenttype(), documents::DocumentTypeEnum::UnknownDocumentType);
  ASSERT_TRUE(legacy.ParsePartialFromString(wire::vint(1, 50)));
  EXPECT_EQ(legacy.documenttype(), documents::DocumentTypeEnum::UniversalCorrectionDocumentRevision);
  ASSERT_TRUE(legacy.ParsePartialFromString(wire::vint(1, 51)));
  EXPECT_FALSE(legacy.has_documenttype());
}

TEST(DocflowSchema, UnknownFieldsAreWrittenBackAfterKnownOnes) {
  docflow::DocflowV3 flow;
  const Fields fields = DocflowV3Fields();
  const std::string field3 = wire::bytes(3, "?");
  // Field 3 is not declared in DocflowV3; placed first on input, it is written after all known
  // fields.
  ASSERT_TRUE(flow.ParseFromString(field3 + Join(fields)));
  EXPECT_EQ(flow.SerializeAsString(), Join(fields) + field3);

  // A message without fields keeps whatever arrives in it.
  const std::string anything = wire::vint(1, 1) + wire::bytes(2, "x") + wire::fixed64(3, 7);
  docflow::ResolutionDocflow resolution;
  // With no declared fields, every record is unknown and comes back byte for byte in its input
  // order.
  ASSERT_TRUE(resolution.ParseFromString(anything));
  EXPECT_EQ(resolution.SerializeAsString(), anything);
}

TEST(DocflowSchema, QueryRequestsAndTheirDefaults) {
  docflow::GetDocflowsByPacketIdRequest packet;
  packet.set_packetid("p-1");
  // extranumber2 defaults to 100, but unset fields are not written, so only packetid appears.
  EXPECT_EQ(packet.SerializeAsString(), wire::bytes(1, "p-1"));
  EXPECT_EQ(packet.extranumber2(), 100);
  packet.set_afterindexkey("k");
  // afterindexkey is field 4 and is written after field 1.
  EXPECT_EQ(packet.SerializeAsString(), wire::bytes(1, "p-1") + wire::bytes(4, "k"));

  docflow::SearchDocflowsRequest search;
  // After parsing only field 1, the unset fields still return their declared defaults, 100 and
  // SearchScopeAny.
  ASSERT_TRUE(search.ParseFromString(wire::bytes(1, "q")));
  EXPECT_EQ(search.extranumber2(), 100);
  EXPECT_EQ(search.searchscope(), docflow::SearchScopeAny);
  EXPECT_EQ(docflow::GetDocflowEventsRequest().extranumber11(), 100);

  docflow::GetDocflowBatchRequest batch;
  auto* id = batch.add_requests()->mutable_documentid();
  id->set_messageid("m");
  id->set_entityid("e");
  // The id sits three records deep: field 1 of the batch, field 1 of the request, then fields 1
  // and 2 of the id.
  EXPECT_EQ(batch.SerializeAsString(), wire::bytes(1, wire::bytes(1, wire::bytes(1, "m") + wire::bytes(2, "e"))));
  EXPECT_EQ(batch.GetTypeName(), "Zendra.Api.Proto.Docflow.GetDocflowBatchRequest");
}

TEST(DocflowSchema, LegacyDocflowTree) {
  docflow::OutboundUniversalTransferDocumentDocflow outbound;
  outbound.set_flag17(true);
  // The expected bytes are written out literally rather than through the wire helpers.
  EXPECT_EQ(outbound.SerializeAsString(), std::string("\x88\x01\x01", 3));

  // A timestamp without its ticks spoils the docflow at any depth.
  docflow::InboundInvoiceDocflow inbound;
  // Field 1 alone makes a complete InboundInvoiceDocflow.
  EXPECT_TRUE(inbound.ParseFromString(wire::vint(1, 1)));
  ASSERT_TRUE(inbound.ParsePartialFromString(wire::bytes(5, "")));
  EXPECT_FALSE(inbound.IsInitialized());
  ASSERT_TRUE(inbound.ParsePartialFromString(wire::bytes(3, wire::bytes(3, wire::bytes(2, wire::bytes(1, wire::bytes(1, wire::bytes(2, ""))))))));
  EXPECT_FALSE(inbound.IsInitialized());

  docflow::Docflow legacy;
  // An empty body is a complete legacy Docflow, and serializing it gives an empty string back.
  ASSERT_TRUE(legacy.ParseFromString(""));
  EXPECT_EQ(legacy.customdata_size(), 0);
  EXPECT_EQ(legacy.SerializeAsString(), "");

  // The document information family: field 18 of DocumentInfo, the function of
  // the transfer documents and both dates of a supplementary agreement are required.
  docflow::DocumentWithDocflow document;
  // Field 4 holds document info with only field 1 set to 41; it is incomplete until field 18 is
  // added.
  ASSERT_TRUE(document.ParsePartialFromString(wire::bytes(4, wire::vint(1, 41))));
  EXPECT_FALSE(document.IsInitialized());
  ASSERT_TRUE(document.ParseFromString(wire::bytes(4, wire::vint(1, 41) + wire::bytes(18, "t"))));

  docflow::DocumentInfo info;
  // Field 15 holding only its field 1 leaves the info incomplete, while field 15 holding only
  // field 5 passes, so field 5 is the required one inside it.
  ASSERT_TRUE(info.ParsePartialFromString(wire::bytes(15, wire::bytes(1, "10")) + wire::bytes(18, "t")));
  EXPECT_FALSE(info.IsInitialized());
  ASSERT_TRUE(info.ParseFromString(wire::bytes(10, "") + wire::bytes(15, wire::vint(5, 2)) + wire::bytes(18, "t")));
  // Field 14 needs both its field 2 and field 3; with only field 2 the info stays incomplete.
  ASSERT_TRUE(info.ParsePartialFromString(wire::bytes(14, wire::bytes(2, "")) + wire::bytes(18, "t")));
  EXPECT_FALSE(info.IsInitialized());
  ASSERT_TRUE(info.ParseFromString(wire::bytes(14, wire::bytes(2, "") + wire::bytes(3, "")) + wire::bytes(18, "t")));
}

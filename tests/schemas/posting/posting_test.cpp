// The request bodies that the system posts, checked against bytes built by hand
// from field numbers and wire types.
#include <gtest/gtest.h>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace events = Zendra::Api::Proto::Events;

namespace {

// Builds the body of a document id as two nested byte fields: the message id at field 1 and the
// entity id at field 2. The tests wrap it wherever an id sits inside a request, such as initial
// document ids and patched document ids.
std::string Id(const std::string& message, const std::string& entity) {
  return wire::bytes(1, message) + wire::bytes(2, entity);
}

}  // namespace

// A message as the posting builder fills it: the flags it always writes go out
// even at their defaults, empty Function and Version go out with length 0, and
// the false per-document flags do not go out at all.
TEST(PostingSchema, MessageToPostGoldenBytes) {
  // The setters run in an order unlike the field numbers. The expected bytes below follow the
  // field numbers, so the test also checks that serialization sorts fields. Every draft flag is
  // set explicitly, even the false ones, because only fields that have been set are written.
  events::MessageToPost message;
  message.set_fromboxid("from");
  message.set_toboxid("to");
  message.set_isdraft(false);
  message.set_lockdraft(false);
  message.set_strictdraftvalidation(true);
  message.set_isinternal(false);
  message.set_delaysend(false);
  message.set_lockmode(events::None);

  events::DocumentAttachment* document = message.add_documentattachments();
  document->set_typenamedid("XmlTorg12");
  document->set_function("");
  document->set_version("");
  document->mutable_signedcontent()->set_content("abc");
  // The signature contains a zero byte, so the string is built with an explicit length of 2.
  // Building it from the literal alone would stop at that byte and leave a single byte.
  document->mutable_signedcontent()->set_signature(std::string("\x30\x00", 2));
  auto* initial = document->add_initialdocumentids();
  initial->set_messageid("m");
  initial->set_entityid("e");
  auto* item = document->add_metadata();
  item->set_key("k");
  item->set_value("v");
  document->set_workflowid(5);
  // Checking completeness first means a missing required field fails here, not as a puzzling byte
  // mismatch below.
  ASSERT_TRUE(message.IsInitialized());

  // Signed content (1) holds the content at 1 and the signature at 2. The initial id sits at 5;
  // type, function and version sit at 12 to 14; the metadata item is at 15; the workflow id 5 is a
  // varint at 16. Function and version appear as keys followed by length 0.
  const std::string attachment = wire::bytes(1, wire::bytes(1, "abc") + wire::bytes(2, std::string("\x30\x00", 2))) +
                                 wire::bytes(5, Id("m", "e")) + wire::bytes(12, "XmlTorg12") + wire::bytes(13, "") +
                                 wire::bytes(14, "") + wire::bytes(15, wire::bytes(1, "k") + wire::bytes(2, "v")) +
                                 wire::vint(16, 5);
  // Flags 13, 14, 16 and 18 go out as 0 and StrictDraftValidation (15) as 1. The attachment is
  // field 34, and lock mode None is written as 1 at field 35.
  const std::string expected = wire::bytes(1, "from") + wire::bytes(2, "to") + wire::vint(13, 0) + wire::vint(14, 0) +
                               wire::vint(15, 1) + wire::vint(16, 0) + wire::vint(18, 0) +
                               wire::bytes(34, attachment) + wire::vint(35, 1);
  EXPECT_EQ(message.SerializeAsString(), expected);
  // The computed size must equal the golden length, so the size pass and the writer cannot drift
  // apart.
  EXPECT_EQ(message.ByteSizeLong(), expected.size());
  EXPECT_EQ(message.GetTypeName(), "Zendra.Api.Proto.Events.MessageToPost");
}

TEST(PostingSchema, DefaultsOfAbsentFields) {
  events::MessageToPost message;
  // Only FromBoxId is on the wire, yet the message is complete, so no other top-level field is
  // required. StrictDraftValidation reads true while reporting itself absent, so presence and
  // value give different answers.
  ASSERT_TRUE(message.ParsePartialFromString(wire::bytes(1, "from")));
  EXPECT_TRUE(message.IsInitialized());
  EXPECT_TRUE(message.strictdraftvalidation());
  EXPECT_FALSE(message.has_strictdraftvalidation());
  EXPECT_EQ(message.lockmode(), events::None);
  EXPECT_FALSE(message.has_lockmode());
  EXPECT_FALSE(message.isdraft());

  // A lock mode outside the enumeration is kept aside, not stored.
  ASSERT_TRUE(message.ParsePartialFromString(wire::bytes(1, "from") + wire::vint(35, 4)));
  EXPECT_FALSE(message.has_lockmode());
  EXPECT_EQ(message.lockmode(), events::None);
  // Parsing clears the earlier state first. The unknown 4 is written back unchanged after the
  // known field 1.
  EXPECT_EQ(message.SerializeAsString(), wire::bytes(1, "from") + wire::vint(35, 4));

  events::TemplateToPost templ;
  EXPECT_EQ(templ.lockmode(), events::None);
  templ.set_lockmode(events::Full);
  // The template's lock mode also defaults to None, and Full is written as 3 at the template's
  // field 7.
  EXPECT_EQ(templ.SerializePartialAsString(), wire::vint(7, 3));

  // Unset resolution types read their Unknown members, and ExtraFlag13 reads true with nothing
  // set.
  EXPECT_EQ(events::ResolutionAttachment().resolutiontype(), events::UnknownResolutionType);
  EXPECT_EQ(events::ResolutionRequestAttachment().resolutionrequesttype(), events::UnknownResolutionRequestType);
  EXPECT_TRUE(events::AcceptanceCertificateAttachment().extraflag13());
}

// Each case leaves out one required field somewhere in the tree.
TEST(PostingSchema, MissingRequiredFieldsLeaveTheRequestUninitialized) {
  // Signed content holding only its content at field 1 is enough, so a signature is not required.
  // The type name goes at field 12.
  const std::string signed_content = wire::bytes(1, wire::bytes(1, "abc"));
  const std::string type = wire::bytes(12, "T");
  struct Case {
    const char* what;
    std::string bytes;
    bool initialized;
  };
  // Each incomplete case differs from "complete" by one missing piece. The pieces are FromBoxId,
  // the document's signed content, its type, a metadata item's value (only key 1 present), and an
  // initial id's entity id (field 5 holding only a message id).
  const Case cases[] = {
      {"complete", wire::bytes(1, "from") + wire::bytes(34, signed_content + type), true},
      {"no FromBoxId", wire::bytes(34, signed_content + type), false},
      {"document without SignedContent", wire::bytes(1, "from") + wire::bytes(34, type), false},
      {"document without TypeNamedId", wire::bytes(1, "from") + wire::bytes(34, signed_content), false},
      {"metadata item without value",
       wire::bytes(1, "from") + wire::bytes(34, signed_content + type + wire::bytes(15, wire::bytes(1, "k"))), false},
      {"initial document id without entity id",
       wire::bytes(1, "from") + wire::bytes(34, signed_content + wire::bytes(5, wire::bytes(1, "m")) + type), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events::MessageToPost message;
    // A partial parse accepts bytes that lack required fields; IsInitialized then reports what a
    // full parse would reject.
    ASSERT_TRUE(message.ParsePartialFromString(c.bytes));
    EXPECT_EQ(message.IsInitialized(), c.initialized);
  }

  events::TemplateToPost templ;
  // Fields 1 to 3 leave the template incomplete, and adding field 4 completes it, so field 4 is
  // required.
  ASSERT_TRUE(templ.ParsePartialFromString(wire::bytes(1, "a") + wire::bytes(2, "b") + wire::bytes(3, "c")));
  EXPECT_FALSE(templ.IsInitialized());
  ASSERT_TRUE(templ.ParsePartialFromString(wire::bytes(1, "a") + wire::bytes(2, "b") + wire::bytes(3, "c") +
                                           wire::bytes(4, "d")));
  EXPECT_TRUE(templ.IsInitialized());
}

// Entries appended out of field order are written list by list in field-number
// order, each list in the order of appending.
TEST(PostingSchema, MessagePatchGoldenBytes) {
  // With only the box and message ids the patch is already complete, before any entry exists.
  events::MessagePatchToPost patch;
  patch.set_boxid("box");
  patch.set_messageid("msg");
  ASSERT_TRUE(patch.IsInitialized());

  auto* route = patch.add_resolutionrouteassignments();
  route->set_parententityid("e1");
  route->set_routeid("r");
  route->set_comment("");
  auto* title = patch.add_recipienttitles();
  title->set_parententityid("e2");
  // The title's signed content carries only the test-signature flag at its field 5 and no content,
  // and the patch stays complete.
  title->mutable_signedcontent()->set_signwithtestsignature(true);
  title->set_needreceipt(false);
  auto* request = patch.add_resolutionrequests();
  request->set_parententityid("e3");
  request->set_resolutionrequesttype(events::SignatureRequest);
  request->set_targetuserid("");
  auto* verification = patch.add_signatureverifications();
  verification->set_parententityid("e4");
  verification->set_isvalid(true);
  verification->set_resulttext("");
  auto* data = patch.add_customdatapatches();
  data->set_parententityid("e5");
  data->set_operation(events::Remove);
  data->set_key("k");
  auto* receipt = patch.add_receipts();
  receipt->set_parententityid("e6");
  receipt->mutable_signedcontent()->set_content("r");
  auto* receipt2 = patch.add_receipts();
  receipt2->set_parententityid("e7");
  receipt2->mutable_signedcontent()->set_content("s");
  ASSERT_TRUE(patch.IsInitialized());

  // SignatureRequest, Remove and a true IsValid each go out as varint 1. The two receipts at field
  // 3 keep their append order, e6 before e7. Empty Comment, TargetUserId and ResultText are still
  // written with length 0.
  const std::string expected =
      wire::bytes(1, "box") + wire::bytes(2, "msg") +
      wire::bytes(3, wire::bytes(1, "e6") + wire::bytes(2, wire::bytes(1, "r"))) +
      wire::bytes(3, wire::bytes(1, "e7") + wire::bytes(2, wire::bytes(1, "s"))) +
      wire::bytes(10, wire::bytes(1, "e3") + wire::vint(2, 1) + wire::bytes(3, "")) +
      wire::bytes(16, wire::bytes(1, "e5") + wire::vint(2, 1) + wire::bytes(3, "k")) +
      wire::bytes(17, wire::bytes(1, "e1") + wire::bytes(2, "r") + wire::bytes(3, "")) +
      wire::bytes(18, wire::bytes(1, "e4") + wire::vint(2, 1) + wire::bytes(3, "")) +
      wire::bytes(22, wire::bytes(1, "e2") + wire::bytes(2, wire::vint(5, 1)) + wire::vint(5, 0));
  EXPECT_EQ(patch.SerializeAsString(), expected);

  // One incomplete entry makes the whole patch incomplete.
  title->clear_needreceipt();
  // NeedReceipt is therefore required in a recipient title, although false was an acceptable value
  // for it.
  EXPECT_FALSE(patch.IsInitialized());
}

TEST(PostingSchema, PatchEntriesKeepOutOfRangeEnumsAside) {
  events::ResolutionAttachment resolution;
  // With only the entity id, the type reads UnknownResolutionType yet the message is incomplete.
  // The getter cannot show whether the type was sent.
  ASSERT_TRUE(resolution.ParsePartialFromString(wire::bytes(1, "e")));
  EXPECT_EQ(resolution.resolutiontype(), events::UnknownResolutionType);
  EXPECT_FALSE(resolution.IsInitialized());

  // A negative value travels as a ten-byte varint.
  resolution.set_resolutiontype(events::UnknownResolutionType);
  // UnknownResolutionType is -1, and once set explicitly it is written as field 2.
  EXPECT_EQ(resolution.SerializeAsString(), wire::bytes(1, "e") + wire::vint(2, -1));

  events::ResolutionRequestAttachment request;
  // 4 is outside the request-type enumeration, so the required type stays unset.
  ASSERT_TRUE(request.ParsePartialFromString(wire::bytes(1, "e") + wire::vint(2, 4)));
  EXPECT_FALSE(request.has_resolutionrequesttype());
  EXPECT_FALSE(request.IsInitialized());

  events::CustomDataPatch data;
  // Operation 2 is outside the enumeration. The id and key are stored, and the unknown fields hold
  // exactly the bytes of field 2.
  ASSERT_TRUE(data.ParsePartialFromString(wire::bytes(1, "e") + wire::vint(2, 2) + wire::bytes(3, "k")));
  EXPECT_FALSE(data.has_operation());
  EXPECT_FALSE(data.IsInitialized());
  EXPECT_EQ(data.unknown_fields(), wire::vint(2, 2));
}

TEST(PostingSchema, DraftAndPreparationGoldenBytes) {
  // DocumentsToPatch (3) is written before ContentsToPatch (4) although the content was appended
  // first. Content carries type, function and version at 1 to 3, the unsigned content's shelf name
  // at its field 2 inside field 4, and dynamic signers at 8. A document carries its id at 1 and
  // the signer certificate at 1 inside field 2.
  events::PrepareDocumentsToSignRequest request;
  request.set_boxid("box");
  auto* content = request.add_contentstopatch();
  content->set_typenamedid("T");
  content->set_function("F");
  content->set_version("V");
  content->mutable_unsignedcontent()->set_nameonshelf("shelf");
  content->set_dynamicsigners("<x/>");
  auto* document = request.add_documentstopatch();
  document->mutable_documentid()->set_messageid("m");
  document->mutable_documentid()->set_entityid("e");
  document->mutable_signer()->set_signercertificate("cert");
  ASSERT_TRUE(request.IsInitialized());
  EXPECT_EQ(request.SerializeAsString(),
            wire::bytes(1, "box") +
                wire::bytes(3, wire::bytes(1, Id("m", "e")) + wire::bytes(2, wire::bytes(1, "cert"))) +
                wire::bytes(4, wire::bytes(1, "T") + wire::bytes(2, "F") + wire::bytes(3, "V") +
                                   wire::bytes(4, wire::bytes(2, "shelf")) + wire::bytes(8, "<x/>")));

  // In a document signature the entity id is at 1, the signature at 2, and PatchedContentId at 5.
  events::DraftToSend draft;
  draft.set_boxid("box");
  draft.set_draftid("d");
  auto* signature = draft.add_documentsignatures();
  signature->set_parententityid("e");
  signature->set_signature("sig");
  signature->set_patchedcontentid("p");
  EXPECT_EQ(draft.SerializeAsString(), wire::bytes(1, "box") + wire::bytes(2, "d") +
                                           wire::bytes(5, wire::bytes(1, "e") + wire::bytes(2, "sig") +
                                                              wire::bytes(5, "p")));
}

TEST(PostingSchema, PreparationReplyRequiredFields) {
  events::PrepareDocumentsToSignResponse reply;
  // An empty body is a complete reply, so the reply itself has no required fields.
  EXPECT_TRUE(reply.ParseFromString(""));

  const std::string id = wire::bytes(1, Id("m", "e"));
  struct Case {
    const char* what;
    std::string entry;
    bool initialized;
  };
  // An entry holds the document id at 1, the patched content id at 2 and optional content at 3.
  // The id (with both halves) and the patched content id are required.
  const Case cases[] = {
      {"without content", id + wire::bytes(2, "p"), true},
      {"with content", id + wire::bytes(2, "p") + wire::bytes(3, "xml"), true},
      {"without patched content id", id + wire::bytes(3, "xml"), false},
      {"without document id", wire::bytes(2, "p"), false},
      {"document id without entity id", wire::bytes(1, wire::bytes(1, "m")) + wire::bytes(2, "p"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass parses a fresh body: a complete first entry followed by the case's entry, so only
    // the second entry decides completeness. Parsing clears the previous pass, which the size
    // check of 2 confirms.
    ASSERT_TRUE(reply.ParsePartialFromString(wire::bytes(1, id + wire::bytes(2, "ok")) + wire::bytes(1, c.entry)));
    ASSERT_EQ(reply.documentpatchedcontents_size(), 2);
    EXPECT_EQ(reply.IsInitialized(), c.initialized);
  }
}

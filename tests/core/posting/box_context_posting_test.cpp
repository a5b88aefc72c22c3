// The box context's posting calls against the loopback service: the path and
// query each sends, the box id it writes, and what it makes of the reply.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/domain/message/message.h"
#include "core/domain/message/message_info.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "posting_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::utils::exception::WebException;
using posting_fixtures::kOwnBox;
using posting_fixtures::MakeContext;
using test_support::Reply;
using test_support::TestService;

// Serialized reply built from the default message builder. Tests expect its message id to be
// fixtures::kMessageId, so they compare the made message against that constant.
std::string LetterBody() { return fixtures::MessageBuilder().Build()->SerializeAsString(); }

// A template reply with its ids, boxes, timestamp and lock mode set, so it parses fully.
// PostTemplate must take the made message's id from templateid here.
std::string TemplateBody() {
  events::Template templ;
  templ.set_templateid("tttttttt-0000-0000-0000-000000000001");
  templ.set_timestampticks(fixtures::Minute(1));
  templ.set_fromboxid(kOwnBox);
  templ.set_toboxid(fixtures::kRecipientBox);
  templ.set_messagefromboxid(kOwnBox);
  templ.set_messagetoboxid(fixtures::kRecipientBox);
  templ.set_lockmode(events::None);
  return templ.SerializeAsString();
}

// Uses ParsePartialFromString so that request bodies built from default-constructed messages still
// decode. A parse failure is recorded, but the message is returned anyway and the test keeps
// going.
template <typename T>
T Decode(const std::string& body) {
  T message;
  EXPECT_TRUE(message.ParsePartialFromString(body));
  return message;
}

// Both calls hit the same scripted route. An empty operation id adds no query at all. "op 1" goes
// into the query with its space percent-encoded as %20.
TEST(BoxContextPosting, PostMessageSendsTheOperationIdOnlyWhenGivenAndMakesTheMessage) {
  TestService service;
  service.Script("POST", "/V3/PostMessage", Reply::With(200, LetterBody()));
  auto context = MakeContext(service.url());

  events::MessageToPost message;
  message.set_fromboxid("from");
  message.set_toboxid("to");
  const auto posted = context->PostMessage(message, "");
  context->PostMessage(message, "op 1");

  // Requests come back in the order they were made, so index 0 is the call with no operation id.
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/V3/PostMessage");
  EXPECT_EQ(requests[1].target, "/V3/PostMessage?operationId=op%201");
  EXPECT_EQ(Decode<events::MessageToPost>(requests[0].body).fromboxid(), "from");
  // The posted message takes its id from the reply body and its box from the context, not from the
  // request.
  EXPECT_EQ(posted->GetMessageInfo()->messageId, fixtures::kMessageId);
  EXPECT_EQ(posted->GetMessageInfo()->box, context->GetBox());
}

TEST(BoxContextPosting, PostTemplateMakesTheMessageFromTheTemplate) {
  TestService service;
  service.Script("POST", "/PostTemplate", Reply::With(200, TemplateBody()));
  auto context = MakeContext(service.url());

  // A default-constructed TemplateToPost is enough, because the reply alone supplies what the
  // message is made from.
  const auto posted = context->PostTemplate(events::TemplateToPost(), "op");

  EXPECT_EQ(service.requests().at(0).target, "/PostTemplate?operationId=op");
  EXPECT_EQ(posted->GetMessageInfo()->messageId, "tttttttt-0000-0000-0000-000000000001");
  EXPECT_EQ(posted->GetMessageInfo()->messageType, 3);
}

TEST(BoxContextPosting, DraftsAndPatchesCarryTheContextsBoxIdWhateverTheCallerSet) {
  TestService service;
  service.Script("POST", "/SendDraft", Reply::With(200, LetterBody()));
  // The body of a successful patch reply is never read.
  service.Script("POST", "/V3/PostMessagePatch", Reply::With(200, "not a message"));
  auto context = MakeContext(service.url());

  events::DraftToSend draft;
  // A box id that differs from kOwnBox, so the assertions below show the context overwrites it
  // rather than passing it on.
  draft.set_boxid("99999999-9999-9999-9999-999999999999");
  draft.set_draftid("draft");
  context->SendDraft(draft, "");
  events::MessagePatchToPost patch;
  patch.set_boxid("99999999-9999-9999-9999-999999999999");
  patch.set_messageid("message");
  context->PostMessagePatch(patch, "op");

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/SendDraft");
  const auto sentDraft = Decode<events::DraftToSend>(requests[0].body);
  EXPECT_EQ(sentDraft.boxid(), kOwnBox);
  EXPECT_EQ(sentDraft.draftid(), "draft");
  EXPECT_EQ(requests[1].target, "/V3/PostMessagePatch?operationId=op");
  const auto sentPatch = Decode<events::MessagePatchToPost>(requests[1].body);
  EXPECT_EQ(sentPatch.boxid(), kOwnBox);
  EXPECT_EQ(sentPatch.messageid(), "message");
}

// TransformTemplateToMessage takes no operation id argument, and its result is used with '.', as a
// value rather than a pointer.
TEST(BoxContextPosting, TransformationSendsNoOperationIdAndReturnsTheMessageByValue) {
  TestService service;
  service.Script("POST", "/TransformTemplateToMessage", Reply::With(200, LetterBody()));
  auto context = MakeContext(service.url());

  events::TemplateTransformationToPost transformation;
  transformation.set_boxid(kOwnBox);
  transformation.set_templateid("template");
  const auto message = context->TransformTemplateToMessage(transformation);

  EXPECT_EQ(service.requests().at(0).target, "/TransformTemplateToMessage");
  EXPECT_EQ(Decode<events::TemplateTransformationToPost>(service.requests()[0].body).templateid(), "template");
  EXPECT_EQ(message.GetMessageInfo()->messageId, fixtures::kMessageId);
}

TEST(BoxContextPosting, PrepareDocumentsToSignReadsTheResponse) {
  // One patched content is served back, so the test can check that the response is parsed rather
  // than left empty.
  events::PrepareDocumentsToSignResponse response;
  auto* patched = response.add_documentpatchedcontents();
  patched->mutable_documentid()->set_messageid("m");
  patched->mutable_documentid()->set_entityid("e");
  patched->set_patchedcontentid("patched");
  TestService service;
  service.Script("POST", "/PrepareDocumentsToSign", Reply::With(200, response.SerializeAsString()));
  auto context = MakeContext(service.url());

  events::PrepareDocumentsToSignRequest request;
  // Unlike drafts and patches, this request's box id reaches the service exactly as the caller set
  // it.
  request.set_boxid("caller's box");
  const auto read = context->PrepareDocumentsToSign(request);

  EXPECT_EQ(Decode<events::PrepareDocumentsToSignRequest>(service.requests().at(0).body).boxid(), "caller's box");
  ASSERT_EQ(read.documentpatchedcontents_size(), 1);
  EXPECT_EQ(read.documentpatchedcontents(0).patchedcontentid(), "patched");
}

TEST(BoxContextPosting, FailuresAreTheServicesStatusAndText) {
  TestService service;
  // Every route answers 409 "conflict", so no call below needs its own script.
  service.Fallback([](const test_support::Received&) { return Reply::With(409, "conflict"); });
  auto context = MakeContext(service.url());

  // If the call returns, ADD_FAILURE records the failure without aborting, so the remaining calls
  // still run. An exception that is not a WebException escapes and fails the whole test.
  const auto expectStatus = [](auto call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const WebException& e) {
      EXPECT_EQ(e.status, 409);
      EXPECT_EQ(e.details, "conflict");
    }
  };
  expectStatus([&] { context->PostMessage(events::MessageToPost(), ""); });
  expectStatus([&] { context->PostTemplate(events::TemplateToPost(), ""); });
  expectStatus([&] { context->SendDraft(events::DraftToSend(), ""); });
  expectStatus([&] { context->TransformTemplateToMessage(events::TemplateTransformationToPost()); });
  expectStatus([&] { context->PostMessagePatch(events::MessagePatchToPost(), ""); });
  expectStatus([&] { context->PrepareDocumentsToSign(events::PrepareDocumentsToSignRequest()); });
  // ShelfUpload joins the six posting calls and must surface the service's status and text in the
  // same way.
  expectStatus([&] { context->ShelfUpload({std::byte{1}}, "name", 0, true); });
}

TEST(BoxContextPosting, AReplyMissingRequiredFieldsIsAParseError) {
  TestService service;
  events::Message partial;
  partial.set_messageid("only the id");
  // SerializePartialAsString lets a message missing its required fields be written at all. The
  // context's own parse of the reply must then reject it.
  service.Script("POST", "/V3/PostMessage", Reply::With(200, partial.SerializePartialAsString()));
  auto context = MakeContext(service.url());
  try {
    context->PostMessage(events::MessageToPost(), "");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    // Only the fixed prefix of the message is checked; the list of missing field names that
    // follows is not.
    EXPECT_NE(std::string(e.what()).find("Protobuf parse error: required fields missing: "), std::string::npos)
        << e.what();
  }
}

}  // namespace

// The template transformation task as a host script drives it, late-bound
// from a box over the loopback service: the request it posts, the document
// transformations the host lists and edits, and the package it returns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_fixtures.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/posting/package_fixtures.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;

// The message the service makes: two UTDs from the other box.
std::string CreatedMessage() { return operations::Letter(fixtures::kMessageId, {1, 2}).SerializeAsString(); }

// Builds the body served for /V2/GetDocumentTypes: a catalogue holding the single UTD type from
// document_fixtures.
std::string Catalogue() {
  Zendra::Api::Proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  *catalogue.add_documenttypes() = document_fixtures::UtdType();
  return catalogue.SerializeAsString();
}

// Each test gets its own TestService with three routes scripted in the constructor. A test may
// script the post route again before NewTask, as the failure test does with a 500, to make Send
// fail.
class TransformTemplateTaskTest : public ::testing::Test {
 protected:
  TransformTemplateTaskTest() {
    // Each post answers 200 with the two-document letter from CreatedMessage, so a successful Send
    // yields a package whose Documents count is 2.
    service.Script("POST", "/TransformTemplateToMessage", Reply::With(200, CreatedMessage()));
    // Documents are completed from the box's type catalogue.
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
    service.Script("GET", "/GetBox",
                   Reply::With(200, package_fixtures::ServedBox(document_fixtures::kOtherBox, false)));
  }

  // Wraps a context that points at the service in a CBox and creates the task by late-bound name,
  // as a host script would. A failed creation is logged with the CallResult text and the test goes
  // on with whatever Object() returns.
  LateBoundObject NewTask(const char16_t* templateId) {
    ATL::CComPtr<IBox> box = CBox::Wrap(posting_fixtures::MakeContext(service.url()));
    const CallResult task = LateBoundObject(box.p).Call(u"CreateTransformTemplateTask", {templateId});
    EXPECT_TRUE(task.ok()) << task;
    return task.Object();
  }

  // rfind at position 0 is a prefix test on the target. The GET requests for the catalogue and the
  // box are dropped, and the posts keep the order in which the service received them.
  std::vector<test_support::Received> Posts() const {
    std::vector<test_support::Received> found;
    for (const auto& request : service.requests())
      if (request.target.rfind("/TransformTemplateToMessage", 0) == 0) found.push_back(request);
    return found;
  }

  // at() throws, and so fails the test, when fewer posts were made than the index asks for. A body
  // that does not parse is only a non-fatal expectation.
  events::TemplateTransformationToPost Posted(std::size_t index) const {
    events::TemplateTransformationToPost posted;
    EXPECT_TRUE(posted.ParsePartialFromString(Posts().at(index).body));
    return posted;
  }

  test_support::TestService service;
};

// The posted box id is kOwnBox from the context, not the kOtherBox that GetBox serves.
TEST_F(TransformTemplateTaskTest, ANewTaskPostsTheBoxAndTheTemplateAndReturnsThePackage) {
  const LateBoundObject task = NewTask(u"T1");
  EXPECT_EQ(task.Get(u"TemplateId").Text(), u"T1");
  EXPECT_EQ(task.Get(u"DocumentTransformations").Object().Get(u"Count").Long(), 0);

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  EXPECT_EQ(sent.Object().Get(u"Documents").Object().Get(u"Count").Long(), 2);

  ASSERT_EQ(Posts().size(), 1u);
  EXPECT_EQ(Posts()[0].target, "/TransformTemplateToMessage");
  const auto posted = Posted(0);
  EXPECT_EQ(posted.boxid(), posting_fixtures::kOwnBox);
  EXPECT_EQ(posted.templateid(), "T1");
  EXPECT_EQ(posted.documenttransformations_size(), 0);
}

// Edits made after creation are what get posted: the new template id, and fields set on an entry
// after AddDocumentTransformation returned it.
TEST_F(TransformTemplateTaskTest, EntriesKeepCallOrderAndLaterChangesAndAreSentAgainWithoutAnOperationId) {
  const LateBoundObject task = NewTask(u"T1");
  ASSERT_TRUE(task.Put(u"TemplateId", u"T2").ok());
  // With no argument the entry's DocumentId is empty. The posted entry 0 still has documentid
  // present (has_documentid) with an empty value, while customdocumentid stays absent.
  const CallResult bare = task.Call(u"AddDocumentTransformation");
  ASSERT_TRUE(bare.ok()) << bare;
  EXPECT_EQ(bare.Object().Get(u"DocumentId").Text(), u"");
  const LateBoundObject second = task.Call(u"AddDocumentTransformation", {u"doc-2"}).Object();
  ASSERT_TRUE(second.Put(u"CustomDocumentId", u"own-2").ok());
  ASSERT_TRUE(second.Put(u"DocumentId", u"doc-2b").ok());
  EXPECT_EQ(second.Get(u"CustomDocumentId").Text(), u"own-2");
  const LateBoundObject listed = task.Get(u"DocumentTransformations").Object();
  ASSERT_EQ(listed.Get(u"Count").Long(), 2);
  // GetItem is zero-based, and item 1 is the very object the second AddDocumentTransformation
  // returned, not a copy.
  EXPECT_EQ(listed.Call(u"GetItem", {1}).Object().get(), second.get());

  ASSERT_TRUE(task.Call(u"Send").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].target, "/TransformTemplateToMessage");
  // Two Sends produce byte-identical bodies, so the request carries no value that changes from one
  // send to the next.
  EXPECT_EQ(posts[1].body, posts[0].body);

  const auto posted = Posted(0);
  EXPECT_EQ(posted.templateid(), "T2");
  ASSERT_EQ(posted.documenttransformations_size(), 2);
  EXPECT_TRUE(posted.documenttransformations(0).has_documentid());
  EXPECT_EQ(posted.documenttransformations(0).documentid(), "");
  EXPECT_FALSE(posted.documenttransformations(0).has_customdocumentid());
  EXPECT_EQ(posted.documenttransformations(1).documentid(), "doc-2b");
  EXPECT_EQ(posted.documenttransformations(1).customdocumentid(), "own-2");
}

// The events include Send although the post failed, and they follow call order from the Box call
// onward. RecordedEvents is made before NewTask so that the Box call is captured too.
TEST_F(TransformTemplateTaskTest, FailuresAreReportedUnderSendAndEventsAreSentFirst) {
  views_test::RecordedEvents events;
  service.Script("POST", "/TransformTemplateToMessage", Reply::With(500, "down"));
  const LateBoundObject task = NewTask(u"T1");
  ASSERT_TRUE(task.Call(u"AddDocumentTransformation", {u"doc-1"}).ok());
  const CallResult failed = task.Call(u"Send");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"TransformTemplateTask.Send");
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.CreateTransformTemplateTask",
                                                     "TransformTemplateTask.AddDocumentTransformation",
                                                     "TransformTemplateTask.Send"}));
}

}  // namespace

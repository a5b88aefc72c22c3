// The resolution request task as a host script uses it, late-bound, made by
// a document or by a package: its settings, the one patch of requests it
// posts to the loopback service (decoded from the wire), its documents, its
// creators' usage events and its failures.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "objects/document/document_package.h"
#include "patch_task_fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace patch_tasks;
using core::zendra::document::Document;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr char16_t kUser[] = u"user-7";
constexpr char16_t kDepartment[] = u"d0000000-0000-0000-0000-000000000001";

// Fixture for the resolution request task; it inherits the loopback service and the patch
// recording from PatchService, and its helpers return the task each creator makes, so every test
// starts from a freshly created task.
class RequestTask : public PatchService {
 protected:
  // Wraps the given documents into a package object bound to the fixture's context and hands it
  // back as a late-bound object, so the creator method can be called on it by name.
  LateBoundObject Package(std::list<std::shared_ptr<Document>> documents) {
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(std::move(documents), context);
    return LateBoundObject(package.p);
  }
  // Fails the test, printing the call result, when a creator call did not succeed, then returns
  // the object it produced.
  static LateBoundObject Made(const CallResult& made) {
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }
  // Makes the task from a single document whose entity number is given; the document test below
  // shows its id is MessageId(1) followed by EntityId(entity).
  LateBoundObject ForDocument(int entity) { return Made(Object(MakeDocument(entity)).Call(u"CreateResolutionRequestTask")); }
  LateBoundObject ForPackage(std::list<std::shared_ptr<Document>> documents) {
    return Made(Package(std::move(documents)).Call(u"CreateResolutionRequestTask"));
  }
};

// A task nobody has set yet reads the type as UnknownResolutionRequestType and every text setting
// as empty.
TEST_F(RequestTask, ANewTaskReadsUnknownTypeAndEmptySettings) {
  const LateBoundObject task = ForDocument(1);
  EXPECT_EQ(task.Get(u"ResolutionRequestType").Text(), u"UnknownResolutionRequestType");
  EXPECT_EQ(task.Get(u"TargetDepartmentId").Text(), u"");
  EXPECT_EQ(task.Get(u"TargetUserId").Text(), u"");
  EXPECT_EQ(task.Get(u"Comment").Text(), u"");
}

TEST_F(RequestTask, TheTypeTakesOnlyExactNamesAndTheLastTargetSetWins) {
  const LateBoundObject task = ForDocument(1);
  ASSERT_TRUE(task.Put(u"ResolutionRequestType", u"SignatureRequest").ok());
  // Only the exact spelling is accepted: the lower-case form is refused with
  // kUnsupportedEnumValue, the error names the property and quotes the refused text, and the
  // earlier value stays.
  const CallResult refused = task.Put(u"ResolutionRequestType", u"signaturerequest");
  EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
  EXPECT_EQ(refused.source, u"ResolutionRequestTask.ResolutionRequestType");
  EXPECT_NE(refused.description.find(u"signaturerequest"), std::u16string::npos) << refused;
  EXPECT_EQ(task.Get(u"ResolutionRequestType").Text(), u"SignatureRequest");

  // Department and user are one target, so setting the user clears the department read back just
  // before.
  ASSERT_TRUE(task.Put(u"TargetDepartmentId", kDepartment).ok());
  EXPECT_EQ(task.Get(u"TargetDepartmentId").Text(), kDepartment);
  EXPECT_EQ(task.Get(u"TargetUserId").Text(), u"");
  ASSERT_TRUE(task.Put(u"TargetUserId", kUser).ok());
  EXPECT_EQ(task.Get(u"TargetDepartmentId").Text(), u"");
  EXPECT_EQ(task.Get(u"TargetUserId").Text(), kUser);
  ASSERT_TRUE(task.Put(u"Comment", u"посмотрите").ok());
  EXPECT_EQ(task.Get(u"Comment").Text(), u"посмотрите");

  // The single Send posts one patch holding one request, with SignatureRequest sent as type 1, the
  // user target present and the department field left off.
  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].patch.resolutionrequests_size(), 1);
  const auto& request = patches[0].patch.resolutionrequests(0);
  EXPECT_EQ(request.parententityid(), EntityId(1));
  EXPECT_EQ(request.resolutionrequesttype(), 1);
  EXPECT_EQ(request.targetuserid(), "user-7");
  EXPECT_FALSE(request.has_targetdepartmentid());
  EXPECT_EQ(request.comment(), "посмотрите");
}

// For a package, each Send posts one patch with one request per document, in the package's order.
TEST_F(RequestTask, APackagePostsOneRequestPerDocumentInOnePatch) {
  const LateBoundObject task = ForPackage({MakeDocument(1), MakeDocument(2), MakeDocument(3)});
  // A package has no single initial document, so its id reads as empty.
  EXPECT_EQ(task.Get(u"InitialDocumentId").Text(), u"");
  ASSERT_TRUE(task.Put(u"TargetDepartmentId", kDepartment).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 2u);
  // Two Sends give two posts with different operation ids, yet the check at the end shows the
  // patch bytes are identical.
  EXPECT_NE(patches[0].operationId, patches[1].operationId);
  const auto& patch = patches[0].patch;
  EXPECT_EQ(patch.messageid(), MessageId(1));
  ASSERT_EQ(patch.resolutionrequests_size(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& request = patch.resolutionrequests(i);
    EXPECT_EQ(request.parententityid(), EntityId(i + 1));
    // The unknown type that was never set goes on the wire as -1.
    EXPECT_EQ(request.resolutionrequesttype(), -1) << "a type never set goes as it is";
    EXPECT_EQ(request.targetdepartmentid(), "d0000000-0000-0000-0000-000000000001");
    EXPECT_FALSE(request.has_targetuserid());
    EXPECT_FALSE(request.has_comment()) << "an empty comment is left off";
  }
  EXPECT_EQ(patches[1].patch.SerializeAsString(), patch.SerializeAsString());
}

TEST_F(RequestTask, ItsDocumentsAreOneIdForOneDocumentAndOneCollectionForAll) {
  const LateBoundObject single = ForDocument(4);
  const std::u16string id = single.Get(u"InitialDocumentId").Text();
  // A single document's id is 72 characters: the 36-character message id followed by the
  // 36-character entity id.
  EXPECT_EQ(id.size(), 72u);
  EXPECT_EQ(views_test::Utf8(id), MessageId(1) + EntityId(4));

  const LateBoundObject task = ForPackage({MakeDocument(1), MakeDocument(2)});
  const LateBoundObject first = task.Get(u"InitialDocuments").Object();
  const LateBoundObject second = task.Get(u"InitialDocuments").Object();
  // Each read of InitialDocuments returns the same collection object, not a fresh one.
  EXPECT_EQ(first.get(), second.get());
  ASSERT_EQ(first.Get(u"Count").Long(), 2);
  // GetItem is zero-based, so index 1 is the second document, entity 2.
  EXPECT_EQ(views_test::Utf8(first.Call(u"GetItem", {1}).Object().Get(u"DocumentId").Text()),
            MessageId(1) + EntityId(2));
}

// A package with no documents has no initial document id, and its Send succeeds without any
// request reaching the service.
TEST_F(RequestTask, APackageWithoutDocumentsPostsNothing) {
  const LateBoundObject task = ForPackage({});
  EXPECT_EQ(task.Get(u"InitialDocumentId").Text(), u"");
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_TRUE(service.requests().empty());
}

// A failed post is reported with the Send method as the error source, and nothing is retried.
TEST_F(RequestTask, AFailedPostIsReportedAndTheSettingsStay) {
  const LateBoundObject task = ForDocument(1);
  ASSERT_TRUE(task.Put(u"ResolutionRequestType", u"Custom").ok());
  failPosts = true;
  const CallResult failed = task.Call(u"Send");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"ResolutionRequestTask.Send");
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u) << "a failed post is not repeated";

  failPosts = false;
  // After posting is allowed again, the same task sends with its settings unchanged; Custom goes
  // out as type 3 in the second patch.
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(task.Get(u"ResolutionRequestType").Text(), u"Custom");
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(patches[1].patch.resolutionrequests_size(), 1);
  EXPECT_EQ(patches[1].patch.resolutionrequests(0).resolutionrequesttype(), 3);
}

TEST_F(RequestTask, TheCreatorsReportTheirEventsAndTheMembersKeepTheirOrder) {
  // Begins recording before either task is made, so both creator events are captured, the
  // document's first.
  views_test::RecordedEvents events;
  const LateBoundObject task = ForDocument(1);
  ForPackage({MakeDocument(1)});
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DocumentBase.CreateResolutionRequestTask",
                                                     "DocumentPackage.CreateResolutionRequestTask"}));
  // Pins the members' order, with the flag set for each of the four settings.
  views_test::ExpectMemberIds(task, {{u"InitialDocumentId"},
                                     {u"InitialDocuments"},
                                     {u"ResolutionRequestType", true},
                                     {u"TargetDepartmentId", true},
                                     {u"TargetUserId", true},
                                     {u"Comment", true},
                                     {u"Send"}});
}

}  // namespace

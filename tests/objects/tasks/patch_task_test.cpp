// The patch task as a host script uses it, late-bound, from a box over the
// loopback service: what AddToPatch takes and refuses, the patches gathered
// per message, the items' resolution objects and what they post (decoded
// from the wire), re-reading documents after a patch, parallel sending with
// one result per patch, the background send, and the usage events.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "addin/details/conversions.h"
#include "addin/support/key_value.h"
#include "addin/support/value_collection.h"
#include "core/api/get_documents.h"
#include "objects/document/document_collection.h"
#include "objects/document/document_package.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "support/foreign_dispatch.h"
#include "tests/objects/session/view_fixtures.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

using namespace std::chrono_literals;
using namespace patch_tasks;
using core::zendra::document::Document;
using ztest::CallResult;
using ztest::LateBoundObject;
using DocumentList = std::list<std::shared_ptr<Document>>;

// The errors AddToPatch gives for a string input and for an object that is neither a document, a
// collection nor a package, as the refused-input test expects.
constexpr HRESULT kWrongVariantType = static_cast<HRESULT>(0x800406B4u);
constexpr HRESULT kInterfaceCast = static_cast<HRESULT>(0x800406B5u);

// A dispatch object of another server: it answers IUnknown and IDispatch only.
using Foreign = ztest::ForeignDispatch;

// The statistics events of the patch task, with their variables.
class PatchEvents {
 public:
  // Drains everything recorded so far and keeps only the PatchTask category, in recording order;
  // events of other categories are taken and dropped.
  std::vector<rozozir::Event> Take() {
    std::vector<rozozir::Event> taken;
    for (auto& event : recording_.Take())
      if (event.category == "PatchTask") taken.push_back(std::move(event));
    return taken;
  }

 private:
  // Records the statistics topic; a test creates PatchEvents before the calls whose events it
  // checks.
  metrics_test::TopicRecording recording_{"ZN_Statistics"};
};

// A missing variable adds a non-fatal failure and returns a static empty value, so the caller
// always gets a reference that outlives the call.
const rozozir::Variable::Value& ValueOf(const rozozir::Event& event, const std::string& name) {
  for (const auto& variable : event.variables)
    if (variable.name == name) return variable.value;
  ADD_FAILURE() << "no variable " << name;
  static const rozozir::Variable::Value none;
  return none;
}
// Gives a null JSON when the variable is missing or holds another alternative. InputType, for
// example, is a plain string, so tests read it with std::get<std::string> instead.
const nlohmann::json& Json(const rozozir::Event& event, const std::string& name) {
  static const nlohmann::json none;
  const auto* json = std::get_if<nlohmann::json>(&ValueOf(event, name));
  return json ? *json : none;
}

// Polls IsCompleted every 5 ms for up to 60 s; returns false if the result never completes in that
// time.
bool WaitCompleted(const LateBoundObject& result) {
  for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(5ms))
    if (result.Get(u"IsCompleted").Long() != 0) return true;
  return false;
}

// Reads Count once, then fetches GetItem for indices 0 to Count-1.
std::vector<LateBoundObject> Elements(const LateBoundObject& collection) {
  std::vector<LateBoundObject> elements;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) elements.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return elements;
}

class PatchTask : public PatchService {
 protected:
  PatchTask() {
    // The task is created from a box wrapping the fixture's context, so every test's task talks to
    // the loopback service.
    const CallResult made = LateBoundObject(CBox::Wrap(context).p).Call(u"CreatePatchTask");
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // A UTD of message `message`, entity `entity`, unlocked; inbound unless
  // `direction` says otherwise.
  static std::shared_ptr<Document> Doc(int message, int entity, int messageType = 1, int direction = 1) {
    auto record = document_fixtures::Record(MessageId(message), EntityId(entity), direction);
    record.mutable_origin()->set_messagetype(static_cast<proto::Documents::MessageType>(messageType));
    core::zendra::document::DocumentAdapter adapter(record);
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    return std::make_shared<Document>(std::move(adapter), document_fixtures::TypeInfo(), own,
                                      document_fixtures::MakeBox(document_fixtures::kOtherBox), own, nullptr,
                                      nullptr);
  }
  LateBoundObject Collection(const DocumentList& documents) {
    return LateBoundObject(ATL::CComPtr<IDispatch>(MakeDocumentCollection(documents, context).p));
  }
  LateBoundObject Package(DocumentList documents) {
    return LateBoundObject(ATL::CComPtr<IDispatch>(CDocumentPackage::Wrap(std::move(documents), context).p));
  }

  // Adding is expected to succeed; the returned elements are the items this call produced or found
  // again, not the task's whole content.
  std::vector<LateBoundObject> Add(const ztest::Arg& input, const char16_t* action) const {
    const CallResult added = task.Call(u"AddToPatch", {input, action});
    EXPECT_TRUE(added.ok()) << added;
    return Elements(added.Object());
  }
  std::vector<LateBoundObject> Patches() const { return Elements(task.Get(u"PatchesToSend").Object()); }
  // Send is expected to succeed and returns one result per patch sent.
  std::vector<LateBoundObject> Send() const {
    const CallResult sent = task.Call(u"Send");
    EXPECT_TRUE(sent.ok()) << sent;
    return Elements(sent.Object());
  }

  // Answers each patch by its message: `replies` by message id, 200 for the others.
  void AnswerPosts(std::map<std::string, Reply> replies) {
    // Replaces the fixture's patch handler, so failPosts no longer applies. The map is copied into
    // the handler, and each post is matched by the message id decoded from its body.
    service.Handle("POST", "/V3/PostMessagePatch", [replies](const Received& request, std::size_t) {
      proto::Events::MessagePatchToPost patch;
      patch.ParseFromString(request.body);
      const auto found = replies.find(patch.messageid());
      return found == replies.end() ? Reply::With(200) : found->second;
    });
  }

  std::size_t PostsOf(const std::string& messageId) const {
    // Counts decoded posts of one message across all sends, which shows whether a patch was posted
    // again.
    const auto patches = PatchService::Patches();
    return std::count_if(patches.begin(), patches.end(),
                         [&](const Posted& posted) { return posted.patch.messageid() == messageId; });
  }

  LateBoundObject task;
};

TEST_F(PatchTask, RefusedInputsAddNothingAndReportNothing) {
  PatchEvents events;
  auto keyValues = CValueCollection::Create();
  OwnObject<CValueCollection>(keyValues.p)
      ->Add(ToVariant(ATL::CComPtr<IDispatch>(CKeyValue::Create({"key", "value"}).p)));
  Foreign foreign;
  ATL::CComVariant nothing(static_cast<IDispatch*>(nullptr));
  struct Case {
    const char* name;
    ztest::Arg input;
    const char16_t* action;
    HRESULT error;
  };
  // Each case pairs an input and action with the error AddToPatch must give. The null case passes
  // a null IDispatch variant rather than an empty one.
  const Case cases[] = {
      {"lower-case action", Object(Doc(1, 1)), u"sign", kUnsupportedEnumValue},
      {"empty action", Object(Doc(1, 1)), u"", kUnsupportedEnumValue},
      {"string", u"document", u"Approve", kWrongVariantType},
      {"key-value element", LateBoundObject(ATL::CComPtr<IDispatch>(keyValues.p)), u"Approve", kInterfaceCast},
      {"foreign object", static_cast<IDispatch*>(&foreign), u"Approve", kInterfaceCast},
      {"null object", nothing, u"Approve", E_POINTER},
  };
  // Every refusal must name PatchTask.AddToPatch as its source, whatever the cause.
  for (const Case& c : cases) {
    const CallResult refused = task.Call(u"AddToPatch", {c.input, c.action});
    EXPECT_EQ(refused.error(), c.error) << c.name << ": " << refused;
    EXPECT_EQ(refused.source, u"PatchTask.AddToPatch") << c.name;
  }
  // The refused lower-case action appears after a line break in the error description.
  const CallResult sign = task.Call(u"AddToPatch", {Object(Doc(1, 1)), u"sign"});
  EXPECT_NE(sign.description.find(u"\nsign"), std::u16string::npos) << sign;
  // A refused call adds no patch and records no event, not even the AddToPatch event.
  EXPECT_TRUE(Patches().empty());
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(PatchTask, SigningOnTheSendersSideMakesNoItemWhileTheDocumentAwaitsNoSenderSignature) {
  // Direction 2 puts the document on the sender's side; Sign there yields no item while the
  // document does not await the sender's signature.
  EXPECT_TRUE(Add(Object(Doc(1, 1, 1, 2)), u"Sign").empty());
  EXPECT_TRUE(Patches().empty());
}

TEST_F(PatchTask, ReplyActionsOnADocumentThatAwaitsNothingMakeNoItem) {
  // The default inbound document awaits no reply, so none of the reply actions yields an item.
  for (const char16_t* action : {u"Receipt", u"Sign", u"Reject", u"RequestCorrection", u"Revoke", u"RejectRevocation"})
    EXPECT_TRUE(Add(Object(Doc(1, 1)), action).empty()) << views_test::Utf8(action);
  EXPECT_TRUE(Patches().empty());
}

TEST_F(PatchTask, ACollectionGivesOnePatchPerMessageInMessageOrderAndItemsAreNotMadeTwice) {
  const auto first = Doc(2, 1);
  // Three documents of messages 2, 1 and 2 give three items but only two patches, sorted by
  // message id so message 1 comes first; message 2's patch holds entities 1 and 3.
  const auto items = Add(Collection({first, Doc(1, 2), Doc(2, 3)}), u"Approve");
  EXPECT_EQ(items.size(), 3u);
  auto patches = Patches();
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(views_test::Utf8(patches[0].Get(u"MessageId").Text()), MessageId(1));
  EXPECT_EQ(views_test::Utf8(patches[1].Get(u"MessageId").Text()), MessageId(2));
  EXPECT_EQ(patches[1].Get(u"PatchItems").Object().Get(u"Count").Long(), 2);

  // The same document again, alone and in a collection beside a new one.
  const auto again = Add(Object(first), u"Approve");
  // Adding the same document and action again returns its existing item without growing the patch.
  ASSERT_EQ(again.size(), 1u);
  // first given twice plus new entity 4 of message 1 returns 2 items. Message 1's patch grows to 2
  // items (entities 2 and 4), and message 2's stays at 2.
  const auto mixed = Add(Collection({first, first, Doc(1, 4)}), u"Approve");
  EXPECT_EQ(mixed.size(), 2u) << "one object given twice is one item";
  patches = Patches();
  EXPECT_EQ(patches[0].Get(u"PatchItems").Object().Get(u"Count").Long(), 2);
  EXPECT_EQ(patches[1].Get(u"PatchItems").Object().Get(u"Count").Long(), 2);

  // Another action on the same document is a second item of the same patch.
  Add(Object(first), u"Disapprove");
  EXPECT_EQ(Patches()[1].Get(u"PatchItems").Object().Get(u"Count").Long(), 3);
}

TEST_F(PatchTask, EveryReadOfTheItemsGivesNewObjectsOverOneCoreItem) {
  const auto added = Add(Object(Doc(1, 1)), u"Approve");
  ASSERT_EQ(added.size(), 1u);
  // A new item starts with GetDocumentAfterPatch false.
  EXPECT_FALSE(added[0].Get(u"GetDocumentAfterPatch").Bool());
  const LateBoundObject patch = Patches()[0];
  const auto first = Elements(patch.Get(u"PatchItems").Object());
  const auto second = Elements(patch.Get(u"PatchItems").Object());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // Each PatchItems read wraps the items anew, so the objects differ while their documents have
  // the same id.
  EXPECT_NE(first[0].get(), second[0].get());
  EXPECT_NE(first[0].Get(u"Document").Object().get(), second[0].Get(u"Document").Object().get());
  EXPECT_EQ(first[0].Get(u"Document").Object().Get(u"DocumentId").Text(),
            second[0].Get(u"Document").Object().Get(u"DocumentId").Text());

  // The flag is kept on the shared core item, so every wrapper of it, including the one AddToPatch
  // returned, reads the new value.
  ASSERT_TRUE(first[0].Put(u"GetDocumentAfterPatch", true).ok());
  EXPECT_TRUE(second[0].Get(u"GetDocumentAfterPatch").Bool());
  EXPECT_TRUE(added[0].Get(u"GetDocumentAfterPatch").Bool());
  // What the host writes through one content object, the others read.
  ASSERT_TRUE(first[0].Get(u"PatchContent").Object().Put(u"Comment", u"да").ok());
  EXPECT_EQ(second[0].Get(u"PatchContent").Object().Get(u"Comment").Text(), u"да");
}

TEST_F(PatchTask, EmptyCollectionsAndPackagesGiveNoPatch) {
  PatchEvents events;
  // An empty collection or package makes no item, and a send of nothing issues no request at all.
  EXPECT_TRUE(Add(Collection({}), u"Approve").empty());
  EXPECT_TRUE(Add(Package({}), u"Approve").empty());
  EXPECT_TRUE(Patches().empty());
  EXPECT_TRUE(Send().empty());
  EXPECT_TRUE(service.requests().empty());
  const auto recorded = events.Take();
  // Three events: the collection add, the package add (recorded[1], with 0 documents) and the Send
  // with PatchCount 0.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(Json(recorded[1], "DocumentsCount"), 0);
  EXPECT_EQ(std::get<std::string>(ValueOf(recorded[1], "InputType")), "DocumentPackage");
  EXPECT_EQ(recorded[2].action, "Send");
  EXPECT_EQ(Json(recorded[2], "PatchCount"), 0);
}

TEST_F(PatchTask, ALockedMessageIsActedOnWhole) {
  // A message of three entities locked in full, at message and entity level.
  auto letter = Letter(MessageId(1), {1, 2, 3});
  letter.set_lockmode(proto::Events::Full);
  for (auto& entity : *letter.mutable_entities()) entity.mutable_documentinfo()->set_lockmode(proto::Events::Full);
  Serve(letter);
  // These fetched members are the objects given to the task below; the GetMessage count is taken
  // after this fetch so only the task's own reads are measured.
  const auto members = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(1));
  ASSERT_EQ(members.size(), 3u);
  const auto fetched = Sent("/V5/GetMessage").size();

  // The fresh copies join the given objects in one group; the items of one
  // entity are one item, given back once per object.
  const auto items = Add(Package(members), u"Approve");
  EXPECT_EQ(items.size(), 5u);
  EXPECT_EQ(Sent("/V5/GetMessage").size(), fetched + 1) << "the message is read again once";
  // Requesting approval on one locked member brings all three entities, so one document yields
  // three items.
  EXPECT_EQ(Add(Object(members.front()), u"RequestApprovement").size(), 3u) << "one locked document brings all";

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  // Six items in the single patch: three entities, each with an approval and an approval request.
  EXPECT_EQ(patches[0].Get(u"PatchItems").Object().Get(u"Count").Long(), 6);
  ASSERT_EQ(Send().size(), 1u);
  const auto posted = PatchService::Patches();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].patch.resolutions_size(), 3);
  EXPECT_EQ(posted[0].patch.resolutionrequests_size(), 3);
  std::set<std::string> entities;
  for (const auto& resolution : posted[0].patch.resolutions()) entities.insert(resolution.parententityid());
  EXPECT_EQ(entities, (std::set<std::string>{EntityId(1), EntityId(2), EntityId(3)}));
}

TEST_F(PatchTask, TheItemsObjectsPostWhatTheHostFilled) {
  // Left untouched: its content reads empty, and the posted request carries an empty department
  // and no user.
  const auto untouched = Add(Object(Doc(1, 1)), u"RequestApprovement");
  const auto toUser = Add(Object(Doc(1, 2)), u"RequestApprovement");
  const auto signature = Add(Object(Doc(1, 3)), u"RequestSignature");
  const auto approval = Add(Object(Doc(1, 4)), u"Approve");
  const auto refusal = Add(Object(Doc(1, 5)), u"Disapprove");

  const LateBoundObject fresh = untouched[0].Get(u"PatchContent").Object();
  for (const char16_t* name : {u"TargetDepartmentId", u"TargetUserId", u"Comment"})
    EXPECT_EQ(fresh.Get(name).Text(), u"") << views_test::Utf8(name);

  const LateBoundObject request = toUser[0].Get(u"PatchContent").Object();
  ASSERT_TRUE(request.Put(u"TargetDepartmentId", u"dept-1").ok());
  ASSERT_TRUE(request.Put(u"TargetUserId", u"user-7").ok());
  // Setting TargetUserId clears the department set just before it, so the post carries the user
  // alone.
  EXPECT_EQ(request.Get(u"TargetDepartmentId").Text(), u"");
  EXPECT_EQ(request.Get(u"TargetUserId").Text(), u"user-7");
  ASSERT_TRUE(request.Put(u"Comment", u"посмотрите").ok());
  const LateBoundObject signing = signature[0].Get(u"PatchContent").Object();
  ASSERT_TRUE(signing.Put(u"TargetDepartmentId", u"dept-2").ok());
  ASSERT_TRUE(approval[0].Get(u"PatchContent").Object().Put(u"Comment", u"согласовано").ok());
  EXPECT_EQ(refusal[0].Get(u"PatchContent").Object().Get(u"Comment").Text(), u"");

  // One message, one patch; no item asked to read its document again, so the result's Documents is
  // empty.
  const auto results = Send();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Get(u"Error").Text(), u"");
  EXPECT_EQ(results[0].Get(u"Documents").Object().Get(u"Count").Long(), 0);

  const auto posted = PatchService::Patches();
  ASSERT_EQ(posted.size(), 1u);
  const auto& patch = posted[0].patch;
  ASSERT_EQ(patch.resolutionrequests_size(), 3);
  const auto& first = patch.resolutionrequests(0);
  // Requests are posted in the order they were added; the approval requests show type 0 and the
  // signature request type 1.
  EXPECT_EQ(first.resolutionrequesttype(), 0);
  EXPECT_TRUE(first.has_targetdepartmentid());
  EXPECT_EQ(first.targetdepartmentid(), "");
  EXPECT_FALSE(first.has_targetuserid());
  const auto& second = patch.resolutionrequests(1);
  EXPECT_EQ(second.resolutionrequesttype(), 0);
  EXPECT_EQ(second.targetuserid(), "user-7");
  EXPECT_FALSE(second.has_targetdepartmentid());
  EXPECT_EQ(second.comment(), "посмотрите");
  const auto& third = patch.resolutionrequests(2);
  EXPECT_EQ(third.resolutionrequesttype(), 1);
  EXPECT_EQ(third.targetdepartmentid(), "dept-2");
  ASSERT_EQ(patch.resolutions_size(), 2);
  // Approve posts resolution type 1 with its comment; Disapprove, whose comment was never written,
  // posts type 2 with no comment field at all.
  EXPECT_EQ(patch.resolutions(0).resolutiontype(), 1);
  EXPECT_EQ(patch.resolutions(0).comment(), "согласовано");
  EXPECT_EQ(patch.resolutions(1).resolutiontype(), 2);
  EXPECT_FALSE(patch.resolutions(1).has_comment());
}

TEST_F(PatchTask, AFlaggedDocumentIsReadAgainAfterThePatch) {
  // The re-read after the post is answered with a message holding only entity 2, the flagged one.
  Serve(Letter(MessageId(1), {2}));  // what the service answers for the one entity asked
  const auto items = Add(Collection({Doc(1, 1), Doc(1, 2)}), u"Approve");
  ASSERT_EQ(items.size(), 2u);
  // Picks the item whose document id ends with the entity-2 part, since the items come back in no
  // order this test relies on.
  const auto flagged = std::find_if(items.begin(), items.end(), [](const LateBoundObject& item) {
    return item.Get(u"Document").Object().Get(u"DocumentId").Text().ends_with(u"0000002-eeee-eeee-eeee-eeeeeeeeeeee");
  });
  ASSERT_NE(flagged, items.end());
  ASSERT_TRUE(flagged->Put(u"GetDocumentAfterPatch", true).ok());

  const auto results = Send();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Get(u"Error").Text(), u"");
  // Only the flagged document is read again and returned; its id is the message id followed by the
  // entity id.
  const auto documents = Elements(results[0].Get(u"Documents").Object());
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(views_test::Utf8(documents[0].Get(u"DocumentId").Text()), MessageId(1) + EntityId(2));
  const LateBoundObject again = results[0].Get(u"Documents").Object();
  EXPECT_EQ(again.get(), results[0].Get(u"Documents").Object().get()) << "the same collection on every read";

  const auto requests = service.requests();
  const auto post = std::find_if(requests.begin(), requests.end(),
                                 [](const Received& r) { return r.target.starts_with("/V3/PostMessagePatch"); });
  ASSERT_NE(post, requests.end());
  // The GetMessage for message 1 must come after the patch post in request order, so the re-read
  // sees the patched state.
  EXPECT_TRUE(std::any_of(post, requests.end(), [](const Received& r) {
    return r.target.starts_with("/V5/GetMessage") && QueryValue(r.target, "messageId") == MessageId(1);
  })) << "read after the post";
}

TEST_F(PatchTask, PatchesOfTwoMessagesArePostedTogetherAndComeBackInMessageOrder) {
  // Neither post is answered before both are in. Posted one after the
  // other, the first waits out its receive time-out and fails.
  test_support::Gate both;
  // The second call opens the gate and every reply waits on it. Replies come only once both posts
  // are in, so sequential posting would make the first wait until its time-out and fail.
  service.Handle("POST", "/V3/PostMessagePatch", [both](const Received&, std::size_t call) {
    if (call == 2) both.Open();
    return Reply::With(200).Until(both);
  });
  // Added as message 2 then message 1, yet results come back in message order.
  Add(Collection({Doc(2, 1), Doc(1, 2)}), u"Approve");
  const auto results = Send();
  ASSERT_EQ(results.size(), 2u);
  for (const LateBoundObject& result : results)
    EXPECT_EQ(result.Get(u"Error").Text(), u"") << "the posts were not made together";
  EXPECT_EQ(views_test::Utf8(results[0].Get(u"Patch").Object().Get(u"MessageId").Text()), MessageId(1));
  EXPECT_EQ(views_test::Utf8(results[1].Get(u"Patch").Object().Get(u"MessageId").Text()), MessageId(2));
  const auto posted = PatchService::Patches();
  ASSERT_EQ(posted.size(), 2u);
  // Each patch post carries its own non-empty operation id.
  EXPECT_NE(posted[0].operationId, posted[1].operationId);
  EXPECT_FALSE(posted[0].operationId.empty());

  // Sending empties the task, so a second send posts nothing and the post count stays at 2.
  EXPECT_TRUE(Patches().empty());
  EXPECT_TRUE(Send().empty()) << "a second send posts nothing again";
  EXPECT_EQ(PatchService::Patches().size(), 2u);
}

// Refused, dropped after the body was read, held past the receive time-out
// (30 s): each is its patch's own error, posted once; the others go through.
TEST_F(PatchTask, EachFailedPostIsItsPatchsErrorAndIsNotRepeated) {
  // Never opened before Send returns, so message 3's post is held past the receive time-out.
  test_support::Gate never;
  AnswerPosts({{MessageId(1), Reply::With(500, "patch refused")},
               {MessageId(2), Reply::Dropped()},
               {MessageId(3), Reply::With(200).Until(never)}});
  Add(Collection({Doc(1, 1), Doc(2, 1), Doc(3, 1), Doc(4, 1)}), u"Approve");
  const auto start = std::chrono::steady_clock::now();
  const auto results = Send();
  // Opened after Send so the held reply can finish rather than block the service.
  never.Open();
  ASSERT_EQ(results.size(), 4u);
  // Results keep message order 1 to 4; the first three failed, and a failed patch returns no
  // documents.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(results[i].Get(u"Error").Text(), u"") << i;
    EXPECT_EQ(results[i].Get(u"Documents").Object().Get(u"Count").Long(), 0) << i;
  }
  EXPECT_NE(results[0].Get(u"Error").Text().find(u"patch refused"), std::u16string::npos)
      << views_test::Utf8(results[0].Get(u"Error").Text());
  EXPECT_EQ(results[3].Get(u"Error").Text(), u"");
  // Each message is posted exactly once, so failures are not retried.
  for (int message = 1; message <= 4; ++message) EXPECT_EQ(PostsOf(MessageId(message)), 1u) << message;
  EXPECT_TRUE(Patches().empty()) << "a failed send empties the task too";
  // The pool threads of the quick posts end after 30 s idle, about when the
  // send returns; the process must not exit under them while they end, or
  // their thread-local library state is reported as leaked.
  std::this_thread::sleep_until(start + 31s);
}

TEST_F(PatchTask, SendAsyncCompletesWithTheResultsAndEmptiesTheTaskAtOnce) {
  PatchEvents events;
  test_support::Gate gate;
  // Message 1's reply is held until the test opens the gate, keeping the send running while the
  // task is checked; message 2 is refused.
  AnswerPosts({{MessageId(1), Reply::With(200).Until(gate)}, {MessageId(2), Reply::With(500, "no")}});
  Add(Collection({Doc(1, 1), Doc(2, 1)}), u"Approve");
  const CallResult started = task.Call(u"SendAsync");
  ASSERT_TRUE(started.ok()) << started;
  // The task is emptied as soon as SendAsync returns, before any post completes.
  EXPECT_TRUE(Patches().empty());
  // Added while the send runs; it must stay for the next send and not join the running one.
  Add(Object(Doc(3, 1)), u"Approve");
  gate.Open();
  const LateBoundObject pending = started.Object();
  ASSERT_TRUE(WaitCompleted(pending));
  const auto results = Elements(pending.Get(u"Result").Object());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Get(u"Error").Text(), u"");
  EXPECT_NE(results[1].Get(u"Error").Text(), u"");
  EXPECT_EQ(Patches().size(), 1u) << "what was added meanwhile stays for the next send";
  EXPECT_EQ(PostsOf(MessageId(3)), 0u);

  const auto recorded = events.Take();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[2].action, "SendAsync");
  // The events are two adds and then SendAsync, whose PatchCount counts only the two patches it
  // took.
  EXPECT_EQ(Json(recorded[2], "PatchCount"), 2);
}

TEST_F(PatchTask, TheEventsNameTheActionTheInputAndEachPatchsDocuments) {
  PatchEvents events;
  const auto first = Doc(2, 1);
  // first given twice plus a Template-origin document of message 1.
  Add(Collection({first, first, Doc(1, 2, 3)}), u"RequestApprovement");
  Add(Object(Doc(1, 3)), u"Approve");
  Send();

  const auto recorded = events.Take();
  ASSERT_EQ(recorded.size(), 3u);
  const auto& added = recorded[0];
  EXPECT_EQ(added.action, "AddToPatch");
  EXPECT_EQ(Json(added, "Action"), "RequestApprovement") << "a JSON text";
  EXPECT_EQ(std::get<std::string>(ValueOf(added, "InputType")), "DocumentCollection");
  // DocumentsCount and Documents count every given object, repeats included, in input order; the
  // third entry differs only by its Template origin.
  EXPECT_EQ(Json(added, "DocumentsCount"), 3) << "repeats included";
  const nlohmann::json document = {
      {"Type", "UniversalTransferDocument"}, {"Function", "СЧФДОП"}, {"Version", "utd970"},
      {"OriginMessageType", "Letter"}};
  nlohmann::json fromTemplate = document;
  fromTemplate["OriginMessageType"] = "Template";
  EXPECT_EQ(Json(added, "Documents"), nlohmann::json::array({document, document, fromTemplate}));
  EXPECT_EQ(std::get<std::string>(ValueOf(recorded[1], "InputType")), "Document");

  const auto& sent = recorded[2];
  EXPECT_EQ(sent.action, "Send");
  EXPECT_TRUE(Json(sent, "SendTimespan").is_number_integer());
  // Two patches: message 1 holds entities 2 and 3 (two documents), message 2 holds first once; the
  // repeat made no second item.
  EXPECT_EQ(Json(sent, "PatchCount"), 2);
  const nlohmann::json item = {
      {"WorkflowId", 0}, {"Type", "UniversalTransferDocument"}, {"Function", "СЧФДОП"}, {"Version", "utd970"}};
  const nlohmann::json patches = nlohmann::json::array(
      {{{"Direction", "Inbound"}, {"IsDraft", false}, {"DocumentsCount", 2}, {"Documents", {item, item}}},
       {{"Direction", "Inbound"}, {"IsDraft", false}, {"DocumentsCount", 1}, {"Documents", {item}}}});
  EXPECT_EQ(Json(sent, "Patches"), patches);
}

TEST_F(PatchTask, TheMembersKeepTheirOrder) {
  // Each list gives the members in the order they are expected to keep on that object.
  views_test::ExpectMemberIds(task, {{u"PatchesToSend"}, {u"AddToPatch"}, {u"Send"}, {u"SendAsync"}});
  const LateBoundObject approval = Add(Object(Doc(1, 1)), u"Approve")[0];
  views_test::ExpectMemberIds(approval,
                              {{u"Document"}, {u"PatchContent"}, {u"GetDocumentAfterPatch", true}});
  views_test::ExpectMemberIds(approval.Get(u"PatchContent").Object(), {{u"Comment", true}});
  const LateBoundObject request = Add(Object(Doc(1, 1)), u"RequestSignature")[0].Get(u"PatchContent").Object();
  views_test::ExpectMemberIds(request, {{u"TargetDepartmentId", true}, {u"TargetUserId", true}, {u"Comment", true}});
  const LateBoundObject patch = Patches()[0];
  views_test::ExpectMemberIds(patch, {{u"MessageId"}, {u"PatchItems"}});
  views_test::ExpectMemberIds(Send()[0], {{u"Patch"}, {u"Documents"}, {u"Error"}});
}

}  // namespace

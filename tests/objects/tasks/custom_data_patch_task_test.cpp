// A document's custom data patch task as a host script uses it, late-bound:
// items filled by name, the patch they post to the loopback service decoded
// from the wire, sending on the host's thread and in the background, and the
// failures of both.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "patch_task_fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace std::chrono_literals;
using namespace patch_tasks;
using ztest::CallResult;
using ztest::LateBoundObject;

// Polls IsCompleted every 5 ms for at most 30 seconds and counts any nonzero value as done; on
// timeout it returns false, so the caller's expectation fails instead of the test hanging.
bool WaitCompleted(const LateBoundObject& result) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(5ms))
    if (result.Get(u"IsCompleted").Long() != 0) return true;
  return false;
}

// Each test gets a fresh task made from document 2, which is why every posted change later names
// EntityId(2) as its parent.
class CustomDataTask : public PatchService {
 protected:
  CustomDataTask() {
    const CallResult made = Object(MakeDocument(2)).Call(u"CreateCustomDataPatchTask");
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Each call appends one more item to the task's collection and returns it; the check is EXPECT,
  // so a failure here is reported and the test still continues.
  LateBoundObject AddItem() const {
    const CallResult added = task.Call(u"AddItem");
    EXPECT_TRUE(added.ok()) << added;
    return added.Object();
  }

  // The result of SendAsync once it completed.
  CallResult SendInBackground() const {
    // SendAsync returns its result object at once; the send finishes later, so the result must be
    // waited on before Result is read.
    const CallResult started = task.Call(u"SendAsync");
    EXPECT_TRUE(started.ok()) << started;
    const LateBoundObject result = started.Object();
    EXPECT_TRUE(WaitCompleted(result));
    // Result holds either the value of the finished send or its error, which carries the source
    // AsyncResult.Result rather than the task's own.
    return result.Get(u"Result");
  }

  LateBoundObject task;
};

TEST_F(CustomDataTask, ANewItemReadsEmptyAndSetAndTakesOnlyTheExactOperationNames) {
  const LateBoundObject item = AddItem();
  EXPECT_EQ(item.Get(u"Key").Text(), u"");
  EXPECT_EQ(item.Get(u"Value").Text(), u"");
  // A new item starts as a Set with an empty key and an empty value.
  EXPECT_EQ(item.Get(u"Operation").Text(), u"Set");

  ASSERT_TRUE(item.Put(u"Operation", u"Remove").ok());
  EXPECT_EQ(item.Get(u"Operation").Text(), u"Remove");
  // Names are matched exactly: a lower-case or upper-case spelling, or an empty string, is refused
  // even though "Remove" is accepted.
  for (const char16_t* wrong : {u"remove", u"SET", u""}) {
    const CallResult refused = item.Put(u"Operation", wrong);
    // A refusal carries kUnsupportedEnumValue, names the property as its source and quotes the
    // rejected text, and the item keeps "Remove" from before.
    EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
    EXPECT_EQ(refused.source, u"CustomDataPatchItem.Operation");
    EXPECT_NE(refused.description.find(wrong), std::u16string::npos) << refused;
    EXPECT_EQ(item.Get(u"Operation").Text(), u"Remove") << "a refused name changes nothing";
  }
  // Filling items is local only: no request reaches the service until a send.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(CustomDataTask, ItemsArePostedInOrderAsOnePatchOfTheDocument) {
  const CallResult before = task.Get(u"Items");
  ASSERT_TRUE(before.ok()) << before;
  EXPECT_EQ(before.Object().Get(u"Count").Long(), 0);

  const LateBoundObject removal = AddItem();
  ASSERT_TRUE(removal.Put(u"Key", u"ключ").ok());
  ASSERT_TRUE(removal.Put(u"Operation", u"Remove").ok());
  const LateBoundObject empty = AddItem();
  ASSERT_TRUE(empty.Put(u"Key", u"k2").ok());
  ASSERT_TRUE(empty.Put(u"Value", u"").ok());
  const LateBoundObject valued = AddItem();
  ASSERT_TRUE(valued.Put(u"Key", u"k3").ok());
  ASSERT_TRUE(valued.Put(u"Value", u"значение").ok());
  EXPECT_EQ(valued.Get(u"Value").Text(), u"значение");

  const CallResult after = task.Get(u"Items");
  // Items returns the same collection object both times, so a reference taken before AddItem sees
  // the items added later.
  EXPECT_EQ(after.Object().get(), before.Object().get()) << "the same collection, grown";
  EXPECT_EQ(after.Object().Get(u"Count").Long(), 3);
  // GetItem is zero-based: index 1 is the second item added, the one keyed "k2".
  EXPECT_EQ(after.Object().Call(u"GetItem", {1}).Object().Get(u"Key").Text(), u"k2");

  ASSERT_TRUE(task.Call(u"Send").ok());
  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 1u);
  const auto& patch = patches[0].patch;
  // The patch is posted under the task's document, with MessageId(1) and the own box.
  EXPECT_EQ(patch.messageid(), MessageId(1));
  EXPECT_EQ(patch.boxid(), document_fixtures::kOwnBox);
  ASSERT_EQ(patch.customdatapatches_size(), 3);
  for (const auto& change : patch.customdatapatches()) EXPECT_EQ(change.parententityid(), EntityId(2));
  EXPECT_EQ(patch.customdatapatches(0).key(), "ключ");
  // On the wire, Remove is operation 1 and Set is operation 0.
  EXPECT_EQ(patch.customdatapatches(0).operation(), 1);
  // has_value separates a value never put from one put as "": only the second is sent, as an empty
  // string.
  EXPECT_FALSE(patch.customdatapatches(0).has_value()) << "a value never set is not sent";
  EXPECT_EQ(patch.customdatapatches(1).operation(), 0);
  ASSERT_TRUE(patch.customdatapatches(1).has_value()) << "a value set to \"\" is sent empty";
  EXPECT_EQ(patch.customdatapatches(1).value(), "");
  EXPECT_EQ(patch.customdatapatches(2).value(), "значение");
}

TEST_F(CustomDataTask, EverySendPostsTheSameItemsUnderAnOperationOfItsOwn) {
  ASSERT_TRUE(AddItem().Put(u"Key", u"k").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  ASSERT_TRUE(task.Call(u"Send").ok());
  const CallResult background = SendInBackground();
  // A successful background send reports VT_BOOL true as its result.
  EXPECT_EQ(background.vt(), VT_BOOL);
  EXPECT_TRUE(background.Bool());

  const auto patches = Patches();
  ASSERT_EQ(patches.size(), 3u);
  std::set<std::string> operations;
  // Three sends give three requests with byte-identical patches, because sending leaves the items
  // unchanged.
  for (const auto& [operationId, patch] : patches) {
    operations.insert(operationId);
    EXPECT_EQ(patch.SerializeAsString(), patches[0].patch.SerializeAsString());
  }
  // Each send carries its own non-empty operation id, so the set collects three distinct ids.
  EXPECT_EQ(operations.size(), 3u);
  EXPECT_EQ(operations.count(""), 0u);
}

// With no items, Send and SendAsync both succeed without posting anything.
TEST_F(CustomDataTask, ATaskWithoutItemsPostsNothing) {
  ASSERT_TRUE(task.Call(u"Send").ok());
  const CallResult background = SendInBackground();
  EXPECT_EQ(background.vt(), VT_BOOL);
  EXPECT_EQ(background.value.boolVal, VARIANT_TRUE);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(CustomDataTask, AFailedPostIsReportedOnceByTheSendAndByTheBackgroundResult) {
  ASSERT_TRUE(AddItem().Put(u"Key", u"k").ok());
  // failPosts makes the fixture's service fail every patch post until it is reset.
  failPosts = true;
  const CallResult direct = task.Call(u"Send");
  EXPECT_FALSE(direct.ok());
  EXPECT_EQ(direct.source, u"CustomDataPatchTask.Send");
  // One Send makes exactly one post attempt, even when that attempt fails.
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 1u) << "a failed post is not repeated";

  const CallResult background = SendInBackground();
  EXPECT_EQ(background.error(), direct.error()) << background;
  EXPECT_EQ(background.description, direct.description);
  // The background result repeats the direct call's error and description, but under
  // AsyncResult.Result as its source.
  EXPECT_EQ(background.source, u"AsyncResult.Result");
  EXPECT_EQ(Sent("/V3/PostMessagePatch").size(), 2u);

  failPosts = false;
  ASSERT_TRUE(task.Call(u"Send").ok()) << "the task is unchanged by a failure";
  // After the failures the single item is still there and goes out in the next successful patch.
  EXPECT_EQ(Patches().back().patch.customdatapatches_size(), 1);
}

TEST_F(CustomDataTask, TheCreatorReportsNoEventAndTheMembersKeepTheirOrder) {
  views_test::RecordedEvents events;
  // Only events raised while `events` is alive are recorded; creating another task from document 1
  // raises none.
  ASSERT_TRUE(Object(MakeDocument(1)).Call(u"CreateCustomDataPatchTask").ok());
  EXPECT_TRUE(events.Take().empty());
  views_test::ExpectMemberIds(task, {{u"Items"}, {u"AddItem"}, {u"Send"}, {u"SendAsync"}});
  // Items, AddItem, Send and SendAsync are listed without the flag; Key, Value and Operation are
  // each listed with it set.
  views_test::ExpectMemberIds(AddItem(), {{u"Key", true}, {u"Value", true}, {u"Operation", true}});
}

}  // namespace

// The organization data task as the host's scripts use it, late-bound: keys
// added to the task, read from and written to the box's key-value storage in
// batches of 100.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace kv = Zendra::Api::Proto::KeyValueStorage;
using Store = std::map<std::string, std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
// Error code the task returns when a storage call fails; the tests compare it as it stands.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);

std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }
std::string U8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

// A box of a login session over a service whose key-value storage keeps what
// is put into it; `extra` is added to every Get reply unasked.
class DataTask : public ::testing::Test {
 protected:
  // The storage handlers are installed before the login, so the box and task opened afterwards
  // talk to this fake storage.
  DataTask() {
    views_test::ScriptLoginSession(service);
    service.Handle("POST", "/V2/KeyValueStoragePut", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiPutRequest put;
      // A Put body that does not parse is answered with 400; otherwise each entry overwrites the
      // stored key and the whole request is recorded as one batch.
      if (!put.ParseFromString(request.body)) return Reply::With(400, "bad body");
      const std::lock_guard lock(mutex);
      Pairs batch;
      for (const auto& entry : put.entries()) {
        store[entry.key()] = entry.value();
        batch.emplace_back(entry.key(), entry.value());
      }
      putBatches.push_back(std::move(batch));
      return Reply::With(200, "");
    });
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiGetRequest asked;
      if (!asked.ParseFromString(request.body)) return Reply::With(400, "bad body");
      const std::lock_guard lock(mutex);
      // The keys are recorded in the order the request lists them, so tests can check each batch's
      // size and its first and last key.
      getBatches.emplace_back(asked.keys().begin(), asked.keys().end());
      kv::KeyValueStorageApiGetResponse reply;
      // Only keys present in the store are answered; a key the store lacks is simply left out of
      // the reply.
      for (const std::string& key : asked.keys())
        if (auto found = store.find(key); found != store.end()) {
          auto* entry = reply.add_entries();
          entry->set_key(key);
          entry->set_value(found->second);
        }
      // Every pair in `extra` is appended unasked, to show that the task ignores keys it did not
      // request.
      for (const auto& [key, value] : extra) {
        auto* entry = reply.add_entries();
        entry->set_key(key);
        entry->set_value(value);
      }
      return Reply::With(200, reply.SerializeAsString());
    });
    box = views_test::OpenBoxByLogin(service);
    const CallResult made = box.Call(u"CreateDataTask");
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // The task's pairs as KeyValues, a method, lists them.
  Pairs Listed() const {
    const CallResult values = task.Call(u"KeyValues");
    EXPECT_TRUE(values.ok()) << values;
    const LateBoundObject collection = values.Object();
    Pairs pairs;
    const LONG count = collection.Get(u"Count").Long();
    for (LONG i = 0; i < count; ++i) {
      const LateBoundObject item = collection.Call(u"GetItem", {i}).Object();
      pairs.emplace_back(U8(item.Get(u"Key").Text()), U8(item.Get(u"Value").Text()));
    }
    return pairs;
  }

  // Counts requests whose target is exactly the path plus "?BoxId=" and the box; any other target
  // that starts with the same path fails the test, so every storage call must name this box and
  // nothing more.
  std::size_t Requests(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests())
      if (request.target == path + "?BoxId=" + kBox) ++count;
      else EXPECT_NE(request.target.rfind(path, 0), 0u) << request.target;
    return count;
  }

  ztest::TemporaryPlatformHome home;
  std::mutex mutex;
  Store store;
  Store extra;
  std::vector<Pairs> putBatches;
  std::vector<std::vector<std::string>> getBatches;
  // Members are destroyed in reverse order, so the service, whose handlers capture `this`, is torn
  // down before the store and batch records they touch.
  TestService service;
  LateBoundObject box;
  LateBoundObject task;
};

TEST_F(DataTask, KeepsOneEntryPerKeyInByteOrder) {
  views_test::ExpectMemberIds(task, {{u"KeyValues"}, {u"AddKey"}, {u"GetData"}, {u"SetData"}});
  const CallResult first = task.Call(u"AddKey", {u"a", u"1"});
  ASSERT_TRUE(first.ok()) << first;
  ASSERT_TRUE(task.Call(u"AddKey", {u"B", u"2"}).ok());
  // A second AddKey with a known key replaces its value rather than adding an entry; AddKey with
  // the key alone stores an empty value.
  ASSERT_TRUE(task.Call(u"AddKey", {u"a", u""}).ok());
  ASSERT_TRUE(task.Call(u"AddKey", {u"без значения"}).ok());
  // The object AddKey returned holds a copy of what it was given.
  EXPECT_EQ(first.Object().Get(u"Value").Text(), u"1");
  // Listing is in byte order: "B" (0x42) before "a" (0x61), before the Cyrillic key, whose UTF-8
  // starts with a byte above 0x7F.
  EXPECT_EQ(Listed(), (Pairs{{"B", "2"}, {"a", ""}, {"без значения", ""}}));
  // Each read is a new collection.
  EXPECT_NE(task.Call(u"KeyValues").Object().get(), task.Call(u"KeyValues").Object().get());
}

TEST_F(DataTask, NothingIsSentWithoutKeys) {
  const std::size_t before = service.request_count();
  EXPECT_TRUE(task.Call(u"GetData").ok());
  EXPECT_TRUE(task.Call(u"SetData").ok());
  // With no keys neither call sends a request, and both still succeed.
  EXPECT_EQ(service.request_count(), before);
  EXPECT_TRUE(Listed().empty());
}

TEST_F(DataTask, KeysTravelInBatchesOfAHundredInKeyOrder) {
  Store all;
  for (int i = 0; i < 250; ++i) {
    char key[8];
    // Keys are added in reverse, i = 0 giving "k249", so the batches below come out sorted only
    // because the task sorts them.
    std::snprintf(key, sizeof key, "k%03d", 249 - i);
    const std::string value = "v" + std::to_string(i);
    ASSERT_TRUE(task.Call(u"AddKey", {U16(key), U16(value)}).ok());
    all[key] = value;
  }
  ASSERT_TRUE(task.Call(u"SetData").ok());
  // The stored keys are exactly the task's keys, with nothing prepended.
  EXPECT_EQ(store, all);  // no prefix is added
  ASSERT_EQ(putBatches.size(), 3u);
  Pairs sent;
  for (const auto& batch : putBatches) sent.insert(sent.end(), batch.begin(), batch.end());
  EXPECT_EQ(putBatches[0].size(), 100u);
  EXPECT_EQ(putBatches[1].size(), 100u);
  // 250 keys split into batches of 100, 100 and 50.
  EXPECT_EQ(putBatches[2].size(), 50u);
  EXPECT_EQ(sent, Pairs(all.begin(), all.end()));
  EXPECT_EQ(Requests("/V2/KeyValueStoragePut"), 3u);

  // The storage changes behind the task; GetData reads it back in three batches.
  for (auto& [key, value] : store) value += "!";
  ASSERT_TRUE(task.Call(u"GetData").ok());
  ASSERT_EQ(getBatches.size(), 3u);
  EXPECT_EQ(getBatches[0].size(), 100u);
  // The first Get batch starts with "k000" although that key was added last.
  EXPECT_EQ(getBatches[0].front(), "k000");
  EXPECT_EQ(getBatches[2].size(), 50u);
  EXPECT_EQ(getBatches[2].back(), "k249");
  EXPECT_EQ(Requests("/V2/KeyValueStorageGet"), 3u);
  EXPECT_EQ(Listed(), Pairs(store.begin(), store.end()));
}

TEST_F(DataTask, GetDataWritesOnlyTheAskedKeys) {
  store = {{"known", "stored"}};
  extra = {{"unasked", "x"}};
  const CallResult added = task.Call(u"AddKey", {u"known", u"mine"});
  ASSERT_TRUE(task.Call(u"AddKey", {u"absent", u"kept"}).ok());
  ASSERT_TRUE(task.Call(u"AddKey", {u"empty"}).ok());
  const CallResult got = task.Call(u"GetData");
  ASSERT_TRUE(got.ok()) << got;
  // "known" takes the stored value, "absent" keeps its own because the reply lacks it, "empty"
  // stays empty, and the unasked pair is not added.
  EXPECT_EQ(Listed(), (Pairs{{"absent", "kept"}, {"empty", ""}, {"known", "stored"}}));
  // The object AddKey returned still reads "mine", so GetData replaces the entry instead of
  // writing into that object.
  EXPECT_EQ(added.Object().Get(u"Value").Text(), u"mine");
}

TEST_F(DataTask, AFailingBatchEndsTheCallAndKeepsWhatWasDone) {
  for (int i = 0; i < 150; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "k%03d", i);
    store[key] = "stored";
    ASSERT_TRUE(task.Call(u"AddKey", {U16(key), u"mine"}).ok());
  }
  // Scripted replies for the Get path: the first answers keys k000 to k099, the second fails with
  // 500.
  service.Script("POST", "/V2/KeyValueStorageGet", std::vector<Reply>{Reply::With(200, [&] {
                                                                         kv::KeyValueStorageApiGetResponse reply;
                                                                         for (int i = 0; i < 100; ++i) {
                                                                           char key[8];
                                                                           std::snprintf(key, sizeof key, "k%03d", i);
                                                                           auto* entry = reply.add_entries();
                                                                           entry->set_key(key);
                                                                           entry->set_value("stored");
                                                                         }
                                                                         return reply.SerializeAsString();
                                                                       }()),
                                                                       Reply::With(500, "storage is down")});
  const CallResult got = task.Call(u"GetData");
  EXPECT_EQ(got.error(), kComError) << got;
  // The failure's description includes the service's reply body.
  EXPECT_NE(got.description.find(u"storage is down"), std::u16string::npos) << got;
  const Pairs listed = Listed();
  ASSERT_EQ(listed.size(), 150u);
  // The first batch's values are kept after the failure, while keys from the failed batch still
  // hold the task's own values.
  EXPECT_EQ(listed[99], (std::pair<std::string, std::string>{"k099", "stored"}));
  EXPECT_EQ(listed[100], (std::pair<std::string, std::string>{"k100", "mine"}));

  // For Put, the first batch is accepted and the second fails.
  service.Script("POST", "/V2/KeyValueStoragePut",
                 std::vector<Reply>{Reply::With(200, ""), Reply::With(500, "storage is down")});
  store.clear();
  const CallResult set = task.Call(u"SetData");
  EXPECT_EQ(set.error(), kComError) << set;
  EXPECT_EQ(set.source.empty(), false);
  // Two Put requests were made: the failure ends the call without a retry, and there is no third
  // batch.
  EXPECT_EQ(Requests("/V2/KeyValueStoragePut"), 2u);
}

}  // namespace

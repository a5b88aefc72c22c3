// The document search task as the host's scripts use it, late-bound: made by
// a box opened over the loopback service, its filter sent byte for byte, the
// paging, the flags that read 1C ids and detect print forms, the background
// search, and its usage event.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "addin/reflection/reflector.h"
#include "foundation/zn1cutils/encoding.h"
#include "operations_fixture.h"
#include "support/environment.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/session/view_fixtures.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using namespace std::chrono_literals;
using test_support::Gate;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
// The search target a task with no filters set sends: the box alone, an empty category and
// descending order.
constexpr char kNewTask[] = "/V3/GetDocuments?boxId=11111111-2222-3333-4444-555555555555&filterCategory=&sortDirection=Descending";
// The value an unset date reads back as; the date test shows a date before 1970 is also read back
// as this.
constexpr DATE kNoDate = -693593.0;
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
constexpr HRESULT kCommonError = static_cast<HRESULT>(0x80040525u);  // E_ZENDRA_CLIENT_COMMON_ERROR

// Converts between the host's UTF-16 text and the UTF-8 used for wire values and messages.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }
std::string U8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

// Builds the OLE date the host would pass for a local wall-clock time, failing the test if the
// conversion fails, in which case 0 is returned.
DATE Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  DATE date = 0;
  EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
  return date;
}

// Formats a 36-character id from a 23-character head and a 12-digit zero-padded number; for
// example, Numbered("00000000-1111-1111-1111", 5) gives "00000000-1111-1111-1111-000000000005",
// which fits the 40-byte buffer together with its terminator.
std::string Numbered(const char* head, int i) {
  char text[40];
  std::snprintf(text, sizeof text, "%s-%012d", head, i);
  return text;
}
std::string MessageId(int i) { return Numbered("00000000-1111-1111-1111", i); }
std::string EntityId(int i) { return Numbered("00000000-eeee-eeee-eeee", i); }
// Index keys are "key" plus the number, so the cursor after document 99 is "key99".
std::string Key(int i) { return "key" + std::to_string(i); }

// Document i of a search page, with every field the wire requires.
proto::Documents::Document Listed(int i, const std::string& type = "UniversalTransferDocument") {
  auto record = operations::WireRecord(MessageId(i), EntityId(i));
  record.set_indexkey(Key(i));
  record.set_typenamedid(type);
  return record;
}

// A serialized search page of `count` documents numbered from `from`, each page reporting `total`
// as the full count.
std::string Page(int from, int count, int total) {
  proto::Documents::DocumentList page;
  page.set_totalcount(total);
  for (int i = from; i < from + count; ++i) *page.add_documents() = Listed(i);
  return page.SerializeAsString();
}

// Asks the reflector component which interface the object exposes, by creating the reflector
// through its class factory and calling Describe and GetInterfaceName late-bound.
std::u16string InterfaceName(IDispatch* object) {
  ATL::CComPtr<IClassFactory> factory;
  EXPECT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  LateBoundObject reflector;
  EXPECT_EQ(LateBoundObject::TryCreate(factory, &reflector), S_OK);
  return reflector.Call(u"Describe", {ztest::Arg(object)}).Object().Call(u"GetInterfaceName").Text();
}

// The entity ids of a collection of document objects, in its order.
std::vector<std::string> Entities(const LateBoundObject& collection) {
  std::vector<std::string> ids;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) {
    const std::string id = U8(collection.Call(u"GetItem", {i}).Object().Get(u"DocumentId").Text());
    ids.push_back(id.substr(id.size() - 36));
  }
  return ids;
}

std::vector<std::string> EntityRange(int from, int count) {
  std::vector<std::string> ids;
  for (int i = from; i < from + count; ++i) ids.push_back(EntityId(i));
  return ids;
}

// Polls the async result every 5 ms for up to 30 seconds; it returns false if IsCompleted never
// becomes non-zero.
bool WaitCompleted(const LateBoundObject& result) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(5ms))
    if (result.Get(u"IsCompleted").Long() != 0) return true;
  return false;
}

// A box of a login session that knows three document types, the search task
// it made, and a key-value store and print-form detection that record what
// they were asked. The time zone is pinned before anything reads it, and
// the earlier TZ is back after the test.
class SearchTask : public ::testing::Test {
 protected:
  // The time zone is set in the initializer list, before the body logs in and opens the box, so
  // nothing reads the zone first; as the first member it is also destroyed last, after the task,
  // box and service.
  explicit SearchTask(const char* zone = "Asia/Tokyo") : timeZone(zone) {
    views_test::ScriptLoginSession(service);
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    // Each of the three types is the UTD fixture type renamed, so documents of each name can be
    // listed.
    for (const char* name : {"UniversalTransferDocument", "Invoice", "Nonformalized"}) {
      auto type = document_fixtures::UtdType();
      type.set_name(name);
      *catalogue.add_documenttypes() = type;
    }
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    // GetBox answers 404, so the box is opened from the login session alone.
    service.Script("GET", "/GetBox", Reply::With(404));
    // Host ids are answered from `store`, which tests fill with message id plus entity id as the
    // key.
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t) {
      return views_test::KeyValueReply(request, store);
    });
    // Print-form detection records each request's entity ids as one batch under the mutex and
    // reports a custom print form for every document asked about; a body that fails to parse gets
    // 400.
    service.Handle("POST", "/DetectCustomPrintForms", [this](const Received& request, std::size_t) {
      proto::CustomPrintFormDetectionRequest asked;
      if (!asked.ParseFromString(request.body)) return Reply::With(400, "bad body");
      proto::CustomPrintFormDetectionResult result;
      const std::lock_guard lock(mutex);
      detected.emplace_back();
      for (const auto& id : asked.documentids()) {
        detected.back().push_back(id.entityid());
        auto* item = result.add_results();
        *item->mutable_documentid() = id;
        item->set_hascustomprintform(true);
      }
      return Reply::With(200, result.SerializeAsString());
    });
    // Opens the box, then creates the task each test uses through GetDocumentsTask.
    box = views_test::OpenBoxByLogin(service);
    const CallResult made = box.Call(u"GetDocumentsTask");
    EXPECT_TRUE(made.ok()) << made;
    task = made.Object();
  }

  // Pages of documents numbered on from 0, each reporting `total`.
  void ServePages(const std::vector<int>& sizes, int total) {
    std::vector<Reply> pages;
    int from = 0;
    for (int size : sizes) {
      pages.push_back(Reply::With(200, Page(from, size, total)));
      from += size;
    }
    Serve(std::move(pages));
  }
  void Serve(std::vector<Reply> pages) {
    // Each registration replaces the previous handler; `call` is 1-based, so the first request
    // gets pages[0], and any call past the list is answered 404.
    service.Handle("GET", "/V3/GetDocuments", [pages = std::move(pages)](const Received&, std::size_t call) {
      return call <= pages.size() ? pages[call - 1] : Reply::With(404, "no such page");
    });
  }

  // Only search requests are kept, in the order sent, with their full query text.
  std::vector<std::string> Searches() const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests())
      if (request.target.rfind("/V3/GetDocuments?", 0) == 0) targets.push_back(request.target);
    return targets;
  }

  // Runs the synchronous search, failing the test on error, and returns the collection of found
  // documents.
  LateBoundObject Found() {
    const CallResult found = task.Call(u"GetDocuments");
    EXPECT_TRUE(found.ok()) << found;
    return found.Object();
  }

  ztest::TimeZoneFor timeZone;
  ztest::TemporaryPlatformHome home;
  // Guards `detected`, which the detection handler writes while the test reads it.
  std::mutex mutex;
  std::map<std::string, std::string> store;
  std::vector<std::vector<std::string>> detected;
  TestService service;
  LateBoundObject box;
  LateBoundObject task;
};

TEST_F(SearchTask, MembersHaveTheirFixedIds) {
  views_test::ExpectMemberIds(task, {{u"FromSendDate", true},
                                     {u"ToSendDate", true},
                                     {u"FromDocumentDate", true},
                                     {u"ToDocumentDate", true},
                                     {u"Category", true},
                                     {u"CounteragentId", true},
                                     {u"departmentId", true},
                                     {u"RequireOneSDocumentId", true},
                                     {u"ExcludeSubdepartments", true},
                                     {u"Top100", true},
                                     {u"FromDepartmentId", true},
                                     {u"ToDepartmentId", true},
                                     {u"DetectCustomPrintForms", true},
                                     {u"GetDocuments"},
                                     {u"GetDocumentsAsync"}});
  // The id of the last method is checked against its fixed value as well.
  DISPID last = 0;
  ASSERT_EQ(task.IdOf(u"GetDocumentsAsync", &last), S_OK);
  EXPECT_EQ(last, 0x6002001B);
}

TEST_F(SearchTask, ANewTaskReadsEmptyAndAsksForTheBoxAlone) {
  for (const char16_t* date : {u"FromSendDate", u"ToSendDate", u"FromDocumentDate", u"ToDocumentDate"})
    EXPECT_EQ(task.Get(date).Double(), kNoDate) << U8(date);
  for (const char16_t* text : {u"Category", u"CounteragentId", u"departmentId", u"FromDepartmentId", u"ToDepartmentId"})
    EXPECT_EQ(task.Get(text).Text(), u"") << U8(text);
  for (const char16_t* flag : {u"RequireOneSDocumentId", u"ExcludeSubdepartments", u"Top100", u"DetectCustomPrintForms"})
    EXPECT_EQ(task.Get(flag).Long(), 0) << U8(flag);

  // Two empty pages, one per search: each search stops at its empty first page, so two calls send
  // the same bare target twice.
  ServePages({0, 0}, 0);
  EXPECT_EQ(Found().Get(u"Count").Long(), 0);
  EXPECT_EQ(Found().Get(u"Count").Long(), 0);
  EXPECT_EQ(Searches(), (std::vector<std::string>{kNewTask, kNewTask}));
}

TEST_F(SearchTask, EveryFilterGoesOutInItsPlaceWithItsValueEncoded) {
  // The process reads its time zone once, at its first conversion: the send
  // dates are turned to UTC in Tokyo's only where nothing read it before.
  if (ztest::RanInFreshProcess()) return;
  // The category starts with "Nonformalized", which is dropped from the front of the value sent,
  // while the & and = later on are percent-encoded as %26 and %3D.
  const std::string category = "NonformalizedTorg12.Any&x=NonformalizedTorg12";
  ASSERT_TRUE(task.Put(u"FromSendDate", Date(2024, 3, 1, 3)).ok());
  ASSERT_TRUE(task.Put(u"ToSendDate", Date(2024, 3, 2, 3)).ok());
  ASSERT_TRUE(task.Put(u"FromDocumentDate", Date(2024, 3, 1, 15, 30)).ok());
  ASSERT_TRUE(task.Put(u"ToDocumentDate", Date(2024, 3, 15, 10)).ok());
  ASSERT_TRUE(task.Put(u"Category", U16(category)).ok());
  ASSERT_TRUE(task.Put(u"CounteragentId", u"99999999-8888-7777-6666-555555555555").ok());
  // Member names match regardless of case, so this sets departmentId.
  ASSERT_TRUE(task.Put(u"DEPARTMENTID", u"dep 1").ok());
  ASSERT_TRUE(task.Put(u"FromDepartmentId", u"from").ok());
  ASSERT_TRUE(task.Put(u"ToDepartmentId", u"to").ok());
  ASSERT_TRUE(task.Put(u"ExcludeSubdepartments", 2).ok());  // any non-zero value is true

  // The from document date is truncated to midnight, dropping 15:30, and the to date is extended
  // to 23:59:59 of its day.
  EXPECT_EQ(task.Get(u"FromDocumentDate").Double(), Date(2024, 3, 1));
  EXPECT_EQ(task.Get(u"ToDocumentDate").Double(), Date(2024, 3, 15, 23, 59, 59));
  // Flags read back as -1 when true; on the wire excludeSubdepartments goes as a bare name with no
  // value.
  EXPECT_EQ(task.Get(u"ExcludeSubdepartments").Long(), -1);
  EXPECT_EQ(task.Get(u"departmentId").Text(), u"dep 1");

  ServePages({0, 0}, 0);
  EXPECT_EQ(Found().Get(u"Count").Long(), 0);
  EXPECT_EQ(U8(task.Get(u"Category").Text()), category) << "the host's text is kept";

  // A date before 1970 counts as unset: left out, and read back as 0001-01-01.
  ASSERT_TRUE(task.Put(u"FromDocumentDate", Date(1969, 7, 20)).ok());
  ASSERT_TRUE(task.Put(u"CounteragentId", u"").ok());
  EXPECT_EQ(task.Get(u"FromDocumentDate").Double(), kNoDate);
  EXPECT_EQ(task.Get(u"CounteragentId").Text(), u"");
  EXPECT_EQ(Found().Get(u"Count").Long(), 0);

  // The two send dates become tick values, identical in both searches, since they were not changed
  // between them.
  const std::string tail =
      "&timestampFromTicks=638448264000000000&timestampToTicks=638449128000000000";
  const std::string common = "&toDocumentDate=15.03.2024%2023%3A59%3A59&departmentId=dep%201&fromDepartmentId=from"
                             "&toDepartmentId=to&excludeSubdepartments";
  // The first search carries the counteragent and the from document date; the second, after both
  // were cleared, drops them while every other parameter stays in place.
  EXPECT_EQ(Searches(),
            (std::vector<std::string>{
                std::string("/V3/GetDocuments?boxId=") + kBox +
                    "&filterCategory=Torg12.Any%26x%3DNonformalizedTorg12&sortDirection=Descending"
                    "&counteragentBoxId=99999999-8888-7777-6666-555555555555" +
                    tail + "&fromDocumentDate=01.03.2024" + common,
                std::string("/V3/GetDocuments?boxId=") + kBox +
                    "&filterCategory=Torg12.Any%26x%3DNonformalizedTorg12&sortDirection=Descending" + tail + common,
            }));

  // A counteragent that is not a valid box id is refused, with the property named as the error
  // source.
  const CallResult wrong = task.Put(u"CounteragentId", u"not a box");
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.source, u"SearchDocumentTask.CounteragentId");
}

// Send dates go out as UTC ticks of the local time given.
class SearchTaskInMoscow : public SearchTask {
 protected:
  SearchTaskInMoscow() : SearchTask("Europe/Moscow") {}
};

// Same local times as the Tokyo test, sent as different ticks, while the date read back stays the
// local time given.
TEST_F(SearchTaskInMoscow, SendDatesAreLocalTimeTurnedToUtcTicks) {
  // The process reads its time zone once, at its first conversion: Moscow's
  // is used only where nothing read another before.
  if (ztest::RanInFreshProcess()) return;
  ASSERT_TRUE(task.Put(u"FromSendDate", Date(2024, 3, 1, 3)).ok());
  ASSERT_TRUE(task.Put(u"ToSendDate", Date(2024, 3, 2, 3)).ok());
  EXPECT_EQ(task.Get(u"FromSendDate").Double(), Date(2024, 3, 1, 3));
  ServePages({0}, 0);
  EXPECT_EQ(Found().Get(u"Count").Long(), 0);
  EXPECT_EQ(Searches(), (std::vector<std::string>{std::string(kNewTask) +
                                                  "&timestampFromTicks=638448480000000000"
                                                  "&timestampToTicks=638449344000000000"}));
}

// Each case sets Top100, serves its pages and compares the found entities and the afterIndexKey of
// every new search, the first always empty, then each the key of the previous page's last
// document.
TEST_F(SearchTask, PagesFollowTheLastKeyUntilAnEmptyPageOrTheReportedCount) {
  struct Case {
    const char* name;
    std::vector<int> pages;
    int total;
    bool top100;
    int found;
    std::vector<std::string> cursors;
  };
  for (const auto& c : {
           // Four searches in the first case, three in the second; Top100 stops at the first whole
           // page that brings the count to 100 or more, so 60 plus 60 gives 120 documents.
           Case{"until an empty page", {100, 100, 50, 0}, 250, false, 250, {"", Key(99), Key(199), Key(249)}},
           Case{"one page holding the count", {30}, 30, false, 30, {""}},
           Case{"Top100 keeps whole pages", {60, 60, 60}, 200, true, 120, {"", Key(59)}},
           Case{"Top100 with a full first page", {100, 100}, 250, true, 100, {""}},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(task.Put(u"Top100", c.top100).ok());
    ServePages(c.pages, c.total);
    // The service keeps every request across cases, so only searches made after this count belong
    // to the current case.
    const std::size_t before = Searches().size();
    const LateBoundObject found = Found();
    EXPECT_EQ(Entities(found), EntityRange(0, c.found));
    const auto searches = Searches();
    ASSERT_EQ(searches.size() - before, c.cursors.size());
    for (std::size_t i = 0; i < c.cursors.size(); ++i)
      EXPECT_EQ(operations::QueryValue(searches[before + i], "afterIndexKey"), c.cursors[i]);
  }
}

TEST_F(SearchTask, AFailingPageOrARepeatedCursorFailsTheWholeSearch) {
  // A second page answering 500 fails the whole search; the error carries the page body in its
  // description, and no partial collection is returned.
  Serve({Reply::With(200, Page(0, 100, 250)), Reply::With(500, "search is down")});
  const CallResult down = task.Call(u"GetDocuments");
  EXPECT_EQ(down.error(), kComError) << down;
  EXPECT_EQ(down.source, u"SearchDocumentTask.GetDocuments");
  EXPECT_NE(down.description.find(u"search is down"), std::u16string::npos) << down;

  // The second page ends on the key the first ended on.
  proto::Documents::DocumentList again;
  again.set_totalcount(250);
  *again.add_documents() = Listed(99);
  // The second page's last key is key99 again, the cursor already used, so the search fails with
  // the common error naming that key instead of looping.
  Serve({Reply::With(200, Page(0, 100, 250)), Reply::With(200, again.SerializeAsString())});
  const CallResult repeated = task.Call(u"GetDocuments");
  EXPECT_EQ(repeated.error(), kCommonError) << repeated;
  EXPECT_NE(repeated.description.find(u"key99"), std::u16string::npos) << repeated;
}

// One page holding one document of each type; the interface of each item follows its type name.
TEST_F(SearchTask, EachDocumentBecomesTheObjectOfItsKind) {
  proto::Documents::DocumentList page;
  page.set_totalcount(3);
  *page.add_documents() = Listed(0, "Invoice");
  *page.add_documents() = Listed(1, "Nonformalized");
  *page.add_documents() = Listed(2, "UniversalTransferDocument");
  Serve({Reply::With(200, page.SerializeAsString())});
  const LateBoundObject found = Found();
  ASSERT_EQ(found.Get(u"Count").Long(), 3);
  std::vector<std::u16string> kinds;
  for (LONG i = 0; i < 3; ++i) kinds.push_back(InterfaceName(found.Call(u"GetItem", {i}).Object().get()));
  EXPECT_EQ(kinds, (std::vector<std::u16string>{u"IInvoice", u"INonformalizedDocument", u"IUtd"}));
}

// 101 documents, with a host id stored only for document 7.
TEST_F(SearchTask, FlagsReadHostIdsAndDetectPrintFormsInSlicesOfAHundred) {
  ServePages({101}, 101);
  store[MessageId(7) + EntityId(7)] = "host-7";
  // With both flags off, the stored host id is not read and no detection is asked for.
  EXPECT_EQ(Found().Call(u"GetItem", {7}).Object().Get(u"OneSDocumentId").Text(), u"");
  EXPECT_TRUE(detected.empty());

  ASSERT_TRUE(task.Put(u"RequireOneSDocumentId", true).ok());
  ASSERT_TRUE(task.Put(u"DetectCustomPrintForms", true).ok());
  ServePages({101}, 101);
  const LateBoundObject found = Found();
  EXPECT_EQ(found.Call(u"GetItem", {7}).Object().Get(u"OneSDocumentId").Text(), u"host-7");
  EXPECT_EQ(found.Call(u"GetItem", {8}).Object().Get(u"OneSDocumentId").Text(), u"");
  // Held while reading `detected`, since detection requests may still be written to it.
  const std::lock_guard lock(mutex);
  ASSERT_EQ(detected.size(), 2u);
  // The 101 ids go out in two requests of 100 and 1; their order is not fixed, so sizes are
  // compared as a multiset and the ids as a set.
  std::multiset<std::size_t> sizes{detected[0].size(), detected[1].size()};
  EXPECT_EQ(sizes, (std::multiset<std::size_t>{1, 100}));
  std::set<std::string> asked(detected[0].begin(), detected[0].end());
  asked.insert(detected[1].begin(), detected[1].end());
  EXPECT_EQ(asked.size(), 101u);
}

// The page reply is held back by the gate, so the search cannot finish before the test checks it.
TEST_F(SearchTask, TheBackgroundSearchReturnsAtOnceAndOutlivesTheTask) {
  Gate gate;
  Serve({Reply::With(200, Page(0, 2, 2)).Until(gate)});
  const CallResult started = task.Call(u"GetDocumentsAsync");
  ASSERT_TRUE(started.ok()) << started;
  const LateBoundObject result = started.Object();
  // Until the search completes, the result reports not completed and Result is empty.
  EXPECT_EQ(result.Get(u"IsCompleted").Long(), 0);
  EXPECT_EQ(result.Get(u"Result").vt(), VT_EMPTY);
  // Both the task and the box are released while the search still waits; the result must complete
  // anyway.
  task = LateBoundObject();
  box = LateBoundObject();
  gate.Open();
  ASSERT_TRUE(WaitCompleted(result));
  const CallResult value = result.Get(u"Result");
  ASSERT_EQ(value.vt(), VT_DISPATCH) << value;
  EXPECT_EQ(Entities(value.Object()), EntityRange(0, 2));
}

// Checks that a running background search keeps the component module locked and lets go when it
// finishes.
TEST_F(SearchTask, TheWorkerHoldsTheModuleWhileItRuns) {
  Gate gate;
  Serve({Reply::With(200, Page(0, 1, 1)).Until(gate)});
  ASSERT_TRUE(task.Call(u"GetDocumentsAsync").ok());
  task = LateBoundObject();
  box = LateBoundObject();
  // Waits up to 30 seconds for the worker's request to reach the service, so the lock count is
  // read while it runs.
  for (auto until = std::chrono::steady_clock::now() + 30s;
       service.sent("/V3/GetDocuments") == 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(5ms);
  // The lock count while the worker runs; the module must refuse to unload now.
  const LONG running = ztest::componentTestModule.GetLockCount();
  EXPECT_EQ(ztest::componentTestModule.DllCanUnloadNow(), S_FALSE);
  gate.Open();
  // The worker and the result it completed let go of the module.
  auto until = std::chrono::steady_clock::now() + 30s;
  // Polls up to 30 seconds for the count to drop below the running level.
  while (ztest::componentTestModule.GetLockCount() >= running && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  EXPECT_LT(ztest::componentTestModule.GetLockCount(), running);
}

TEST_F(SearchTask, ABackgroundFailureIsReportedWhereTheResultIsRead) {
  // Two failing replies, one for the direct search and one for the background search.
  Serve({Reply::With(500, "search is down"), Reply::With(500, "search is down")});
  const CallResult direct = task.Call(u"GetDocuments");
  ASSERT_FALSE(direct.ok());
  const CallResult started = task.Call(u"GetDocumentsAsync");
  ASSERT_TRUE(started.ok()) << started;
  const LateBoundObject result = started.Object();
  ASSERT_TRUE(WaitCompleted(result));
  const CallResult failed = result.Get(u"Result");
  // The background failure carries the same code and description as the direct one, but is raised
  // when Result is read, with AsyncResult.Result as its source.
  EXPECT_EQ(failed.error(), direct.error()) << failed;
  EXPECT_EQ(failed.description, direct.description);
  EXPECT_EQ(failed.source, u"AsyncResult.Result");
}

// Records usage events on the ZN_Statistics topic while the factory is called and both searches
// run.
TEST_F(SearchTask, TheSearchAndTheFactoryReportTheirUsage) {
  metrics_test::TopicRecording recording("ZN_Statistics");
  ASSERT_TRUE(box.Call(u"GetDocumentsTask").ok());
  ASSERT_TRUE(task.Put(u"Category", u"Invoice.Inbound").ok());
  ASSERT_TRUE(task.Put(u"Top100", true).ok());
  ASSERT_TRUE(task.Put(u"DetectCustomPrintForms", true).ok());
  ASSERT_TRUE(task.Put(u"ExcludeSubdepartments", true).ok());
  ServePages({0, 0}, 0);
  Found();
  const CallResult started = task.Call(u"GetDocumentsAsync");
  ASSERT_TRUE(started.ok()) << started;
  ASSERT_TRUE(WaitCompleted(started.Object()));

  const std::vector<rozozir::Event> events = recording.Take();
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.category + "." + event.action);
  EXPECT_EQ(names, (std::vector<std::string>{"Box.GetDocumentsTask", "SearchDocumentTask.GetDocuments",
                                             "SearchDocumentTask.GetDocumentsAsync"}));
  // One event each for the factory, the direct search and the background search, in the order they
  // ran.
  ASSERT_EQ(events.size(), 3u);
  const auto& variables = events[1].variables;
  std::vector<std::string> variableNames;
  for (const auto& variable : variables) variableNames.push_back(variable.name);
  EXPECT_EQ(variableNames, (std::vector<std::string>{"ApiClientId", "BoxId", "IsPilot", "IsTest", "Category",
                                                     "RequireOneSDocumentId", "ExcludeSubdepartments", "Top100",
                                                     "DetectCustomPrintForm"}));
  // The direct search's event has nine variables: four common ones, then the category and the four
  // flags.
  ASSERT_EQ(variables.size(), 9u);
  EXPECT_EQ(std::get<std::string>(variables[1].value), kBox);
  EXPECT_EQ(std::get<std::string>(variables[4].value), "Invoice.Inbound");
  const std::vector<nlohmann::json> flags = {std::get<nlohmann::json>(variables[5].value),
                                             std::get<nlohmann::json>(variables[6].value),
                                             std::get<nlohmann::json>(variables[7].value),
                                             std::get<nlohmann::json>(variables[8].value)};
  // RequireOneSDocumentId was never set, so it alone reports false.
  EXPECT_EQ(flags, (std::vector<nlohmann::json>{false, true, true, true}));
}

}  // namespace

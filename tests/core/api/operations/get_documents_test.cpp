// Lists of documents of a box against the loopback service: by ids (one
// request per message, in parallel), by packet, the search and its
// background form, and the documents to act on with one document.

#include "core/api/get_documents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/api/document/document.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "operations_fixture.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using core::zendra::api::GetDocuments;
using core::zendra::api::GetDocumentsFilter;
using core::zendra::document::DocumentId;
using namespace operations;
using namespace std::chrono_literals;

using Ids = std::vector<std::string>;

// The threads of this process; a detached worker is gone from the list only
// once it has ended completely, its thread-local clean-up included.
std::size_t ThreadCount() {
  // The error_code form of the iterator keeps a missing /proc or an unreadable entry from
  // throwing: the loop just stops, so the count is what was read so far, 0 if the directory could
  // not be opened.
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
    ++count;
  return count;
}

// Keeps the list order, so comparing these texts checks order as well as content.
Ids Texts(const GetDocuments::DocumentList& documents) {
  Ids ids;
  for (const auto& document : documents) ids.push_back(document->GetDocumentId().ToString());
  return ids;
}

// The text a document id is expected to print as, the message GUID followed directly by the entity
// GUID; it also serves as the key-value store key of that document.
std::string Id(int message, int entity) { return MessageId(message) + EntityId(entity); }

// Each test gets a GetDocuments bound to the box context of BoxService; base members are built
// before this one, so `context` already points at the loopback service here.
class Retrieval : public BoxService {
 protected:
  GetDocuments documents{context};
};

TEST_F(Retrieval, IdsOfSeveralMessagesCostOneRequestEachAndComeInMessageOrder) {
  Serve(Letter(MessageId(1), {1, 2, 3}));
  Serve(Letter(MessageId(2), {1}));
  Serve(Letter(MessageId(3), {1, 2}));
  // The first message answers last: the result still starts with it.
  service.Handle("GET", "/V5/GetMessage", [this](const Received& request, std::size_t) {
    const auto messageId = QueryValue(request.target, "messageId");
    Reply reply = Reply::With(200, messages.at(messageId).SerializeAsString());
    // Only message 1 is delayed, so it is the last of the three replies to arrive although it
    // comes first in the expected result.
    if (messageId == MessageId(1)) reply.After(300ms);
    return reply;
  });

  const std::list<DocumentId> ids = {
      {MessageId(3), EntityId(1)},  // alone in its message: asked by its full id, its sibling left out
      {MessageId(2), EntityId(1)}, {MessageId(2), EntityId(9)},  // 9 is not in the message
      {MessageId(1), EntityId(2)}, {MessageId(1), EntityId(1)}, {MessageId(1), EntityId(1)},
  };
  // Six ids over three messages: message 1 is named twice with entity 1 and once with 2, message 2
  // includes an entity it lacks, and message 3 comes first. The expected list has one document per
  // distinct existing entity, ordered 1, 2, 3 by message and, in message 1, entity 1 before 2,
  // although the list asks for 2 first.
  const auto found = documents.GetByDocumentIds(ids, false, false);

  EXPECT_EQ(Texts(found), (Ids{Id(1, 1), Id(1, 2), Id(2, 1), Id(3, 1)}));
  // QueryValue gives "" when the parameter is absent, so the two messages named with several ids
  // show up here as fetched whole, without an entityId.
  std::map<std::string, std::string> entityAsked;
  for (const auto& request : Sent("/V5/GetMessage"))
    entityAsked[QueryValue(request.target, "messageId")] = QueryValue(request.target, "entityId");
  EXPECT_EQ(entityAsked, (std::map<std::string, std::string>{
                             {MessageId(1), ""}, {MessageId(2), ""}, {MessageId(3), EntityId(1)}}));
  // Checked apart from the map, which would fold a second request for the same message into one
  // entry.
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 3u);
}

TEST_F(Retrieval, NothingToFindAsksNothingOrGivesAnEmptyPointer) {
  EXPECT_TRUE(documents.GetByDocumentIds({}, true, true).empty());
  EXPECT_TRUE(documents.GetMessageDocuments({}, true, true).empty());
  EXPECT_TRUE(service.requests().empty());

  // A message without a document entity for the id.
  Serve(Letter(MessageId(1), {}));
  // The message holds no entity, so no document comes back even with both flags set, and neither
  // the print-form detection nor the key-value lookup is asked for.
  EXPECT_EQ(documents.GetByDocumentId({MessageId(1), EntityId(1)}, true, true), nullptr);
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 1u);
  EXPECT_TRUE(Sent("/DetectCustomPrintForms").empty());
  EXPECT_TRUE(Sent("/V2/KeyValueStorageGet").empty());
}

TEST_F(Retrieval, ADocumentByIdCanComeWithItsPrintFormFlagAndHostId) {
  Serve(Letter(MessageId(1), {1}));
  // The key is the document's id text; the fixture's key-value get answers it for the full lookup.
  store[Id(1, 1)] = "host-42";
  service.Handle("POST", "/DetectCustomPrintForms", [](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    proto::CustomPrintFormDetectionResult result;
    auto* item = result.add_results();
    *item->mutable_documentid() = asked.documentids(0);
    item->set_hascustomprintform(true);
    return Reply::With(200, result.SerializeAsString());
  });

  const auto plain = documents.GetByDocumentId({MessageId(1), EntityId(1)}, false, false);
  ASSERT_TRUE(plain);
  // With both flags false, neither extra lookup is made: the flag stays unset rather than false
  // and the host id is empty.
  EXPECT_FALSE(plain->GetHasCustomPrintForm().has_value());
  EXPECT_EQ(plain->GetOneSDocumentId(), "");

  const auto full = documents.GetByDocumentId({MessageId(1), EntityId(1)}, true, true);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->GetHasCustomPrintForm(), std::optional<bool>(true));
  EXPECT_EQ(full->GetOneSDocumentId(), "host-42");
}

TEST_F(Retrieval, AFailingMessageFailsTheWholeListAfterEveryFetchEnded) {
  Serve(Letter(MessageId(1), {1}));
  Serve(Letter(MessageId(3), {1}));
  std::atomic<int> answered{0};
  service.Handle("GET", "/V5/GetMessage", [this, &answered](const Received& request, std::size_t) {
    const auto messageId = QueryValue(request.target, "messageId");
    // Message 2 fails at once while the other two answer only after 200ms, so the error is known
    // well before the other fetches end.
    if (messageId == MessageId(2)) return Reply::With(500, "broken");
    ++answered;
    return Reply::With(200, messages.at(messageId).SerializeAsString()).After(200ms);
  });
  try {
    documents.GetByDocumentIds({{MessageId(3), EntityId(1)}, {MessageId(2), EntityId(1)}, {MessageId(1), EntityId(1)}},
                               false, false);
    FAIL() << "no error";
  } catch (const core::utils::exception::WebException& error) {
    // The service's reply body reaches the exception text.
    EXPECT_NE(std::string(error.what()).find("broken"), std::string::npos) << error.what();
  }
  // All three messages were asked for, so the early failure did not stop the fetches of messages 1
  // and 3.
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 3u);
}

TEST_F(Retrieval, APacketsDocumentsComeInTheReplysOrder) {
  proto::Docflow::GetDocflowsByPacketIdResponseV3 reply;
  // The reply lists entities 3, 1, 2; the result keeps exactly that order instead of sorting it.
  for (int n : {3, 1, 2}) AddPacketDocument(reply, MessageId(1), EntityId(n));
  service.Script("POST", "/V3/GetDocflowsByPacketId", Reply::With(200, reply.SerializeAsString()));
  const auto found = documents.GetByPacketId(core::zendra::id::PacketId(std::string("77777777-0000-0000-0000-000000000000")));
  EXPECT_EQ(Texts(found), (Ids{Id(1, 3), Id(1, 1), Id(1, 2)}));
}

// Pages of the search: the n-th page answers with `sizes[n]` documents
// numbered on from the last, `total` as the total count.
void ServePages(test_support::TestService& service, std::vector<int> sizes, int total) {
  // `call` counts this handler's calls from 1. With sizes {60, 60, 60}, call 2 gives index 1 and
  // first 60, so entities 60 to 119 with keys key60 to key119. Calls beyond `sizes` answer an
  // empty page.
  service.Handle("GET", "/V3/GetDocuments", [sizes, total](const Received&, std::size_t call) {
    proto::Documents::DocumentList page;
    page.set_totalcount(total);
    const std::size_t index = call - 1;
    int first = 0;
    for (std::size_t i = 0; i < index && i < sizes.size(); ++i) first += sizes[i];
    const int size = index < sizes.size() ? sizes[index] : 0;
    for (int n = first; n < first + size; ++n) {
      // 36 characters of GUID text plus the terminating NUL; the 12-digit field keeps numbers in
      // sorted text order.
      char entity[37];
      std::snprintf(entity, sizeof entity, "00000000-0000-0000-0000-%012d", n);
      auto record = WireRecord(MessageId(1), entity);
      record.set_indexkey("key" + std::to_string(n));
      *page.add_documents() = record;
    }
    return Reply::With(200, page.SerializeAsString());
  });
}

TEST_F(Retrieval, SearchRewritesOldTypeNamesOnceEach) {
  struct Case {
    std::string category, sent;
  };
  // Only the first part of a dotted pair is rewritten, and an unprefixed category goes out
  // unchanged.
  for (const auto& c : {Case{"NonformalizedTorg12", "Torg12"}, Case{"NonformalizedProforma", "ProformaInvoice"},
                        Case{"NonformalizedAcceptanceCertificate", "AcceptanceCertificate"},
                        Case{"NonformalizedTorg12.NonformalizedTorg12", "Torg12.NonformalizedTorg12"},
                        Case{"Invoice.Outbound", "Invoice.Outbound"}, Case{"", ""}}) {
    SCOPED_TRACE(c.category);
    // A service of its own per case, so the single request counted belongs to this search; an
    // empty page with total 0 ends paging after it.
    test_support::TestService fresh;
    ServePages(fresh, {}, 0);
    GetDocumentsFilter filter;
    filter.Category = c.category;
    EXPECT_TRUE(GetDocuments(document_fixtures::MakeContext(fresh.url())).Search(filter, 0, false, false).empty());
    ASSERT_EQ(fresh.requests().size(), 1u);
    // For the empty category this passes whether the parameter was sent empty or left out, since
    // QueryValue gives "" for both.
    EXPECT_EQ(QueryValue(fresh.requests()[0].target, "filterCategory"), c.sent);
  }
}

TEST_F(Retrieval, SearchStopsPagingAtTheLimitAndKeepsTheResultOrder) {
  ServePages(service, {60, 60, 60}, 500);
  // Limit 100 against pages of 60 and a total of 500: after page one, 60 is under the limit, so
  // page two is asked for after key59, the last key of page one. After it, 120 reaches the limit,
  // paging stops, and all 120 documents are kept rather than cut to 100.
  const auto found = documents.Search(GetDocumentsFilter(), 100, false, false);
  ASSERT_EQ(found.size(), 120u);
  EXPECT_EQ(found.front()->GetDocumentId().entityId, "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(found.back()->GetDocumentId().entityId, "00000000-0000-0000-0000-000000000119");
  const auto pages = Sent("/V3/GetDocuments");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(QueryValue(pages[1].target, "afterIndexKey"), "key59");
}

// What one completion call saw: the ids, the error text ("" when none) and the thread it ran on.
struct Outcome {
  Ids ids;
  std::string error;
  std::thread::id thread;
};

// Completes `promise` with what the completion received; counts the calls.
GetDocuments::SearchCompletion Recorder(std::shared_ptr<std::promise<Outcome>> promise,
                                        std::shared_ptr<std::atomic<int>> calls, bool throwAfter = false) {
  // Only the first call completes the promise, since setting it twice would throw; later calls
  // only raise the count that the tests check. The throw comes after the recording, so the outcome
  // is set either way.
  return [promise, calls, throwAfter](const GetDocuments::DocumentList& found, std::exception_ptr error) {
    Outcome outcome{Texts(found), "", std::this_thread::get_id()};
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        outcome.error = e.what();
      }
    }
    if (++*calls == 1) promise->set_value(outcome);
    if (throwAfter) throw std::runtime_error("host refused the result");
  };
}

TEST_F(Retrieval, SearchAsyncReturnsAtOnceAndKeepsTheBoxAliveUntilItCompletes) {
  test_support::Gate gate;
  // The reply is held until the gate opens, so the search is still running while the test drops
  // its own references.
  service.Handle("GET", "/V3/GetDocuments", [gate](const Received&, std::size_t) {
    proto::Documents::DocumentList page;
    page.set_totalcount(1);
    *page.add_documents() = WireRecord(MessageId(1), EntityId(1));
    return Reply::With(200, page.SerializeAsString()).Until(gate);
  });
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto calls = std::make_shared<std::atomic<int>>(0);
  // Watches the box context without keeping it alive.
  std::weak_ptr<core::zendra::api::BoxContext> box = context;
  // Baseline taken before the worker starts, for the wait at the end of the test.
  const std::size_t threads = ThreadCount();
  {
    // The search owns the only context handle that remains, and it is destroyed at the end of this
    // block while its request is still held.
    GetDocuments search(std::move(context));
    search.SearchAsync(GetDocumentsFilter(), 0, false, false, Recorder(promise, calls));
    documents = GetDocuments(nullptr);
  }
  // Nothing on the test's side holds the box any more, so only the running search can keep it
  // alive.
  EXPECT_FALSE(box.expired()) << "the search must hold the box context";
  gate.Open();
  auto outcome = promise->get_future();
  ASSERT_EQ(outcome.wait_for(30s), std::future_status::ready);
  const auto got = outcome.get();
  EXPECT_EQ(got.ids, (Ids{Id(1, 1)}));
  EXPECT_EQ(got.error, "");
  // The completion runs on a worker, not on the calling thread.
  EXPECT_NE(got.thread, std::this_thread::get_id());
  // Polls for up to ten seconds, since the worker may release the context a little after calling
  // the completion.
  for (int i = 0; i < 1000 && !box.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(box.expired()) << "the worker kept the box context after it ended";
  EXPECT_EQ(calls->load(), 1);
  // The process must not exit under the worker while it is still ending:
  // its thread-local library state would be reported as leaked.
  for (int i = 0; i < 1000 && ThreadCount() > threads; ++i) std::this_thread::sleep_for(10ms);
}

TEST_F(Retrieval, SearchAsyncCompletesOnceWithTheErrorOrDespiteAThrowingCompletion) {
  struct Case {
    const char* name;
    int status;
    bool completionThrows;
    std::size_t documents;
    bool failed;
  };
  for (const auto& c : {Case{"service error", 500, false, 0, true}, Case{"completion throws", 200, true, 1, false},
                        Case{"both", 500, true, 0, true}}) {
    SCOPED_TRACE(c.name);
    test_support::TestService fresh;
    proto::Documents::DocumentList page;
    page.set_totalcount(1);
    *page.add_documents() = WireRecord(MessageId(1), EntityId(1));
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = document_fixtures::UtdType();
    // The fresh service lacks the BoxService handlers, so the type catalogue and a 404 for any box
    // lookup are scripted here.
    fresh.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    fresh.Script("GET", "/GetBox", Reply::With(404));
    fresh.Script("GET", "/V3/GetDocuments", Reply::With(c.status, c.status == 200 ? page.SerializeAsString() : "down"));
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The temporary GetDocuments is destroyed at the end of this statement, right after the search
    // starts.
    GetDocuments(document_fixtures::MakeContext(fresh.url()))
        .SearchAsync(GetDocumentsFilter(), 0, false, false, Recorder(promise, calls, c.completionThrows));
    auto outcome = promise->get_future();
    ASSERT_EQ(outcome.wait_for(30s), std::future_status::ready);
    const auto got = outcome.get();
    EXPECT_EQ(got.ids.size(), c.documents);
    EXPECT_EQ(!got.error.empty(), c.failed) << got.error;
    if (c.failed) {
      EXPECT_NE(got.error.find("down"), std::string::npos) << got.error;
    }
    // A second call, had there been one, would have come right after.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls->load(), 1);
  }
}

TEST_F(Retrieval, ADocumentOfAnUnlockedPacketIsActedOnAloneOtherwiseItsWholeMessage) {
  auto unlocked = Letter(MessageId(1), {1, 2});
  Serve(unlocked);
  // The first document of an unlocked message, which is the packet state the letter's records
  // carry.
  const auto alone = GetDocuments::DocumentList(documents.GetByMessageId(MessageId(1))).front();
  // Baseline, so that any further fetch of the message would show.
  const auto sent = Sent("/V5/GetMessage").size();
  auto [messageId, set] = documents.GetByDocument(alone);
  EXPECT_EQ(messageId, MessageId(1));
  EXPECT_EQ(set.size(), 1u);
  // The set holds the very document passed in.
  EXPECT_TRUE(set.count(alone));
  EXPECT_EQ(Sent("/V5/GetMessage").size(), sent) << "nothing is asked for an unlocked document";

  // A copy with the message and each entity's document set to full lock mode; Serve then replaces
  // the unlocked message under the same id.
  auto locked = unlocked;
  locked.set_lockmode(proto::Events::Full);
  for (auto& entity : *locked.mutable_entities()) entity.mutable_documentinfo()->set_lockmode(proto::Events::Full);
  Serve(locked);
  const auto member = documents.GetByMessageId(MessageId(1)).front();
  auto [lockedId, whole] = documents.GetByDocument(member);
  EXPECT_EQ(lockedId, MessageId(1));
  // A locked document stands for its whole message, both entities here.
  EXPECT_EQ(whole.size(), 2u);
  EXPECT_FALSE(whole.count(member)) << "the members are new objects";
}

}  // namespace

// The host's document ids in the box's key-value storage, against a loopback
// service that keeps the storage.

#include "core/api/document/host_document_ids.h"

#include <gtest/gtest.h>

#include <cctype>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "document_fixtures.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/test_service.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace {

using core::zendra::api::GetOneSDocumentIds;
using core::zendra::api::SetOneSDocumentIds;
using core::zendra::document::Document;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using namespace document_fixtures;
namespace kv = Zendra::Api::Proto::KeyValueStorage;

using Store = std::map<std::string, std::string>;

// The service's handlers act as key-value storage over `store`. `reads` counts how often each key
// is looked up, and `failPuts` makes every Put answer 503.
class HostIds : public ::testing::Test {
 protected:
  HostIds() {
    // Only keys present in `store` get an entry in the reply, and absent keys are left out. Every
    // asked key is still counted in `reads`, even when it is missing.
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiGetRequest asked;
      asked.ParseFromString(request.body);
      kv::KeyValueStorageApiGetResponse reply;
      for (const auto& key : asked.keys()) {
        ++reads[key];
        auto found = store.find(key);
        if (found == store.end()) continue;
        auto* entry = reply.add_entries();
        entry->set_key(key);
        entry->set_value(found->second);
      }
      return Reply::With(200, reply.SerializeAsString());
    });
    service.Handle("POST", "/V2/KeyValueStoragePut", [this](const Received& request, std::size_t) {
      // The failure check comes before parsing, so a refused Put writes nothing. The failing-write
      // test relies on this to find the store unchanged.
      if (failPuts) return Reply::With(503, "later");
      kv::KeyValueStorageApiPutRequest put;
      put.ParseFromString(request.body);
      // Entries overwrite and are never erased, even when the value is empty. That is why a
      // blanked reverse entry such as {"42", ""} stays in `store`.
      for (const auto& entry : put.entries()) store[entry.key()] = entry.value();
      return Reply::With(200);
    });
  }

  // Wraps a single document and host id pair in the map that SetOneSDocumentIds takes.
  void Set(const std::shared_ptr<Document>& document, const std::string& hostId) {
    SetOneSDocumentIds(*context, {{document, hostId}});
  }

  std::size_t Puts() const {
    std::size_t count = 0;
    // rfind(prefix, 0) == 0 is a prefix test, so targets carrying a query string after the path
    // still count as puts.
    for (const auto& request : service.requests()) count += request.target.rfind("/V2/KeyValueStoragePut", 0) == 0;
    return count;
  }

  TestService service;
  Store store;
  std::map<std::string, int> reads;
  bool failPuts = false;
  // Members are initialised in declaration order. `service` must come before `context`, because
  // the context is built from service.url().
  std::shared_ptr<core::zendra::api::BoxContext> context = MakeContext(service.url());
  std::shared_ptr<Document> a = NumberedDocument(1);
  std::shared_ptr<Document> b = NumberedDocument(2);
  // A and B are the keys of the forward entries and the values of the reverse entries.
  std::string A = a->GetDocumentId().ToString();
  std::string B = b->GetDocumentId().ToString();
};

// Each set writes a forward entry (document id to host id) and a reverse entry (host id to
// document id). Replacing 42 with 43 writes an empty value under "42" instead of removing the key.
// Setting 43 a second time leaves the store as it was. Resetting to "" empties the forward entry
// and every reverse entry that named A.
TEST_F(HostIds, SettingWritesBothEntriesAndReplacingOrResettingClearsTheOldReverseEntry) {
  Set(a, "42");
  EXPECT_EQ(store, (Store{{A, "42"}, {"42", A}}));
  EXPECT_EQ(a->GetOneSDocumentId(), "42");
  // Every request, Gets and Puts alike, must name the own box in its BoxId query.
  for (const auto& request : service.requests())
    EXPECT_NE(request.target.find("?BoxId=" + std::string(kOwnBox)), std::string::npos) << request.target;

  Set(a, "43");
  EXPECT_EQ(store, (Store{{A, "43"}, {"42", ""}, {"43", A}}));
  EXPECT_EQ(a->GetOneSDocumentId(), "43");

  Set(a, "43");
  EXPECT_EQ(store, (Store{{A, "43"}, {"42", ""}, {"43", A}}));

  Set(a, "");
  EXPECT_EQ(store, (Store{{A, ""}, {"42", ""}, {"43", ""}}));
  EXPECT_EQ(a->GetOneSDocumentId(), "");
}

// After b takes "42", the reverse entry names B. Moving a to "7" must then leave "42" pointing at
// B instead of emptying it.
TEST_F(HostIds, AReverseEntryThatNamesAnotherDocumentIsLeftAlone) {
  Set(a, "42");
  Set(b, "42");
  EXPECT_EQ(store["42"], B);
  Set(a, "7");
  EXPECT_EQ(store, (Store{{A, "7"}, {B, "42"}, {"42", B}, {"7", A}}));
}

TEST_F(HostIds, TwoDocumentsGivenOneIdInOneCallLeaveTheReverseEntryToTheLaterOne) {
  // A map keyed by shared_ptr orders by pointer value, so which document comes last depends on
  // allocation. rbegin finds the document the code under test handles last, whose id ends up in
  // the reverse entry.
  const std::map<std::shared_ptr<Document>, std::string> ids{{a, "same"}, {b, "same"}};
  SetOneSDocumentIds(*context, ids);
  const auto later = ids.rbegin()->first->GetDocumentId().ToString();
  EXPECT_EQ(store, (Store{{A, "same"}, {B, "same"}, {"same", later}}));
  EXPECT_EQ(a->GetOneSDocumentId(), "same");
  EXPECT_EQ(b->GetOneSDocumentId(), "same");
}

TEST_F(HostIds, AHostIdOfTheFormOfADocumentIdIsRefusedBeforeAnythingIsSent) {
  std::string upper = B;
  // Both the exact document id text and its upper-case copy must be refused, so the check does not
  // depend on letter case.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& hostId : {B, upper}) {
    try {
      Set(a, hostId);
      FAIL() << hostId;
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_STREQ(e.what(), "E_UNSUPPORTED_PARAMETER");
      EXPECT_NE(e.Message().find(u"Недопустимое значение параметра"), std::u16string::npos);
    }
  }
  // The refusal happens before any request is sent and leaves the document's host id unset.
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_EQ(a->GetOneSDocumentId(), "");

  // Texts of the same length or of one GUID are ids like any other.
  for (const auto& hostId : {std::string(72, 'x'), B.substr(0, 36), B + "1"}) {
    Set(a, hostId);
    // Each accepted text gets a reverse entry naming A, like any other host id.
    EXPECT_EQ(store[hostId], A);
  }
}

TEST_F(HostIds, AFailingWriteLeavesTheDocumentsAsTheyWere) {
  Set(a, "42");
  // Only Puts fail from here on. The throw must leave both the document and the store at "42".
  failPuts = true;
  EXPECT_THROW(Set(a, "43"), core::utils::exception::WebException);
  EXPECT_EQ(a->GetOneSDocumentId(), "42");
  EXPECT_EQ(store, (Store{{A, "42"}, {"42", A}}));
}

TEST_F(HostIds, ReadingSetsEveryDocumentAndEmptiesTheUnknownOnes) {
  store = {{A, "42"}, {"42", A}};
  b->SetOneSDocumentId("stale");
  // earlierTwin has the same document id as a and comes first in the list. Only the later document
  // with that id receives "42", and the twin keeps its value.
  const auto earlierTwin = NumberedDocument(1);
  earlierTwin->SetOneSDocumentId("untouched");

  // a appears twice, yet `reads` shows each key looked up once. b has no entry, so its stale value
  // is emptied. Reading never writes.
  GetOneSDocumentIds(*context, {earlierTwin, a, b, a});
  EXPECT_EQ(a->GetOneSDocumentId(), "42");
  EXPECT_EQ(b->GetOneSDocumentId(), "");
  EXPECT_EQ(earlierTwin->GetOneSDocumentId(), "untouched");
  EXPECT_EQ(reads, (std::map<std::string, int>{{A, 1}, {B, 1}}));
  EXPECT_EQ(Puts(), 0u);
}

TEST_F(HostIds, EmptyArgumentsSendNothing) {
  // An empty map and an empty list send no request at all.
  SetOneSDocumentIds(*context, {});
  GetOneSDocumentIds(*context, {});
  EXPECT_EQ(service.request_count(), 0u);
}

}  // namespace

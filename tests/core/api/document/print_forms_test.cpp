// Custom print form detection through the box context, in batches of at most
// 100 documents, against the loopback service.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "document_fixtures.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::zendra::document::Document;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using namespace document_fixtures;
namespace proto = Zendra::Api::Proto;

using Documents = std::vector<std::shared_ptr<Document>>;

// Builds `count` documents numbered from `from` up to from + count - 1.
Documents Numbered(int count, int from = 0) {
  Documents documents;
  for (int n = from; n < from + count; ++n) documents.push_back(NumberedDocument(n));
  return documents;
}

// Joins message id and entity id, the form the tests compare with GetDocumentId().ToString().
// EXPECT_TRUE makes an unparsable body fail the test.
std::vector<std::string> AskedIds(const Received& request) {
  proto::CustomPrintFormDetectionRequest message;
  EXPECT_TRUE(message.ParseFromString(request.body));
  std::vector<std::string> ids;
  for (const auto& id : message.documentids()) ids.push_back(id.messageid() + id.entityid());
  return ids;
}

// The service's verdict: a document has a custom print form when its
// entity id ends in an odd digit. `drop` leaves ids out of the reply, `add`
// puts one more in.
class PrintFormService {
 public:
  // Each asked id is echoed back unless it is in `drop`. Its flag is set when the last digit of
  // the entity id is odd, which the tests rely on as "document n has the flag when n is odd".
  PrintFormService() {
    service.Handle("POST", "/DetectCustomPrintForms", [this](const Received& request, std::size_t) {
      proto::CustomPrintFormDetectionRequest asked;
      asked.ParseFromString(request.body);
      proto::CustomPrintFormDetectionResult result;
      for (const auto& id : asked.documentids()) {
        if (drop.count(id.messageid() + id.entityid())) continue;
        auto* item = result.add_results();
        *item->mutable_documentid() = id;
        item->set_hascustomprintform((id.entityid().back() - '0') % 2 == 1);
      }
      if (!add.empty()) {
        auto* item = result.add_results();
        // `add` is split after 36 characters into message id and entity id. It is appended after
        // the asked ids, so the flags of the asked ids are handled before it.
        item->mutable_documentid()->set_messageid(add.substr(0, 36));
        item->mutable_documentid()->set_entityid(add.substr(36));
        item->set_hascustomprintform(true);
      }
      return Reply::With(200, result.SerializeAsString());
    });
  }

  std::vector<Received> Requests() const {
    auto requests = service.requests();
    // Every batch goes to the own box under the lower-case boxId query.
    for (const auto& request : requests)
      EXPECT_EQ(request.target, "/DetectCustomPrintForms?boxId=" + std::string(kOwnBox));
    // The batches run in parallel: order them by their first id.
    std::sort(requests.begin(), requests.end(),
              [](const Received& a, const Received& b) { return AskedIds(a) < AskedIds(b); });
    return requests;
  }

  TestService service;
  // Only membership matters here, and the bool values are never read.
  std::map<std::string, bool> drop;
  std::string add;
  // `service` is declared first because the context is built from its url.
  std::shared_ptr<core::zendra::api::BoxContext> context = MakeContext(service.url());
};

// Cases pair a document count with the expected batch sizes. For example, 250 gives 100, 100 and
// 50, and 101 gives 100 and 1. The ids across the sorted batches must match the documents one for
// one, in order.
TEST(DetectCustomPrintForms, GoesInBatchesOfAtMost100AndSetsEveryFlag) {
  for (const auto& [count, sizes] : std::vector<std::pair<int, std::vector<std::size_t>>>{
           {1, {1}}, {100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}}) {
    PrintFormService service;
    const auto documents = Numbered(count);
    service.context->DetectCustomPrintForms(documents);

    const auto requests = service.Requests();
    std::vector<std::size_t> sent;
    std::vector<std::string> ids;
    for (const auto& request : requests) {
      const auto asked = AskedIds(request);
      sent.push_back(asked.size());
      ids.insert(ids.end(), asked.begin(), asked.end());
    }
    EXPECT_EQ(sent, sizes) << count;
    ASSERT_EQ(ids.size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
      EXPECT_EQ(ids[i], documents[i]->GetDocumentId().ToString());
      EXPECT_EQ(documents[i]->GetHasCustomPrintForm(), i % 2 == 1) << i;
    }

    // Every flag is known now: asking again sends nothing.
    service.context->DetectCustomPrintForms(documents);
    // The request count stays at the number of batches from the first call.
    EXPECT_EQ(service.service.request_count(), sizes.size());
  }
}

// Three of the 103 documents already have a flag, so exactly 100 are asked in one batch. Known
// flags are not overwritten, and document 101, being odd, is set to true.
TEST(DetectCustomPrintForms, OnlyDocumentsWithAnUnknownFlagAreAsked) {
  PrintFormService service;
  auto documents = Numbered(103);
  documents[0]->SetHasCustomPrintForm(true);
  documents[50]->SetHasCustomPrintForm(false);
  documents[102]->SetHasCustomPrintForm(false);
  service.context->DetectCustomPrintForms(documents);

  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(AskedIds(requests[0]).size(), 100u);
  EXPECT_EQ(documents[0]->GetHasCustomPrintForm(), true);
  EXPECT_EQ(documents[50]->GetHasCustomPrintForm(), false);
  EXPECT_EQ(documents[101]->GetHasCustomPrintForm(), true);
}

TEST(DetectCustomPrintForms, ADocumentTheReplyOmitsStaysUnknownAndIsAskedForAgain) {
  PrintFormService service;
  const auto documents = Numbered(3);
  service.drop[documents[1]->GetDocumentId().ToString()] = true;
  service.context->DetectCustomPrintForms(documents);
  // A document missing from the reply keeps an empty optional, not false.
  EXPECT_FALSE(documents[1]->GetHasCustomPrintForm().has_value());
  EXPECT_EQ(documents[2]->GetHasCustomPrintForm(), false);

  service.drop.clear();
  // The replacement handler answers only the first asked id. The second call must ask for document
  // 1 alone, since documents 0 and 2 are known.
  service.service.Handle("POST", "/DetectCustomPrintForms", [](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    proto::CustomPrintFormDetectionResult result;
    auto* item = result.add_results();
    *item->mutable_documentid() = asked.documentids(0);
    item->set_hascustomprintform(true);
    return Reply::With(200, result.SerializeAsString());
  });
  service.context->DetectCustomPrintForms(documents);
  const auto requests = service.service.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(AskedIds(requests[1]), std::vector<std::string>{documents[1]->GetDocumentId().ToString()});
  EXPECT_EQ(documents[1]->GetHasCustomPrintForm(), true);
}

TEST(DetectCustomPrintForms, AReplyNamingADocumentNotAskedForFailsAfterTheFlagsBeforeIt) {
  PrintFormService service;
  const auto documents = Numbered(2);
  // The extra result names a document id that was not among those asked.
  service.add = NumberedDocument(7, '9')->GetDocumentId().ToString();
  try {
    service.context->DetectCustomPrintForms(documents);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid map<K, T> key");
  }
  EXPECT_EQ(documents[0]->GetHasCustomPrintForm(), false);
  EXPECT_EQ(documents[1]->GetHasCustomPrintForm(), true);
}

// Both documents share one id. Both are sent, but only the later one is flagged and the first
// stays unknown.
TEST(DetectCustomPrintForms, TwoDocumentsWithOneIdAreBothAskedAndOnlyTheLaterIsSet) {
  PrintFormService service;
  const auto first = NumberedDocument(1);
  const auto second = NumberedDocument(1);
  service.context->DetectCustomPrintForms({first, second});
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(AskedIds(requests[0]).size(), 2u);
  EXPECT_FALSE(first->GetHasCustomPrintForm().has_value());
  EXPECT_EQ(second->GetHasCustomPrintForm(), true);
}

TEST(DetectCustomPrintForms, AFailingBatchFailsTheCallWhileTheOthersStillSetTheirFlags) {
  TestService service;
  // 150 documents go as batches of 100 and 50. The handler fails the batch of 100 with 500.
  const auto documents = Numbered(150);
  service.Handle("POST", "/DetectCustomPrintForms", [&](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    if (asked.documentids_size() == 100) return Reply::With(500, "busy");
    proto::CustomPrintFormDetectionResult result;
    for (const auto& id : asked.documentids()) {
      auto* item = result.add_results();
      *item->mutable_documentid() = id;
      item->set_hascustomprintform(false);
    }
    return Reply::With(200, result.SerializeAsString());
  });
  auto context = MakeContext(service.url());
  // The call throws, yet documents 100 to 149 from the batch of 50 are set, while the failed
  // batch's documents stay unknown.
  EXPECT_THROW(context->DetectCustomPrintForms(documents), core::utils::exception::WebException);
  EXPECT_FALSE(documents[99]->GetHasCustomPrintForm().has_value());
  EXPECT_EQ(documents[100]->GetHasCustomPrintForm(), false);
  EXPECT_EQ(documents[149]->GetHasCustomPrintForm(), false);
}

TEST(DetectCustomPrintForms, NoDocumentsSendNothing) {
  TestService service;
  // An empty list sends no request.
  MakeContext(service.url())->DetectCustomPrintForms({});
  EXPECT_EQ(service.request_count(), 0u);
}

}  // namespace

// Box operations against the loopback service: content, messages and print
// forms fetched once and kept, print form detection of the unknown flags
// only, package deletion, host ids and the move request.

#include "core/api/box_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "operations_fixture.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using core::zendra::api::BoxOperations;
using core::zendra::api::DocumentsMoveRequest;
using core::zendra::api::GetDocuments;
using core::zendra::document::Document;
using namespace operations;

// Copies the viewed bytes so views compare by content.
std::string Bytes(std::span<const std::byte> view) {
  return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

class BoxOperationsTest : public BoxService {
 protected:
  // Lists the message's documents through GetDocuments and returns the one with the matching
  // entity id, or nullptr if there is none.
  std::shared_ptr<Document> Fetch(int message, int entity) {
    for (const auto& document : GetDocuments(context).GetByMessageId(MessageId(message)))
      if (document->GetDocumentId().entityId == EntityId(entity)) return document;
    return nullptr;
  }

  BoxOperations operations{context};
};

TEST_F(BoxOperationsTest, EntityContentIsKeptOnceFetchedAndAskedForAgainWhileEmpty) {
  auto letter = Letter(MessageId(1), {1, 2});
  // Six bytes of inline data are the content already held, so no GetEntityContent request should
  // be made for entity 1.
  letter.mutable_entities(0)->mutable_content()->set_size(6);
  letter.mutable_entities(0)->mutable_content()->set_data("inline");
  Serve(letter);
  const auto document = Fetch(1, 1);
  ASSERT_TRUE(document);
  const auto tree = document->GetMessage();
  ASSERT_TRUE(tree);
  // Only entity 2 gets a non-empty body, and every other entity gets empty content.
  service.Handle("GET", "/V4/GetEntityContent", [](const Received& request, std::size_t) {
    return Reply::With(200, QueryValue(request.target, "entityId") == EntityId(2) ? "fetched" : "");
  });

  EXPECT_EQ(Bytes(operations.GetEntityContent(*tree->GetRoot())), "inline");
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());

  const auto second = Fetch(1, 2)->GetMessage()->GetRoot();
  EXPECT_EQ(Bytes(operations.GetEntityContent(*second)), "fetched");
  // The repeated call is answered from the kept content, so the request count stays at one.
  EXPECT_EQ(Bytes(operations.GetEntityContent(*second)), "fetched");
  ASSERT_EQ(Sent("/V4/GetEntityContent").size(), 1u);
  EXPECT_EQ(Sent("/V4/GetEntityContent")[0].target, "/V4/GetEntityContent?boxId=" + std::string(document_fixtures::kOwnBox) +
                                                        "&messageId=" + MessageId(1) + "&entityId=" + EntityId(2));

  // Empty content on the service does not count as held.
  auto emptyLetter = Letter(MessageId(2), {3});
  Serve(emptyLetter);
  const auto empty = Fetch(2, 3)->GetMessage()->GetRoot();
  // Empty content is not treated as held, so both calls request again and the total reaches three.
  EXPECT_TRUE(operations.GetEntityContent(*empty).empty());
  EXPECT_TRUE(operations.GetEntityContent(*empty).empty());
  EXPECT_EQ(Sent("/V4/GetEntityContent").size(), 3u);
}

TEST_F(BoxOperationsTest, ADocumentsMessageIsKeptUnlessTheOriginalSignatureIsAsked) {
  Serve(Letter(MessageId(1), {1, 2}));
  // A search result holds no tree.
  auto document = operations.MakeDocument(document_fixtures::Record(MessageId(1), EntityId(2), 1));
  ASSERT_EQ(document->GetMessage(), nullptr);

  const auto tree = operations.GetDocumentMessage(*document, false);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->GetRoot()->GetDocumentId().entityId, EntityId(2));
  // The fetched tree is stored on the document, so the next call makes no request.
  EXPECT_EQ(document->GetMessage(), tree);
  EXPECT_EQ(operations.GetDocumentMessage(*document, false), tree);
  ASSERT_EQ(Sent("/V5/GetMessage").size(), 1u);

  // Asking for the original signature always requests, adds the originalSignature flag, and leaves
  // the kept tree in place.
  const auto original = operations.GetDocumentMessage(*document, true);
  ASSERT_TRUE(original);
  EXPECT_NE(original, tree);
  EXPECT_EQ(document->GetMessage(), tree);
  ASSERT_EQ(Sent("/V5/GetMessage").size(), 2u);
  EXPECT_NE(Sent("/V5/GetMessage")[1].target.find("&originalSignature"), std::string::npos);

  // The message no longer holds the entity: nothing is kept, so the next
  // call asks again.
  Serve(Letter(MessageId(1), {1}));
  // The letter no longer contains entity 2, so each lookup returns nullptr, stores nothing, and
  // requests again, for four requests in all.
  auto gone = operations.MakeDocument(document_fixtures::Record(MessageId(1), EntityId(2), 1));
  EXPECT_EQ(operations.GetDocumentMessage(*gone, false), nullptr);
  EXPECT_EQ(operations.GetDocumentMessage(*gone, false), nullptr);
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 4u);
}

TEST_F(BoxOperationsTest, APrintFormIsGeneratedOnceAndAFailureStoresNothing) {
  auto document = operations.MakeDocument(document_fixtures::Record(MessageId(1), EntityId(1), 1));
  service.Script("GET", "/GeneratePrintForm", {Reply::With(500, "busy"), Reply::With(200, "%PDF")});
  // The first scripted reply is a 500, so the call throws and the document's print form stays
  // empty.
  EXPECT_ANY_THROW(operations.GetPrintForm(*document, std::chrono::seconds(60)));
  EXPECT_TRUE(document->GetPrintForm().empty());

  const auto view = operations.GetPrintForm(*document, std::chrono::seconds(60));
  EXPECT_EQ(Bytes(view), "%PDF");
  // The same data pointer shows the stored bytes are handed out again without a third request.
  EXPECT_EQ(operations.GetPrintForm(*document, std::chrono::seconds(60)).data(), view.data());
  EXPECT_EQ(Sent("/GeneratePrintForm").size(), 2u);
}

TEST_F(BoxOperationsTest, DetectionAsksOnlyForUnknownFlagsInBatchesOfAHundred) {
  std::vector<int> sizes;
  // Records the size of each detection batch and answers false for every id asked about.
  service.Handle("POST", "/DetectCustomPrintForms", [&sizes](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    sizes.push_back(asked.documentids_size());
    proto::CustomPrintFormDetectionResult result;
    for (const auto& id : asked.documentids()) {
      auto* item = result.add_results();
      *item->mutable_documentid() = id;
      item->set_hascustomprintform(false);
    }
    return Reply::With(200, result.SerializeAsString());
  });
  std::list<std::shared_ptr<Document>> documents;
  // There are 103 documents and the first two already have a flag, so 101 are unknown and split
  // into batches of 100 and 1. The sizes are sorted because batch order is not fixed.
  for (int n = 0; n < 103; ++n) {
    documents.push_back(document_fixtures::NumberedDocument(n));
    if (n < 2) documents.back()->SetHasCustomPrintForm(true);
  }
  operations.DetectCustomPrintForms(documents);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{1, 100}));
  for (const auto& document : documents) EXPECT_TRUE(document->GetHasCustomPrintForm().has_value());

  // After the first pass every flag is known, so no further request is sent.
  operations.DetectCustomPrintForms(documents);
  EXPECT_EQ(sizes.size(), 2u) << "every flag is known: nothing is asked";
}

TEST_F(BoxOperationsTest, APackageIsDeletedOrItsDraftRecycled) {
  const std::string box = document_fixtures::kOwnBox;
  struct Case {
    bool draft;
    std::string entity, target;
  };
  for (const auto& c :
       {Case{false, EntityId(1), "/Delete?boxId=" + box + "&messageId=" + MessageId(1) + "&documentId=" + EntityId(1)},
        Case{false, "", "/Delete?boxId=" + box + "&messageId=" + MessageId(1)},
        Case{true, EntityId(1), "/RecycleDraft?boxId=" + box + "&draftId=" + MessageId(1)}}) {
    // A fresh service per case lets each case expect exactly one request.
    test_support::TestService fresh;
    fresh.Fallback([](const Received&) { return Reply::With(200); });
    // A normal delete with an entity adds documentId, and an empty entity omits it. A draft goes
    // to RecycleDraft with the message id as draftId, whatever the entity.
    BoxOperations(document_fixtures::MakeContext(fresh.url())).DeletePackage({MessageId(1), c.entity}, c.draft);
    ASSERT_EQ(fresh.requests().size(), 1u);
    EXPECT_EQ(fresh.requests()[0].method, "POST");
    EXPECT_EQ(fresh.requests()[0].target, c.target);
  }
  test_support::TestService failing;
  failing.Fallback([](const Received&) { return Reply::With(403, "no right"); });
  // A 403 reply makes DeletePackage throw.
  EXPECT_ANY_THROW(BoxOperations(document_fixtures::MakeContext(failing.url())).DeletePackage({MessageId(1), ""}, true));
}

TEST_F(BoxOperationsTest, HostIdsWrittenThroughTheOperationsReadBack) {
  auto first = document_fixtures::NumberedDocument(1);
  auto second = document_fixtures::NumberedDocument(2);
  // Sets the id on the document and writes it to the fixture's store, keyed by host id with the
  // document id string as the value.
  operations.SetOneSDocumentIds({{first, "host-1"}});
  EXPECT_EQ(first->GetOneSDocumentId(), "host-1");
  EXPECT_EQ(store.at("host-1"), first->GetDocumentId().ToString());

  auto again = document_fixtures::NumberedDocument(1);
  // A new object for the same numbered document reads host-1 back from the store, while a document
  // with no stored id gets an empty string.
  operations.GetOneSDocumentIds({again, second});
  EXPECT_EQ(again->GetOneSDocumentId(), "host-1");
  EXPECT_EQ(second->GetOneSDocumentId(), "");
}

TEST(DocumentsMoveRequest, SendsTheBoxTheDepartmentEvenEmptyAndTheDocumentsInOrder) {
  const auto box = document_fixtures::MakeBox(document_fixtures::kOwnBox);
  // An empty department is still sent as a set field.
  DocumentsMoveRequest request(*box, "");
  request.AddDocument(*document_fixtures::NumberedDocument(2));
  request.AddDocument(*document_fixtures::NumberedDocument(1));
  // Documents keep the order they were added in: 2, then 1.
  const auto operation = request.ToProto();
  EXPECT_EQ(operation.boxid(), document_fixtures::kOwnBox);
  EXPECT_TRUE(operation.has_todepartmentid());
  ASSERT_EQ(operation.documentids_size(), 2);
  EXPECT_EQ(operation.documentids(0).entityid(), document_fixtures::NumberedDocument(2)->GetDocumentId().entityId);
  EXPECT_EQ(operation.documentids(1).entityid(), document_fixtures::NumberedDocument(1)->GetDocumentId().entityId);
}

}  // namespace

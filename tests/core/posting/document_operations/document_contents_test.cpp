// Contents, print forms, archives, sent host documents, moving, deleting and
// packages of documents read from messages of the loopback service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/domain/message/entity.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attached_power_of_attorney.h"
#include "core/content/representation/xml_representation.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/document/power_of_attorney_operations.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/string/conversions.h"
#include "operations_fixture.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::zendra::api::BoxOperations;
using core::zendra::api::GetDocuments;
using core::zendra::document::Document;
using core::zendra::document::DocumentId;
using core::zendra::document::DocumentOperations;
using core::zendra::document::PowerOfAttorneyOperations;
using test_support::Gate;
using namespace operations;
namespace fs = std::filesystem;

// Views the returned bytes as characters so they compare with string literals.
std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds the expected Base64 text with the project's ToBase64 conversion.
std::string Base64(const std::string& text) {
  return core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(text.data()), text.size());
}

// Reads a whole file as binary. A missing file gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentContentsTest : public BoxService {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
  // std::string. Each test gets a fresh directory, and the destructor removes it with everything
  // in it.
  DocumentContentsTest() {
    std::string pattern = (fs::temp_directory_path() / "zendra-docops-XXXXXX").string();
    directory = mkdtemp(pattern.data());
  }
  ~DocumentContentsTest() override { fs::remove_all(directory); }

  core::utils::fs::File FileIn(const std::string& name) const {
    return core::utils::fs::File((directory / name).u16string());
  }

  // Message `n` with its document; its content inline when `content` is
  // given, a buyer's title (fetched on demand) when `buyerTitle`.
  std::shared_ptr<Document> Serve(int n, const char* content, bool buyerTitle) {
    // When content is given, its bytes are inlined with a matching size, so title 0 needs no
    // fetch. The buyer's title is an entity with id "title" whose parent is EntityId(n), which is
    // why fetches below ask for entityId=title.
    auto letter = Letter(MessageId(n), {n});
    if (content) {
      auto* data = letter.mutable_entities(0)->mutable_content();
      data->set_size(static_cast<std::int32_t>(std::string(content).size()));
      data->set_data(content);
    }
    if (buyerTitle) *letter.add_entities() = fixtures::Attachment("title", EntityId(n), 68, fixtures::Minute(5));
    BoxService::Serve(letter);
    // Reading back makes the GetMessage request. The result is the message's first document, or
    // null when it has none.
    const auto documents = GetDocuments(context).GetByMessageId(MessageId(n));
    return documents.empty() ? nullptr : documents.front();
  }

  // A document that is not read from the service: message `m`, entity `n`,
  // with a package lock value and a packet id.
  static std::shared_ptr<Document> Listed(int m, int n, int lock, const std::string& packet = "") {
    // Built from a wire record alone, so using it makes no GetMessage request. lock is cast
    // straight to the LockMode enum.
    auto record = WireRecord(MessageId(m), EntityId(n));
    record.set_lockmode(static_cast<proto::Events::LockMode>(lock));
    record.set_packetid(packet);
    return document_fixtures::MakeDocument(record);
  }

  // Lists the request targets in the order they were sent, for checks of exact sequences.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests()) targets.push_back(request.target);
    return targets;
  }

  fs::path directory;
  DocumentOperations operations{context};
};

TEST_F(DocumentContentsTest, ContentByTitleIndexInlineOrFetchedOnce) {
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "buyer bytes"));
  const auto document = Serve(1, "seller bytes", true);
  ASSERT_TRUE(document);

  // Title 0 comes from the inline bytes, so no GetEntityContent has been sent yet.
  EXPECT_EQ(Text(operations.GetContent(document, 0)), "seller bytes");
  EXPECT_EQ(operations.GetBase64Content(document, 0), Base64("seller bytes"));
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());

  // Title 1 is fetched once; the Base64 read reuses the fetched bytes.
  EXPECT_EQ(Text(operations.GetContent(document, 1)), "buyer bytes");
  EXPECT_EQ(operations.GetBase64Content(document, 1), Base64("buyer bytes"));
  ASSERT_EQ(Sent("/V4/GetEntityContent").size(), 1u);
  EXPECT_NE(Sent("/V4/GetEntityContent")[0].target.find("entityId=title"), std::string::npos);

  // An index past the titles gives empty bytes and empty text without a request.
  EXPECT_TRUE(operations.GetContent(document, 2).empty());
  EXPECT_EQ(operations.GetBase64Content(document, 2), "");
  // The message was read once for all of it.
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 1u);

  const auto withoutTitle = Serve(2, "only seller", false);
  ASSERT_TRUE(withoutTitle);
  // Without a buyer's title, index 1 is empty and nothing more is fetched, so the count stays at
  // 1.
  EXPECT_TRUE(operations.GetContent(withoutTitle, 1).empty());
  EXPECT_EQ(operations.GetBase64Content(withoutTitle, 1), "");
  EXPECT_EQ(Sent("/V4/GetEntityContent").size(), 1u);
}

TEST_F(DocumentContentsTest, DynamicContentIsTheTitlesTreeFilledFromTheParsedContent) {
  ServeTitleSchema();
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "buyer"));
  const auto document = Serve(1, "seller", true);
  ASSERT_TRUE(document);

  // The tree for title 0 comes from parsing the seller content through ParseTitleXml with
  // titleIndex=0. The content shows up as the first attribute of the first child.
  const auto tree = operations.GetDynamicContent(document, 0);
  ASSERT_NE(nullptr, tree);
  EXPECT_EQ("seller", tree->GetChildren()[0]->GetAttributes()[0].GetValue());
  const auto parsed = Sent("/ParseTitleXml");
  ASSERT_EQ(1u, parsed.size());
  EXPECT_NE(std::string::npos, parsed[0].target.find("titleIndex=0"));
  // A fresh tree each time; the schema was downloaded once.
  const auto again = operations.GetDynamicContent(document, 0);
  // Each call parses again and returns a new tree. This second call is the second ParseTitleXml
  // counted at the end.
  EXPECT_NE(tree, again);
  EXPECT_EQ(1u, Sent("/xsd/utd.xsd").size());

  // The buyer's title has no schema: nothing is downloaded or parsed.
  EXPECT_EQ(nullptr, operations.GetDynamicContent(document, 1));
  // The buyer's content is not even fetched. Index 2, past the titles, also gives null without a
  // parse.
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());
  EXPECT_EQ(nullptr, operations.GetDynamicContent(document, 2));
  EXPECT_EQ(2u, Sent("/ParseTitleXml").size());
}

// thread records which thread ran the completion.
struct Outcome {
  std::string text;
  std::exception_ptr error;
  std::thread::id thread;
};

// A completion that may be called once only; the future gives what it got.
std::function<void(const std::string&, std::exception_ptr)> Completion(std::promise<Outcome>& promise) {
  // calls is shared by every copy of the returned function. The promise is held by reference and
  // must outlive it. A second call records a failure instead of letting set_value throw.
  auto calls = std::make_shared<int>(0);
  return [&promise, calls](const std::string& text, std::exception_ptr error) {
    if (++*calls > 1) {
      ADD_FAILURE() << "completed twice";
      return;
    }
    promise.set_value({text, error, std::this_thread::get_id()});
  };
}

TEST_F(DocumentContentsTest, Base64ContentAsyncCompletesOnItsOwnThreadAfterTheCallerReturned) {
  Gate fetched;
  // The Gate holds the content reply until opened, so the asynchronous fetch stays in flight while
  // the test checks that no completion has come.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, "buyer bytes").Until(fetched));
  auto document = Serve(1, "seller bytes", true);
  ASSERT_TRUE(document);

  std::promise<Outcome> promise;
  auto outcome = promise.get_future();
  {
    // Neither these operations nor the caller's document pointer need to
    // outlive the call.
    DocumentOperations started(context);
    started.GetBase64ContentAsync(document, 1, Completion(promise));
  }
  document.reset();
  // The two requests are the GetMessage made by Serve and the content fetch held at the gate.
  // While the reply is held, no completion may arrive within 100 ms.
  ASSERT_TRUE(service.WaitForRequests(2));
  EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  fetched.Open();
  const auto done = outcome.get();
  EXPECT_EQ(done.text, Base64("buyer bytes"));
  EXPECT_FALSE(done.error);
  // The completion ran on a thread other than the test's.
  EXPECT_NE(done.thread, std::this_thread::get_id());
}

TEST_F(DocumentContentsTest, Base64ContentAsyncReportsFailuresAndMissingTitles) {
  // A 500 from content storage reaches the completion as a WebException with that status and empty
  // text, not as a throw from the call.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(500, "storage down"));
  const auto document = Serve(1, "seller bytes", true);
  ASSERT_TRUE(document);

  std::promise<Outcome> failing;
  operations.GetBase64ContentAsync(document, 1, Completion(failing));
  const auto failed = failing.get_future().get();
  EXPECT_EQ(failed.text, "");
  ASSERT_TRUE(failed.error);
  try {
    std::rethrow_exception(failed.error);
  } catch (const core::utils::exception::WebException& error) {
    EXPECT_EQ(error.status, 500);
  }

  std::promise<Outcome> none;
  // A missing title is no error: the completion gets empty text and no exception.
  operations.GetBase64ContentAsync(document, 2, Completion(none));
  const auto empty = none.get_future().get();
  EXPECT_EQ(empty.text, "");
  EXPECT_FALSE(empty.error);
}

TEST_F(DocumentContentsTest, PrintFormIsWrittenAsPdfOnceGenerated) {
  service.Script("GET", "/GeneratePrintForm", Reply::With(200, "%PDF-1"));
  const auto document = Serve(1, "seller bytes", false);
  ASSERT_TRUE(document);
  struct Case {
    const char* given;
    const char* written;
  };
  // A given extension is replaced by .pdf, and a name without one gets .pdf appended. No file is
  // created under the given name.
  for (const auto& c : {Case{"form.txt", "form.pdf"}, Case{"plain", "plain.pdf"}}) {
    SCOPED_TRACE(c.given);
    operations.GetPrintForm(document, FileIn(c.given), 60);
    EXPECT_EQ(ReadFile(directory / c.written), "%PDF-1");
    EXPECT_FALSE(fs::exists(directory / c.given));
  }
  // The second file came from the bytes kept on the document.
  EXPECT_EQ(Sent("/GeneratePrintForm").size(), 1u);
}

TEST_F(DocumentContentsTest, ARefusedPrintFormIsAnErrorAndNoFile) {
  service.Script("GET", "/GeneratePrintForm", Reply::With(409, "no print form for this type"));
  const auto document = Serve(1, "seller bytes", false);
  ASSERT_TRUE(document);
  try {
    // A 409 from generation becomes a WebException with status 409. Nothing is written to the
    // directory, and the document keeps no print form bytes.
    operations.GetPrintForm(document, FileIn("form.pdf"), 60);
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::WebException& error) {
    EXPECT_EQ(error.status, 409);
  }
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_TRUE(document->GetPrintForm().empty());
}

TEST_F(DocumentContentsTest, ArchiveIsGeneratedOnceAndWritten) {
  proto::Documents::DocumentZipGenerationResult result;
  result.set_zipfilenameonshelf("zip-1");
  service.Script("GET", "/GenerateDocumentZip", Reply::With(200, result.SerializeAsString()));
  service.Script("GET", "/ShelfDownload", Reply::With(200, "PK archive"));
  const auto document = Serve(1, "seller bytes", false);
  ASSERT_TRUE(document);

  // Generation returns the shelf name zip-1, and the archive is downloaded from the shelf by that
  // name. The second save reuses the kept bytes, so each request is made once.
  operations.SaveAllContentZip(document, FileIn("a.zip"));
  operations.SaveAllContentZip(document, FileIn("b.zip"));
  EXPECT_EQ(ReadFile(directory / "a.zip"), "PK archive");
  EXPECT_EQ(ReadFile(directory / "b.zip"), "PK archive");
  EXPECT_EQ(Sent("/GenerateDocumentZip").size(), 1u);
  EXPECT_EQ(Sent("/ShelfDownload?nameOnShelf=zip-1").size(), 1u);

  // A file that cannot be written fails after the archive is kept.
  EXPECT_ANY_THROW(operations.SaveAllContentZip(document, FileIn("missing/c.zip")));
  EXPECT_EQ(Sent("/GenerateDocumentZip").size(), 1u);
}

TEST_F(DocumentContentsTest, SentDocumentsListStoredIdsOnceInKeyOrder) {
  // store is what the scripted key-value storage holds. The key "unasked" is never requested.
  store = {{"a", "value of a"}, {"b", "value of b"}, {"unasked", "x"}};
  // The duplicated b and the missing c drop out. The result lists each stored key once in key
  // order, not the order asked. Passing true lists the stored values instead.
  EXPECT_EQ(operations.GetSentDocuments({"b", "a", "b", "c"}, false), (std::list<std::string>{"a", "b"}));
  EXPECT_EQ(operations.GetSentDocuments({"b", "a", "b", "c"}, true),
            (std::list<std::string>{"value of a", "value of b"}));
  EXPECT_TRUE(operations.GetSentDocuments({"c", "d"}, false).empty());
  const auto asked = Sent("/V2/KeyValueStorageGet");
  // One storage request per call, three in all. The first asked for its three distinct keys once
  // each.
  ASSERT_EQ(asked.size(), 3u);
  proto::KeyValueStorage::KeyValueStorageApiGetRequest first;
  ASSERT_TRUE(first.ParseFromString(asked[0].body));
  EXPECT_EQ(first.keys_size(), 3);
}

TEST_F(DocumentContentsTest, MoveSendsTheListToAKnownDepartmentOnly) {
  namespace info = core::zendra::api::info;
  const auto box = std::string(document_fixtures::kOwnBox);
  // A context whose box has the single department dep-1, built on the same API as the fixture's
  // context.
  auto withDepartment = std::make_shared<core::zendra::api::BoxContext>(
      context->GetApi(),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      document_fixtures::MakeBox(box, {"dep-1"}), info::BoxContextInfo::kLocalEmployee);
  service.Script("POST", "/MoveDocuments", Reply::With(200));
  DocumentOperations moving(withDepartment);
  const std::list<std::shared_ptr<Document>> documents{Listed(2, 2, 1), Listed(1, 1, 1)};

  try {
    // dep-2 is not among the box's departments. Error 668 names it, and nothing is sent.
    moving.Move(documents, "dep-2");
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), 668);
    EXPECT_NE(error.message.find(u"dep-2"), std::u16string::npos);
  }
  EXPECT_EQ(service.request_count(), 0u);

  moving.Move(documents, "dep-1");
  // The move carries the box id, the department and the documents in listed order: message 2's
  // document first, then message 1's.
  const auto sent = Sent("/MoveDocuments");
  ASSERT_EQ(sent.size(), 1u);
  proto::Documents::DocumentsMoveOperation move;
  ASSERT_TRUE(move.ParseFromString(sent[0].body));
  EXPECT_EQ(move.boxid(), box);
  EXPECT_EQ(move.todepartmentid(), "dep-1");
  ASSERT_EQ(move.documentids_size(), 2);
  EXPECT_EQ(move.documentids(0).messageid(), MessageId(2));
  EXPECT_EQ(move.documentids(1).entityid(), EntityId(1));
}

TEST_F(DocumentContentsTest, ReadRestoreDraftPathAndCustomPrintForm) {
  const auto box = std::string(document_fixtures::kOwnBox);
  service.Script("POST", "/MarkAsRead", Reply::With(200));
  service.Script("POST", "/Restore", Reply::With(200));
  service.Script("POST", "/DetectCustomPrintForms", Reply::With(200));
  const auto document = Listed(1, 1, 1);
  // MarkAsRead names the entity as entityId, while Restore names it as documentId.
  operations.MarkAsRead(document);
  operations.Restore(DocumentId(MessageId(2), EntityId(2)));
  // The service left the flag unset.
  EXPECT_FALSE(operations.DetectCustomPrintForm(document));
  document->SetHasCustomPrintForm(true);
  EXPECT_TRUE(operations.DetectCustomPrintForm(document));
  EXPECT_EQ(Targets(), (std::vector<std::string>{
                           "/MarkAsRead?boxId=" + box + "&messageId=" + MessageId(1) + "&entityId=" + EntityId(1),
                           "/Restore?boxId=" + box + "&messageId=" + MessageId(2) + "&documentId=" + EntityId(2),
                           "/DetectCustomPrintForms?boxId=" + box,
                       }));
  // The draft path is built from the box id and the draft id, without a request.
  EXPECT_EQ(operations.GetDraftPathUrl("draft-7"), "/" + box + "/Folder/Send?draftId=draft-7");
}

TEST_F(DocumentContentsTest, DeleteAppliesItsRuleToEveryListedMessage) {
  const auto box = std::string(document_fixtures::kOwnBox);
  service.Script("POST", "/Delete", Reply::With(200));
  service.Script("POST", "/RecycleDraft", Reply::With(200));
  // Message 3 is a draft; its second listed document changes nothing.
  auto draft = Letter(MessageId(3), {3, 4});
  draft.set_messagetype(proto::Documents::Draft);
  BoxService::Serve(draft);
  const auto drafts = GetDocuments(context).GetByMessageId(MessageId(3));
  ASSERT_EQ(drafts.size(), 2u);
  ASSERT_TRUE(drafts.front()->IsDraft());
  // Requests so far are the message read. They are cut off below so that only the deletions are
  // compared.
  const auto before = service.request_count();

  // Unlocked message 1 loses its listed documents one by one, locked
  // message 2 goes whole, each in the order of its first appearance.
  BoxOperations(context).Delete(
      {Listed(1, 1, 1), Listed(2, 5, 3), drafts.front(), Listed(1, 2, 1), Listed(2, 6, 1), drafts.back()});
  auto targets = Targets();
  targets.erase(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(before));
  // one(m, n) is the target for deleting a single document. A whole message is deleted by
  // messageId alone, and a draft is recycled by draftId.
  const auto one = [&](int m, int n) {
    return "/Delete?boxId=" + box + "&messageId=" + MessageId(m) + "&documentId=" + EntityId(n);
  };
  EXPECT_EQ(targets, (std::vector<std::string>{
                         one(1, 1),
                         one(1, 2),
                         "/Delete?boxId=" + box + "&messageId=" + MessageId(2),
                         "/RecycleDraft?boxId=" + box + "&draftId=" + MessageId(3),
                     }));
}

TEST_F(DocumentContentsTest, RoutesArePostedOnePatchPerListedMessage) {
  service.Script("POST", "/V3/PostMessagePatch", Reply::With(200));
  DocumentOperations operations(context);
  // Documents are grouped per message in order of first appearance. Message 1's two documents
  // share one patch, message 2's goes in the next, and the removal call posts a patch of its own.
  operations.AssignToResolutionRoute({Listed(1, 1, 1), Listed(2, 5, 1), Listed(1, 2, 1)}, "route-7", "please");
  operations.RemoveFromResolutionRoute({Listed(2, 6, 1)}, "route-7", "");
  std::vector<proto::Events::MessagePatchToPost> patches;
  for (const auto& request : service.requests())
    if (request.target.rfind("/V3/PostMessagePatch", 0) == 0) {
      patches.emplace_back();
      ASSERT_TRUE(patches.back().ParseFromString(request.body));
    }
  ASSERT_EQ(patches.size(), 3u);
  EXPECT_EQ(patches[0].messageid(), MessageId(1));
  ASSERT_EQ(patches[0].resolutionrouteassignments_size(), 2);
  EXPECT_EQ(patches[0].resolutionrouteassignments(0).parententityid(), EntityId(1));
  EXPECT_EQ(patches[0].resolutionrouteassignments(1).parententityid(), EntityId(2));
  EXPECT_EQ(patches[0].resolutionrouteassignments(1).routeid(), "route-7");
  EXPECT_EQ(patches[0].resolutionrouteassignments(1).comment(), "please");
  EXPECT_EQ(patches[1].messageid(), MessageId(2));
  ASSERT_EQ(patches[1].resolutionrouteassignments_size(), 1);
  EXPECT_EQ(patches[1].resolutionrouteassignments(0).parententityid(), EntityId(5));
  ASSERT_EQ(patches[2].resolutionrouteremovals_size(), 1);
  EXPECT_EQ(patches[2].resolutionrouteremovals(0).parententityid(), EntityId(6));
  EXPECT_EQ(patches[2].resolutionrouteassignments_size(), 0);

  // A draft first in any listed message stops everything before a post.
  auto draft = Letter(MessageId(3), {3});
  draft.set_messagetype(proto::Documents::Draft);
  BoxService::Serve(draft);
  const auto drafts = GetDocuments(context).GetByMessageId(MessageId(3));
  ASSERT_EQ(drafts.size(), 1u);
  // Message 1 is listed ahead of the draft, yet its patch is not posted either.
  const auto before = service.sent("/V3/PostMessagePatch");
  try {
    operations.AssignToResolutionRoute({Listed(1, 1, 1), drafts.front()}, "route-7", "");
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    // The code is searched for within what() rather than compared whole.
    EXPECT_NE(std::string(e.what()).find("E_ZENDRA_DRAFT_UNSUPPORT_ROUTES"), std::string::npos) << e.what();
  }
  EXPECT_EQ(service.sent("/V3/PostMessagePatch"), before);
}

TEST_F(DocumentContentsTest, APackageIsTheDocumentAloneOrItsMessage) {
  // Without a packet id, a document is its own package for both calls, with no request.
  const auto alone = Listed(1, 1, 1);
  EXPECT_EQ(BoxOperations(context).GetDocumentPackage(alone), (std::list<std::shared_ptr<Document>>{alone}));
  EXPECT_EQ(BoxOperations(context).GetPackageDocuments(alone, false), (std::list<std::shared_ptr<Document>>{alone}));
  EXPECT_EQ(service.request_count(), 0u);

  BoxService::Serve(Letter(MessageId(2), {1, 2, 3}));
  // With a packet id, GetDocumentPackage reads the served message and returns all its documents in
  // the message's order.
  const auto packed = Listed(2, 2, 1, "77777777-0000-0000-0000-000000000000");
  std::vector<std::string> ids;
  for (const auto& document : BoxOperations(context).GetDocumentPackage(packed))
    ids.push_back(document->GetDocumentId().entityId);
  EXPECT_EQ(ids, (std::vector<std::string>{EntityId(1), EntityId(2), EntityId(3)}));
}

TEST_F(DocumentContentsTest, PackageDocumentsComeFromThePacketWithTheirPrintFormsDetected) {
  proto::Docflow::GetDocflowsByPacketIdResponseV3 reply;
  // The packet reply lists entity 2 before entity 1, and the result keeps that order.
  for (int n : {2, 1}) AddPacketDocument(reply, MessageId(1), EntityId(n));
  service.Script("POST", "/V3/GetDocflowsByPacketId", Reply::With(200, reply.SerializeAsString()));
  service.Script("POST", "/DetectCustomPrintForms", Reply::With(200));
  const auto packed = Listed(1, 1, 1, "77777777-0000-0000-0000-000000000000");

  const auto documents = BoxOperations(context).GetPackageDocuments(packed, true);
  std::vector<std::string> ids;
  for (const auto& document : documents) ids.push_back(document->GetDocumentId().entityId);
  EXPECT_EQ(ids, (std::vector<std::string>{EntityId(2), EntityId(1)}));
  // Passing true detects custom print forms with one request. Passing false makes none.
  EXPECT_EQ(Sent("/DetectCustomPrintForms").size(), 1u);
  BoxOperations(context).GetPackageDocuments(packed, false);
  EXPECT_EQ(Sent("/DetectCustomPrintForms").size(), 1u);
}

TEST_F(DocumentContentsTest, PowersOfAttorneyInWalkOrderFetchedOnFirstAsk) {
  // The process keeps every power of attorney it fetched under its id: each
  // run of this test attaches numbers of its own.
  const std::string run = std::to_string(api_test::NextSerial());
  const std::string first = "N-1." + run, second = "N-2." + run;
  auto letter = Letter(MessageId(1), {1});
  // Adds a signature on the document and, under that signature, a power of attorney with the given
  // registration number and issuer INN, a minute later. The approvement flag is cleared.
  const auto signedWith = [&](const char* signature, const char* poa, const std::string& number, int minute) {
    auto& entity = *letter.add_entities() = fixtures::Signature(signature, EntityId(1), fixtures::Minute(minute));
    entity.set_isapprovementsignature(false);
    auto& attached = *letter.add_entities() = fixtures::Attachment(poa, signature, 77, fixtures::Minute(minute + 1));
    attached.mutable_powerofattorneyinfo()->mutable_fullid()->set_registrationnumber(number);
    attached.mutable_powerofattorneyinfo()->mutable_fullid()->set_issuerinn("7700000001");
  };
  signedWith("s1", "p1", first, 2);
  signedWith("s2", "p2", second, 4);
  BoxService::Serve(letter);
  const auto document = GetDocuments(context).GetByMessageId(MessageId(1)).front();

  const auto description = fixtures::PowerOfAttorneyDescription(first, "7700000001");
  service.Script("GET", "/GetPowerOfAttorneyInfo", Reply::With(200, description.SerializeAsString()));

  // The listing follows the signatures in the letter's order, p1 then p2, without fetching any
  // power of attorney description.
  const auto attached = PowerOfAttorneyOperations(context).GetPowersOfAttorney(document);
  ASSERT_EQ(attached.size(), 2u);
  EXPECT_EQ(attached.front()->GetEntity()->GetEntityId(), "p1");
  EXPECT_EQ(attached.back()->GetEntity()->GetEntityId(), "p2");
  EXPECT_TRUE(Sent("/GetPowerOfAttorneyInfo").empty());

  // The first GetPowerOfAttorney fetches the description for this message. It yields the id made
  // of registration number and issuer INN.
  const auto poa = attached.front()->GetPowerOfAttorney();
  ASSERT_TRUE(poa);
  EXPECT_EQ(poa->GetId(), core::zendra::power_of_attorney::POAId(first, "7700000001"));
  const auto asked = Sent("/GetPowerOfAttorneyInfo");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].target.find("messageId=" + MessageId(1)), std::string::npos);

  // A message without signatures has no powers of attorney.
  BoxService::Serve(Letter(MessageId(2), {2}));
  EXPECT_TRUE(PowerOfAttorneyOperations(context)
                  .GetPowersOfAttorney(GetDocuments(context).GetByMessageId(MessageId(2)).front())
                  .empty());
}

}  // namespace

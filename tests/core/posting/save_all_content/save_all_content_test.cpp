// Saving every file of a document into a directory, and the archive of a
// document in the background, against the loopback service.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/domain/document/document_id.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/document/save_all_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/liberror/system_exception.h"
#include "operations_fixture.h"
#include "support/jump_clock.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::zendra::api::GetDocuments;
using core::zendra::api::SaveAllContent;
using core::zendra::document::Document;
using core::zendra::document::DocumentId;
using core::zendra::document::DocumentOperations;
using namespace operations;
namespace fs = std::filesystem;
namespace events = proto::Events;

using Files = std::map<std::string, std::string>;

// The print form's expected name comes from the title "A/B: 1" set in Serve, with the slash and
// the colon each turned into an underscore and the space kept.
const std::string kPrintForm = "Печатная форма A_B_ 1.pdf";

// Body the loopback service returns for an entity's content, so each expected file can be matched
// to the entity whose bytes it holds.
std::string Content(const std::string& entityId) { return "content of " + entityId; }

// An attachment under `parent` whose file name is set as given, including empty names and names
// with separators or control characters.
events::Entity Named(const std::string& id, const std::string& parent, const std::string& name) {
  auto entity = fixtures::Attachment(id, parent, 0, fixtures::Minute(2));
  entity.set_filename(name);
  return entity;
}

// An attachment under the signature `signature` carrying a power of attorney id. Its number is the
// per-test one, and its issuer INN matches the one the constructor scripts into both power of
// attorney replies, so the fetched content is the one this attachment names.
events::Entity PowerOfAttorney(const std::string& id, const std::string& signature, const std::string& number) {
  auto entity = fixtures::Attachment(id, signature, 77, fixtures::Minute(3));
  auto* info = entity.mutable_powerofattorneyinfo();
  info->mutable_fullid()->set_registrationnumber(number);
  info->mutable_fullid()->set_issuerinn("7700000001");
  return entity;
}

// Each test runs in its own temporary root with the output directory "out" inside it. The root
// lets a test check that nothing was written beside "out", and the destructor removes the whole
// root with whatever landed in it.
class SaveAllContentTest : public BoxService {
 protected:
  SaveAllContentTest() {
    // mkdtemp fills in the XXXXXX in place, so it needs the mutable buffer of `pattern`, and it
    // returns the path of the directory it created.
    std::string pattern = (fs::temp_directory_path() / "zendra-save-XXXXXX").string();
    root = mkdtemp(pattern.data());
    directory = root / "out";
    fs::create_directory(directory);
    // Contents by entity id; a signature's a little later than the rest, so
    // a save that returned before the tasks of its attachment tasks shows.
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      const auto id = QueryValue(request.target, "entityId");
      // Ids listed in `failing` get a 500 with the body "storage down", the error the failing-file
      // test expects to see rethrown.
      if (failing.count(id)) return Reply::With(500, "storage down");
      auto reply = Reply::With(200, Content(id));
      // rfind with position 0 is a prefix test, so every signature id used here, such as "sig-1"
      // or "sig-inner", is answered 150 ms late while other entities are answered at once.
      if (id.rfind("sig", 0) == 0) reply.After(std::chrono::milliseconds(150));
      return reply;
    });
    service.Script("GET", "/GeneratePrintForm", Reply::With(200, "print form"));
    proto::Documents::DocumentProtocol protocol;
    protocol.set_printform("protocol pdf");
    protocol.set_signature("protocol signature");
    // The protocol reply carries both the PDF and its signature; in the full-tree test they land
    // as "Протокол (2).pdf" and "ПротоколSGN.sgn".
    service.Script("GET", "/GenerateDocumentProtocol", Reply::With(200, protocol.SerializeAsString()));
    proto::PowersOfAttorney::PowerOfAttorneyContentResponse poa;
    poa.mutable_content()->set_content("poa xml");
    poa.mutable_content()->set_signature("poa signature");
    poa.mutable_content()->mutable_fullid()->set_registrationnumber(poaNumber);
    poa.mutable_content()->mutable_fullid()->set_issuerinn("7700000001");
    service.Script("GET", "/V2/GetPowerOfAttorneyContent", Reply::With(200, poa.SerializeAsString()));
    service.Script("GET", "/GetPowerOfAttorneyInfo",
                   Reply::With(200, fixtures::PowerOfAttorneyDescription(poaNumber, "7700000001").SerializeAsString()));
  }
  ~SaveAllContentTest() override { fs::remove_all(root); }

  // Message 1 holding the document (entity 1, titled "A/B: 1") and the
  // entities below it that `build` adds.
  std::shared_ptr<Document> Serve(const std::function<void(events::Message&)>& build) {
    // The document is entity 1 of message 1; the title set next is what the print form's file name
    // is made from.
    auto letter = Letter(MessageId(1), {1});
    letter.mutable_entities(0)->mutable_documentinfo()->set_title("A/B: 1");
    build(letter);
    BoxService::Serve(letter);
    // The document is read back through GetDocuments from what the service now serves; tests
    // assert it is not null before saving.
    return GetDocuments(context).GetByDocumentId(DocumentId(MessageId(1), EntityId(1)), false, false);
  }

  // The document entity as act.xml, inline content, with two signatures,
  // the second with a power of attorney; below it a nameless attachment
  // with a named one under it, names that try to leave the directory, and
  // names that collide with the document's and the protocol's.
  std::shared_ptr<Document> ServeFullTree() {
    return Serve([this](events::Message& letter) {
      auto* document = letter.mutable_entities(0);
      document->set_filename("act.xml");
      // 12 is the length of "inline bytes", the data set next. Because the content is inline, the
      // save writes these bytes without a content request for entity 1.
      document->mutable_content()->set_size(12);
      document->mutable_content()->set_data("inline bytes");
      const auto doc = EntityId(1);
      *letter.add_entities() = fixtures::Signature("sig-1", doc, fixtures::Minute(2));
      *letter.add_entities() = fixtures::Signature("sig-2", doc, fixtures::Minute(2));
      *letter.add_entities() = PowerOfAttorney("poa", "sig-2", poaNumber);
      *letter.add_entities() = Named("nameless", doc, "");
      *letter.add_entities() = fixtures::Signature("sig-nameless", "nameless", fixtures::Minute(3));
      *letter.add_entities() = Named("inner", "nameless", "inner.txt");
      *letter.add_entities() = fixtures::Signature("sig-inner", "inner", fixtures::Minute(4));
      *letter.add_entities() = Named("up", doc, "../x");
      *letter.add_entities() = Named("abs", doc, "/abs");
      *letter.add_entities() = Named("back", doc, "a\\b");
      *letter.add_entities() = Named("control", doc, std::string{'c', '\x01', '\x1f', 'd', '\x7f'});
      *letter.add_entities() = Named("act-2", doc, "act.xml");
      *letter.add_entities() = Named("protocol-like", doc, "Протокол.pdf");
    });
  }

  core::utils::fs::Directory Target() const { return core::utils::fs::Directory(directory.u16string()); }

  // Maps each entry name in the output directory to its bytes. The files are read in binary so the
  // comparison with the expected map is exact, and only the top level is listed.
  Files Written() const {
    Files files;
    for (const auto& item : fs::directory_iterator(directory)) {
      std::ifstream in(item.path(), std::ios::binary);
      files[item.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }

  // Counts the content requests made for one entity id; each comparison adds 1 or 0.
  std::size_t ContentRequestsFor(const std::string& entityId) const {
    std::size_t count = 0;
    for (const auto& request : Sent("/V4/GetEntityContent"))
      count += QueryValue(request.target, "entityId") == entityId;
    return count;
  }

  fs::path root;
  fs::path directory;
  // Entity ids the content handler answers with a 500; a test fills it before saving.
  std::set<std::string> failing;
  // The process keeps every power of attorney it fetched, and its content,
  // under its id: each test attaches a number of its own.
  const std::string poaNumber = "77-S" + std::to_string(api_test::NextSerial());
};

TEST_F(SaveAllContentTest, EveryFileGetsAPlainUniqueNameAndThePowerOfAttorneyIsWrittenBesideItsSignature) {
  const auto document = ServeFullTree();
  ASSERT_TRUE(document);
  SaveAllContent(context).Save(*document, Target(), true);

  // Signatures take their file's name with a 1-based number and ".sgn". The power of attorney goes
  // beside the second signature with its own signature file. The nameless attachment writes
  // nothing, yet its named child does. "/", "\" and control characters each become "_". The
  // duplicate "act.xml" becomes "act (2).xml". The attachment keeps "Протокол.pdf", so the
  // generated protocol takes "Протокол (2).pdf".
  EXPECT_EQ(Written(), (Files{
                           {"act.xml", "inline bytes"},
                           {"act.xml_1.sgn", Content("sig-1")},
                           {"act.xml_2.sgn", Content("sig-2")},
                           {"act.xml_2 МЧД.xml", "poa xml"},
                           {"act.xml_2 МЧД.xml.sgn", "poa signature"},
                           {"inner.txt", Content("inner")},
                           {"inner.txt_1.sgn", Content("sig-inner")},
                           {".._x", Content("up")},
                           {"_abs", Content("abs")},
                           {"a_b", Content("back")},
                           {"c__d_", Content("control")},
                           {"act (2).xml", Content("act-2")},
                           {"Протокол.pdf", Content("protocol-like")},
                           {"Протокол (2).pdf", "protocol pdf"},
                           {"ПротоколSGN.sgn", "protocol signature"},
                           {kPrintForm, "print form"},
                       }));
  // Nothing landed beside the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  // The inline content and the nameless attachment's signature were not
  // asked for; the message was read once.
  EXPECT_EQ(ContentRequestsFor(EntityId(1)), 0u);
  // A signature of an attachment that has no file name is neither fetched nor written, although
  // the handler would answer it.
  EXPECT_EQ(ContentRequestsFor("sig-nameless"), 0u);
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 1u);
  // Each power of attorney request goes out once for the one power of attorney in the tree.
  EXPECT_EQ(Sent("/GetPowerOfAttorneyInfo").size(), 1u);
  EXPECT_EQ(Sent("/V2/GetPowerOfAttorneyContent").size(), 1u);
}

TEST_F(SaveAllContentTest, WithoutNamedAttachmentsOrProtocolOnlyThePrintFormIsWritten) {
  const auto document = Serve([](events::Message& letter) {
    *letter.add_entities() = fixtures::Signature("sig-1", EntityId(1), fixtures::Minute(2));
  });
  ASSERT_TRUE(document);
  // With the last argument false no protocol is asked for. The document has no file name and no
  // attachment is named, so no content is fetched and sig-1 is not written either.
  SaveAllContent(context).Save(*document, Target(), false);
  EXPECT_EQ(Written(), (Files{{kPrintForm, "print form"}}));
  EXPECT_TRUE(Sent("/GenerateDocumentProtocol").empty());
  EXPECT_TRUE(Sent("/V4/GetEntityContent").empty());
}

TEST_F(SaveAllContentTest, OneFailingFileIsRethrownAsItCameAndTheOthersAreWritten) {
  // The first signature's content fails with a 500 while the second still succeeds.
  failing = {"sig-1"};
  const auto document = Serve([](events::Message& letter) {
    letter.mutable_entities(0)->set_filename("act.xml");
    *letter.add_entities() = fixtures::Signature("sig-1", EntityId(1), fixtures::Minute(2));
    *letter.add_entities() = fixtures::Signature("sig-2", EntityId(1), fixtures::Minute(2));
  });
  ASSERT_TRUE(document);
  try {
    SaveAllContent(context).Save(*document, Target(), false);
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::WebException& error) {
    EXPECT_EQ(error.status, 500);
  }
  // sig-2 is still written as "act.xml_2.sgn": a signature's number follows its position, not how
  // many signatures were written before it.
  EXPECT_EQ(
      Written(),
      (Files{{"act.xml", Content(EntityId(1))}, {"act.xml_2.sgn", Content("sig-2")}, {kPrintForm, "print form"}}));
}

TEST_F(SaveAllContentTest, PrintFormAndProtocolNotReadyIn30SecondsAreBothReported) {
  test_support::JumpClock clock;
  context->SetClock(clock);
  // Both generation endpoints keep answering 202 with Retry-After 5, so neither is ready before
  // the wait ends. The test clock is handed to the context before the save runs.
  service.Script("GET", "/GeneratePrintForm", Reply::With(202).Header("Retry-After", "5"));
  service.Script("GET", "/GenerateDocumentProtocol", Reply::With(202).Header("Retry-After", "5"));
  const auto document = Serve([](events::Message& letter) { letter.mutable_entities(0)->set_filename("act.xml"); });
  ASSERT_TRUE(document);
  try {
    SaveAllContent(context).Save(*document, Target(), true);
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::Exception& error) {
    // Both timeouts come as one error with id 805 whose message numbers them, the protocol first
    // and the print form second.
    EXPECT_EQ(error.GetId(), 805);
    EXPECT_NE(error.message.find(u"1. E_ZENDRA_GENERATE_PROTOCOL_TIMEOUT"), std::u16string::npos);
    EXPECT_NE(error.message.find(u"2. E_ZENDRA_GENERATE_PRINT_FORM_TIMEOUT"), std::u16string::npos);
  }
  // The document's own file is still written while both generated files fail, and the document
  // keeps no print form.
  EXPECT_EQ(Written(), (Files{{"act.xml", Content(EntityId(1))}}));
  EXPECT_TRUE(document->GetPrintForm().empty());
}

// What a completion received, with the id of the thread it ran on.
struct Outcome {
  bool done;
  std::exception_ptr error;
  std::thread::id thread;
};

// A completion that fails the test when called twice; the future gives the
// first call.
std::function<void(bool, std::exception_ptr)> Completion(std::promise<Outcome>& promise) {
  // The counter lives in a shared_ptr so every copy of the returned function counts the same
  // calls. It is atomic because calls may come from other threads.
  auto calls = std::make_shared<std::atomic<int>>(0);
  // The promise is captured by reference, so it must outlive every call. A second call returns
  // before set_value, which would otherwise throw because the promise already holds a value.
  return [&promise, calls](bool done, std::exception_ptr error) {
    if (++*calls > 1) {
      ADD_FAILURE() << "completed twice";
      return;
    }
    promise.set_value({done, error, std::this_thread::get_id()});
  };
}

TEST_F(SaveAllContentTest, SaveAsyncCompletesOnceOnItsOwnThread) {
  auto document = Serve([](events::Message& letter) { letter.mutable_entities(0)->set_filename("act.xml"); });
  ASSERT_TRUE(document);

  std::promise<Outcome> saved;
  // Neither the operation nor the caller's pointer need outlive the call.
  SaveAllContent(context).SaveAsync(document, Target(), Completion(saved), false);
  const auto success = saved.get_future().get();
  EXPECT_TRUE(success.done);
  EXPECT_FALSE(success.error);
  EXPECT_NE(success.thread, std::this_thread::get_id());
  EXPECT_EQ(Written(), (Files{{"act.xml", Content(EntityId(1))}, {kPrintForm, "print form"}}));

  std::promise<Outcome> failed;
  // Saving into a directory under the root that was never created.
  SaveAllContent(context).SaveAsync(std::move(document), core::utils::fs::Directory((root / "missing").u16string()),
                                    Completion(failed), false);
  const auto failure = failed.get_future().get();
  EXPECT_FALSE(failure.done);
  ASSERT_TRUE(failure.error);
  // Both files failed to be written: one error lists both.
  try {
    std::rethrow_exception(failure.error);
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), 805);
  }
  // Let a second call, if any, show before the test ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(SaveAllContentTest, ArchiveAsyncCompletesOnceWithTheOutcome) {
  proto::Documents::DocumentZipGenerationResult result;
  result.set_zipfilenameonshelf("zip-1");
  // Generation names the archive on the shelf, and the download of that name returns the bytes
  // that should land in a.zip.
  service.Script("GET", "/GenerateDocumentZip", Reply::With(200, result.SerializeAsString()));
  service.Script("GET", "/ShelfDownload", Reply::With(200, "PK archive"));
  const auto document = Serve([](events::Message&) {});
  ASSERT_TRUE(document);
  DocumentOperations operations(context);

  std::promise<Outcome> saved;
  operations.SaveAllContentZipAsync(document, core::utils::fs::File((directory / "a.zip").u16string()),
                                    Completion(saved));
  const auto success = saved.get_future().get();
  EXPECT_TRUE(success.done);
  EXPECT_FALSE(success.error);
  EXPECT_NE(success.thread, std::this_thread::get_id());
  EXPECT_EQ(Written(), (Files{{"a.zip", "PK archive"}}));

  std::promise<Outcome> failed;
  // The second target's parent directory does not exist, so writing the archive fails with a
  // system error.
  operations.SaveAllContentZipAsync(document, core::utils::fs::File((root / "missing" / "b.zip").u16string()),
                                    Completion(failed));
  const auto failure = failed.get_future().get();
  EXPECT_FALSE(failure.done);
  ASSERT_TRUE(failure.error);
  try {
    std::rethrow_exception(failure.error);
  } catch (const liberror::SystemException& error) {
    EXPECT_EQ(error.code, 3);  // the path is not found
  }
  // The call with the missing directory added no generation request of its own.
  EXPECT_EQ(Sent("/GenerateDocumentZip").size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

// A document's contents, signatures and comments as a host script reads
// them, late-bound, and the files its save and print-form members write at
// the host's paths, against the loopback service.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "platform/atl/atlbase.h"
#include "support/cert_fixtures.h"
#include "support/jump_clock.h"
#include "support/late_bound_host.h"
#include "tests/core/api/unique_ids.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::zendra::api::GetDocuments;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;
namespace fs = std::filesystem;
namespace events = proto::Events;

// The error the tests expect when a name argument such as "Seller", "Buyer" or "AttachmentComment"
// differs from an accepted one by case or spacing; the refusal comes before any request is sent.
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
// Expected from GetPrintForm when the service keeps answering 202 and the Retry-After it asks for
// would pass the allowed wait.
constexpr HRESULT kPrintFormTimeout = static_cast<HRESULT>(0x80040465u);
// Expected from SaveAllContent when more than one file fails; its description then lists each
// failure under a number, which ListedFailures splits apart.
constexpr HRESULT kSeveralFailures = static_cast<HRESULT>(0x80040525u);

using Files = std::map<std::string, std::string>;

// The host passes and returns UTF-16 text, so expectations written in UTF-8 are converted before
// they are compared.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }
std::string Utf8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

// The size is passed explicitly, so embedded NULs count; the cast is there only because ToBase64
// takes std::byte.
std::string Base64(const std::string& bytes) {
  return core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

// Base64 text is ASCII, so its UTF-8 form is the same characters; the decoded bytes are copied by
// size, so NUL and 0xFF survive.
std::string FromBase64(const std::u16string& text) {
  const std::string ascii = Utf8(text);
  const auto bytes = core::utils::string::FromBase64(ascii.data(), ascii.size());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream truncates any existing file and is flushed and closed at the end of the
// statement, before the caller reads the file.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Snapshot of one directory level as name to bytes. The map is sorted, so comparisons ignore
// listing order, and any leftover or temporary file shows up as an extra entry.
Files Written(const fs::path& directory) {
  Files files;
  for (const auto& item : fs::directory_iterator(directory)) files[item.path().filename().string()] = ReadFile(item);
  return files;
}

// Puts the bytes and their size into the entity itself, so the message carries the content and no
// content request is needed for it.
events::Entity Inline(events::Entity entity, const std::string& bytes) {
  entity.mutable_content()->set_size(static_cast<std::int32_t>(bytes.size()));
  entity.mutable_content()->set_data(bytes);
  return entity;
}

// Each test gets its own temporary root. Helper files go in root, and only the members under test
// write into its "out" subdirectory, so Written(directory) shows exactly what they produced.
class DocumentContents : public BoxService {
 protected:
  DocumentContents() {
    // mkdtemp needs a template ending in XXXXXX and rewrites it in place, so it is given the
    // writable buffer of a non-const string.
    std::string pattern = (fs::temp_directory_path() / "zendra-contents-XXXXXX").string();
    root = mkdtemp(pattern.data());
    directory = root / "out";
    fs::create_directory(directory);
  }
  ~DocumentContents() override {
    // Background workers may still be writing, so the fixture waits for the lock count taken at
    // construction before it deletes the tree they write into.
    WaitForWorkers(locks);
    fs::remove_all(root);
  }

  // A background worker holds the module until it has completed its
  // result: waits until only `count` locks are left.
  static void WaitForWorkers(LONG count) { EXPECT_EQ(ztest::ModuleLocksAfterWorkers(count), count); }

  // Serves message `n` as `build` makes it from a letter of document `n`
  // titled "A/B: 1", and opens that document as the host gets it.
  LateBoundObject Open(int n, const std::function<void(events::Message&)>& build = {}) {
    // The title "A/B: 1" has a slash and a colon, so the file names derived from it show how they
    // are replaced, as in "Печатная форма A_B_ 1.pdf".
    auto letter = Letter(MessageId(n), {n});
    letter.mutable_entities(0)->mutable_documentinfo()->set_title("A/B: 1");
    // build runs after the title is set and before the message is served, so it can change or add
    // entities.
    if (build) build(letter);
    Serve(letter);
    const auto documents = GetDocuments(context).GetByMessageId(MessageId(n));
    EXPECT_EQ(documents.size(), 1u);
    // Returning an empty object lets the size expectation above report the problem instead of
    // front() failing on an empty list.
    if (documents.empty()) return {};
    // The document is wrapped for late binding, so tests call its members by name with variant
    // arguments, the same way a host script does.
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(documents.front(), context);
    return LateBoundObject(object.p);
  }

  // Paths go to the members in UTF-16, the form the host passes them in.
  std::u16string PathOf(const std::string& name) const { return (directory / name).u16string(); }

  // Declared first, so it is read before any other member is built; it is the baseline that the
  // destructor waits back down to.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  fs::path root;
  fs::path directory;
  // Take() returns the event names recorded since the previous Take(); tests call it after Open to
  // drop what opening recorded.
  views_test::RecordedEvents recorded;
};

// Bytes that no text conversion keeps: NUL and 0xFF among them.
const std::string kSellerBytes("\x00\xff<seller/>\xfe\x00", 14);
// Served by /V4/GetEntityContent when the buyer's title is read; it starts with 0xFF and NUL, like
// the seller's bytes.
const std::string kBuyerBytes("\xff\x00<buyer/>", 10);

// The seller's bytes are inline in the document entity, while the added "title" attachment under
// the document carries none, so reading the buyer's content goes to /V4/GetEntityContent.
void WithBuyerTitle(events::Message& letter) {
  letter.mutable_entities(0)->mutable_content()->set_size(static_cast<std::int32_t>(kSellerBytes.size()));
  letter.mutable_entities(0)->mutable_content()->set_data(kSellerBytes);
  *letter.add_entities() = fixtures::Attachment("title", letter.entities(0).entityid(), 68, fixtures::Minute(5));
}

// Names are matched exactly. "Unknown" is accepted and yields empty text, while "seller", "BUYER"
// and "Seller " are refused with an error that names the member and quotes the argument.
TEST_F(DocumentContents, Base64ContentByTitleNameComparedByteForByte) {
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kBuyerBytes));
  const LateBoundObject document = Open(1, WithBuyerTitle);

  EXPECT_EQ(document.Call(u"GetBase64Content", {u"Seller"}).Text(), U16(Base64(kSellerBytes)));
  EXPECT_EQ(document.Call(u"GetBase64Content", {u"Buyer"}).Text(), U16(Base64(kBuyerBytes)));
  const CallResult unknown = document.Call(u"GetBase64Content", {u"Unknown"});
  ASSERT_TRUE(unknown.ok()) << unknown;
  EXPECT_EQ(unknown.Text(), u"");

  for (const char16_t* name : {u"seller", u"BUYER", u"Seller "}) {
    // Request count before the call; if it is unchanged afterwards, each refusal happened before
    // anything was sent.
    const std::size_t before = service.request_count();
    const CallResult refused = document.Call(u"GetBase64Content", {name});
    EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
    EXPECT_EQ(refused.source, u"DocumentBase.GetBase64Content");
    EXPECT_NE(refused.description.find(name), std::u16string::npos) << refused;
    EXPECT_EQ(service.request_count(), before);
  }
}

TEST_F(DocumentContents, Base64ContentAsyncCompletesWithTheTextOrFailsAtOnceOnABadName) {
  // The delayed reply makes the caller really wait for the completion instead of finding the
  // result already there.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kBuyerBytes).After(std::chrono::milliseconds(100)));
  const LateBoundObject document = Open(1, WithBuyerTitle);

  const CallResult started = document.Call(u"GetBase64ContentAsync", {u"Buyer"});
  ASSERT_TRUE(started.ok()) << started;
  // Blocks until the object returned by the async member completes, then gives its result as a
  // call result.
  const CallResult text = ztest::ResultWhenCompleted(started.Object());
  ASSERT_TRUE(text.ok()) << text;
  EXPECT_EQ(text.vt(), VT_BSTR);
  EXPECT_EQ(text.Text(), U16(Base64(kBuyerBytes)));

  const std::size_t before = service.request_count();
  const CallResult refused = document.Call(u"GetBase64ContentAsync", {u"buyer"});
  EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
  EXPECT_EQ(refused.source, u"DocumentBase.GetBase64ContentAsync");
  EXPECT_NE(refused.description.find(u"buyer"), std::u16string::npos) << refused;
  // A bad name fails the call itself: no completion object is returned.
  EXPECT_EQ(refused.vt(), VT_EMPTY);
  // Gives a worker that was wrongly started 50 ms to send its request before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(service.request_count(), before);

  // Without a place for the result the member says so, and its work still
  // runs: the buyer's title of another document is fetched.
  const LateBoundObject other = Open(2, WithBuyerTitle);
  // The typed interface is needed to pass a null result pointer, which a late-bound call cannot
  // do.
  ATL::CComQIPtr<IDocumentBase> typed(other.get());
  const std::size_t fetched = Sent("/V4/GetEntityContent").size();
  // Lock count before the call; returning to it after E_POINTER shows the worker ran and then
  // released the module.
  const LONG objects = ATL::_pAtlModule->GetLockCount();
  EXPECT_EQ(typed->GetBase64ContentAsync(ATL::CComBSTR(u"Buyer"), nullptr), E_POINTER);
  WaitForWorkers(objects);
  // Exactly one fetch more: the work ran once even though its result had nowhere to go.
  EXPECT_EQ(Sent("/V4/GetEntityContent").size(), fetched + 1);
}

TEST_F(DocumentContents, SignaturesAsBase64VerifyOverTheContentAndTheOriginalIsReadAnew) {
  ztest::TestCa ca;
  const auto signer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Иванов Пётр"}}));
  // The content has NUL and 0xFF bytes, so the signature is checked over raw bytes, not text.
  const ztest::Der content{'a', 'c', 't', 0x00, 0xff};
  const ztest::Der signature = ztest::SignedByAll(content, {&signer});
  // The second signature is served only to requests that carry "&originalSignature", so each
  // member's result shows which request it came from.
  const ztest::Der original = ztest::SignedByAll(content, {&signer});
  const LateBoundObject document = Open(1, [&](events::Message& letter) {
    letter.mutable_entities(0)->mutable_content()->set_size(static_cast<std::int32_t>(content.size()));
    letter.mutable_entities(0)->mutable_content()->set_data(std::string(content.begin(), content.end()));
    *letter.add_entities() = Inline(fixtures::Signature("s1", EntityId(1), fixtures::Minute(2)),
                                    std::string(signature.begin(), signature.end()));
  });
  // Asked with "&originalSignature", the service hands the signature as it
  // was posted.
  const auto cached = messages.at(MessageId(1));
  // Copy of the cached message in which only the signature entity, index 1, holds the original
  // bytes.
  auto withOriginal = cached;
  withOriginal.mutable_entities(1)->mutable_content()->set_data(std::string(original.begin(), original.end()));
  // Chooses the reply per request: the original only when the target asks for it.
  service.Handle("GET", "/V5/GetMessage", [cached, withOriginal](const Received& request, std::size_t) {
    const bool asked = request.target.find("&originalSignature") != std::string::npos;
    return Reply::With(200, (asked ? withOriginal : cached).SerializeAsString());
  });

  const CallResult read = document.Call(u"GetBase64Signature", {u"Seller"});
  ASSERT_TRUE(read.ok()) << read;
  EXPECT_EQ(FromBase64(read.Text()), std::string(signature.begin(), signature.end()));
  WriteFile(root / "signature.der", FromBase64(read.Text()));
  WriteFile(root / "content.bin", std::string(content.begin(), content.end()));
  WriteFile(root / "ca.pem", ca.certificate().pem);
  // openssl checks the DER CMS signature against the detached content byte for byte (-binary) and
  // the test CA. -purpose any accepts the issued certificate whatever its key usage, and only the
  // exit status matters.
  const std::string verify = "openssl cms -verify -binary -inform DER -in '" + (root / "signature.der").string() +
                             "' -content '" + (root / "content.bin").string() + "' -CAfile '" +
                             (root / "ca.pem").string() + "' -purpose any -out /dev/null 2>/dev/null";
  EXPECT_EQ(std::system(verify.c_str()), 0);

  // The document has no buyer signature, so "Buyer" gives empty text, just like an unknown name.
  EXPECT_EQ(document.Call(u"GetBase64Signature", {u"Buyer"}).Text(), u"");
  EXPECT_EQ(document.Call(u"GetBase64Signature", {u"Unknown"}).Text(), u"");
  // Only one GetMessage has gone out by now, so the three plain reads did not each fetch the
  // message.
  EXPECT_EQ(Sent("/V5/GetMessage").size(), 1u);

  // The original signature is read anew: a second GetMessage, asking with "&originalSignature".
  const CallResult fresh = document.Call(u"GetBase64OriginalSignature", {u"Seller"});
  ASSERT_TRUE(fresh.ok()) << fresh;
  EXPECT_EQ(FromBase64(fresh.Text()), std::string(original.begin(), original.end()));
  const auto reads = Sent("/V5/GetMessage");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_NE(reads[1].target.find("&originalSignature"), std::string::npos) << reads[1].target;

  // The original-signature member matches names by case as well.
  const CallResult refused = document.Call(u"GetBase64OriginalSignature", {u"seller"});
  EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
  EXPECT_EQ(refused.source, u"DocumentBase.GetBase64OriginalSignature");
}

TEST_F(DocumentContents, CommentsByMemberAndByName) {
  // A signature and an inline attachment hold the comment text; the comment is read from the
  // attachment's own bytes.
  const LateBoundObject document = Open(1, [](events::Message& letter) {
    *letter.add_entities() = fixtures::Signature("s1", EntityId(1), fixtures::Minute(2));
    *letter.add_entities() = Inline(fixtures::Attachment("c1", EntityId(1), 5, fixtures::Minute(2)), "Примечание");
  });
  // Drops the events from opening, so the list below holds only the calls made here.
  recorded.Take();
  EXPECT_EQ(document.Call(u"GetComment").Text(), u"Примечание");
  EXPECT_EQ(document.Call(u"GetAnyComment", {u"AttachmentComment"}).Text(), u"Примечание");
  // Neither kind of comment exists on this document, so each member succeeds with empty text.
  for (const char16_t* member : {u"GetRejectionComment", u"GetAmendmentRequestedComment"}) {
    const CallResult none = document.Call(member);
    ASSERT_TRUE(none.ok()) << none;
    EXPECT_EQ(none.Text(), u"");
  }
  EXPECT_EQ(document.Call(u"GetAnyComment", {u"RecipientAttachmentComment"}).Text(), u"");

  // The comment-kind names are case-sensitive too, and the refusal quotes the name it was given.
  const CallResult refused = document.Call(u"GetAnyComment", {u"attachmentComment"});
  EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
  EXPECT_EQ(refused.source, u"DocumentBase.GetAnyComment");
  EXPECT_NE(refused.description.find(u"attachmentComment"), std::u16string::npos) << refused;
  // The three named comment members are recorded; GetAnyComment leaves no event, whether it
  // succeeds or is refused.
  EXPECT_EQ(recorded.Take(), (std::vector<std::string>{"DocumentBase.GetComment", "DocumentBase.GetRejectionComment",
                                                       "DocumentBase.GetAmendmentRequestedComment"}));
}

TEST_F(DocumentContents, ContentsAreSavedUnderExactlyTheGivenPathAndAMissingTitleTouchesNoFile) {
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kBuyerBytes));
  // titled has both titles; single has only the seller's bytes inline.
  const LateBoundObject titled = Open(1, WithBuyerTitle);
  const LateBoundObject single = Open(2, [](events::Message& letter) {
    letter.mutable_entities(0)->mutable_content()->set_size(static_cast<std::int32_t>(kSellerBytes.size()));
    letter.mutable_entities(0)->mutable_content()->set_data(kSellerBytes);
  });
  recorded.Take();

  // A name with no extension is written as given, with no extension added.
  ASSERT_TRUE(titled.Call(u"SaveContent", {PathOf("content")}).ok());
  ASSERT_TRUE(titled.Call(u"SaveBuyerContent", {PathOf("buyer.xml")}).ok());
  ASSERT_TRUE(titled.Call(u"SaveSenderContent", {PathOf("sender.bin")}).ok());
  EXPECT_EQ(Written(directory),
            (Files{{"content", kSellerBytes}, {"buyer.xml", kBuyerBytes}, {"sender.bin", kSellerBytes}}));
  // SaveSenderContent records its own event followed by SaveContent's; the latter's name is also
  // the one its failures carry below.
  EXPECT_EQ(recorded.Take(), (std::vector<std::string>{"DocumentBase.SaveContent", "DocumentBase.SaveBuyerContent",
                                                       "DocumentBase.SaveSenderContent", "DocumentBase.SaveContent"}));

  // No buyer's title: S_OK, an existing file keeps its bytes and its time,
  // and no file is made where there was none.
  const fs::path kept = directory / "kept.xml";
  WriteFile(kept, "old");
  // Moving the time back an hour makes any rewrite of the file visible, even one that puts back
  // the same bytes.
  const auto time = fs::last_write_time(kept) - std::chrono::hours(1);
  fs::last_write_time(kept, time);
  // One path exists and one does not: neither may be touched when there is no buyer's title.
  for (const auto& name : {"kept.xml", "new.xml"}) {
    const CallResult none = single.Call(u"SaveBuyerContent", {PathOf(name)});
    EXPECT_TRUE(none.ok()) << none;
  }
  EXPECT_EQ(ReadFile(kept), "old");
  EXPECT_EQ(fs::last_write_time(kept), time);
  EXPECT_FALSE(fs::exists(directory / "new.xml"));

  // The host's text ends at its first NUL.
  ASSERT_TRUE(single.Call(u"SaveContent", {std::u16string(PathOf("cut")) + std::u16string(u"\0.bin", 5)}).ok());
  EXPECT_EQ(ReadFile(directory / "cut"), kSellerBytes);

  // A failing SaveSenderContent is SaveContent's failure.
  const CallResult failed = single.Call(u"SaveSenderContent", {(root / "missing" / "x.bin").u16string()});
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"DocumentBase.SaveContent");
}

// Bytes no conversion keeps, several times every buffer on the way.
std::string LargeContent() {
  // 5 << 18 is 1310720, plus 7 gives 1310727 bytes, a size that is not a power of two and so
  // leaves a partial last buffer.
  std::string bytes((5 << 18) + 7, '\0');
  // Because 31 is odd, i * 31 steps through all 256 byte values, NUL and 0xFF included; adding i /
  // 1021 shifts the cycle every 1021 bytes, so whole buffers do not repeat.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 1021);
  return bytes;
}

TEST_F(DocumentContents, ALargeContentGoesToItsFileWholeAndACutOneLeavesTheOldFile) {
  const std::string big = LargeContent();
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, big));
  // A file that already exists must be replaced whole.
  WriteFile(directory / "big.bin", "old");
  const CallResult saved = Open(1).Call(u"SaveContent", {PathOf("big.bin")});
  ASSERT_TRUE(saved.ok()) << saved;
  // EXPECT_TRUE with == keeps a mismatch from printing over a megabyte of bytes.
  EXPECT_TRUE(ReadFile(directory / "big.bin") == big);
  // Only the target is left, with no temporary file beside it.
  EXPECT_EQ(Written(directory).size(), 1u);

  // Cut midway: the failure is the one a content read into memory meets;
  // the old file keeps its bytes, a new one is not made, and nothing is
  // left beside them.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, big).CutAfter(big.size() / 2));
  // The same cut read into memory gives the reference error and description that saving must
  // reproduce.
  const CallResult inMemory = Open(2).Call(u"GetBase64Content", {u"Seller"});
  ASSERT_FALSE(inMemory.ok());
  for (const char* name : {"big.bin", "new.bin"}) {
    SCOPED_TRACE(name);
    // Each pass opens message 3 afresh, once over an existing file and once where there is none.
    const CallResult cut = Open(3).Call(u"SaveContent", {PathOf(name)});
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), inMemory.error());
    EXPECT_EQ(cut.description, inMemory.description);
  }
  // The old file keeps its bytes, and no new or temporary file was made.
  EXPECT_EQ(Written(directory), (Files{{"big.bin", big}}));
}

class PrintForms : public DocumentContents {
 protected:
  // Waits that the print-form service asks for go to this clock, so the tests take no real time
  // and can check how long was waited.
  PrintForms() { context->SetClock(clock); }
  test_support::JumpClock clock;
};

TEST_F(PrintForms, AFormGivenAtOnceIsWrittenAsPdfAndKept) {
  service.Script("GET", "/GeneratePrintForm", Reply::With(200, "%PDF-1"));
  const LateBoundObject document = Open(1);
  recorded.Take();
  // "form.txt" is written as "form.pdf", and "plain" gets ".pdf" added; the second call is served
  // from the form the first one kept.
  ASSERT_TRUE(document.Call(u"GetPrintForm", {PathOf("form.txt")}).ok());
  ASSERT_TRUE(document.Call(u"GetPrintForm", {PathOf("plain"), 0}).ok());
  EXPECT_EQ(Written(directory), (Files{{"form.pdf", "%PDF-1"}, {"plain.pdf", "%PDF-1"}}));
  EXPECT_EQ(Sent("/GeneratePrintForm").size(), 1u);
  EXPECT_EQ(recorded.Take(), (std::vector<std::string>(2, "DocumentBase.GetPrintForm")));
}

TEST_F(PrintForms, TheServiceIsPolledAsItAsksWithinTheTimeout) {
  // Two replies of 202 asking for 60 seconds each, then the form; 300 seconds are allowed.
  const Reply later = Reply::With(202).Header("Retry-After", "60");
  service.Script("GET", "/GeneratePrintForm", std::vector<Reply>{later, later, Reply::With(200, "%PDF-2")});
  const LateBoundObject document = Open(1);
  const auto started = clock.now();
  const auto real = std::chrono::steady_clock::now();
  const CallResult written = document.Call(u"GetPrintForm", {PathOf("form.pdf"), 300});
  ASSERT_TRUE(written.ok()) << written;
  EXPECT_EQ(ReadFile(directory / "form.pdf"), "%PDF-2");
  EXPECT_EQ(Sent("/GeneratePrintForm").size(), 3u);
  // Two waits of 60 seconds each: the clock moved exactly 120 seconds.
  EXPECT_EQ(clock.now() - started, std::chrono::seconds(120));
  // The waits went to the test's clock: real ones would take two minutes,
  // far more than the call takes even on a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(60));
}

TEST_F(PrintForms, AFormThatIsNotThereFailsAndWritesNothing) {
  struct Case {
    const char* name;
    Reply reply;
    HRESULT error;  // S_OK: any failure
  };
  const Case cases[] = {
      {"wait past the default 30 seconds", Reply::With(202).Header("Retry-After", "40"), kPrintFormTimeout},
      {"refused", Reply::With(409, "no print form for this type"), S_OK},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.Script("GET", "/GeneratePrintForm", c.reply);
    const LateBoundObject document = Open(++n);
    const std::size_t before = Sent("/GeneratePrintForm").size();
    const CallResult failed = document.Call(u"GetPrintForm", {PathOf("form.pdf")});
    EXPECT_FALSE(failed.ok()) << failed;
    // S_OK in the table means any failing error is accepted.
    if (c.error != S_OK) {
      EXPECT_EQ(failed.error(), c.error) << failed;
    }
    EXPECT_EQ(failed.source, u"DocumentBase.GetPrintForm");
    // Each case sends exactly one request and writes nothing.
    EXPECT_EQ(Sent("/GeneratePrintForm").size(), before + 1);
    EXPECT_TRUE(fs::is_empty(directory));
  }
  // A wait of 0 seconds allowed fails at the first one asked for.
  service.Script("GET", "/GeneratePrintForm", Reply::With(202).Header("Retry-After", "1"));
  EXPECT_EQ(Open(++n).Call(u"GetPrintForm", {PathOf("form.pdf"), 0}).error(), kPrintFormTimeout);
  EXPECT_TRUE(fs::is_empty(directory));
}

// A write the system refuses midway (past the process's file size limit)
// leaves the old file as it was and nothing beside it.
TEST_F(PrintForms, AWriteFailingMidwayLeavesTheOldFile) {
  // 10000 bytes, more than the 4096-byte limit set below.
  const std::string big(10000, 'p');
  service.Script("GET", "/GeneratePrintForm", Reply::With(200, big));
  const LateBoundObject document = Open(1);
  WriteFile(directory / "form.pdf", "old");

  // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal ending
  // the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  // Only the soft limit is lowered, so the saved limits can be restored.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const CallResult failed = document.Call(u"GetPrintForm", {PathOf("form.pdf")});
  // Limits and the signal handler are restored before any expectation, so later writes in this
  // process are not cut off.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);

  EXPECT_FALSE(failed.ok()) << failed;
  EXPECT_EQ(failed.source, u"DocumentBase.GetPrintForm");
  EXPECT_EQ(Written(directory), (Files{{"form.pdf", "old"}}));
  // The form was kept: the next call writes it without asking again.
  ASSERT_TRUE(document.Call(u"GetPrintForm", {PathOf("form.pdf")}).ok());
  EXPECT_EQ(Written(directory), (Files{{"form.pdf", big}}));
  EXPECT_EQ(Sent("/GeneratePrintForm").size(), 1u);
}

TEST_F(PrintForms, TheCustomFormFlagIsAskedOnceAndHasCustomPrintFormReadsIt) {
  // Answers true for each document id it is asked about.
  service.Handle("POST", "/DetectCustomPrintForms", [](const Received& request, std::size_t) {
    proto::CustomPrintFormDetectionRequest asked;
    asked.ParseFromString(request.body);
    proto::CustomPrintFormDetectionResult result;
    for (const auto& id : asked.documentids()) {
      auto* item = result.add_results();
      *item->mutable_documentid() = id;
      item->set_hascustomprintform(true);
    }
    return Reply::With(200, result.SerializeAsString());
  });
  const LateBoundObject document = Open(1);
  recorded.Take();
  const CallResult detected = document.Call(u"DetectCustomPrintForm");
  ASSERT_TRUE(detected.ok()) << detected;
  // -1 is VARIANT_TRUE seen as a long.
  EXPECT_EQ(detected.Long(), -1);
  const CallResult property = document.Get(u"HasCustomPrintForm");
  ASSERT_TRUE(property.ok()) << property;
  EXPECT_EQ(property.Long(), -1);
  EXPECT_EQ(Sent("/DetectCustomPrintForms").size(), 1u);
  // Only the property read is recorded: DetectCustomPrintForm leaves no event, and the property
  // does not ask again.
  EXPECT_EQ(recorded.Take(), std::vector<std::string>{"DocumentBase.HasCustomPrintForm"});

  service.Script("POST", "/DetectCustomPrintForms", Reply::With(500, "down"));
  // On a new document the property reads through detection, and its failure carries
  // DetectCustomPrintForm as the source.
  const CallResult failed = Open(2).Get(u"HasCustomPrintForm");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"DocumentBase.DetectCustomPrintForm");
}

class SavingAll : public DocumentContents {
 protected:
  SavingAll() {
    // Each entity's content echoes its entityId, so every file can be traced to the entity it came
    // from.
    service.Handle("GET", "/V4/GetEntityContent", [](const Received& request, std::size_t) {
      return Reply::With(200, "content of " + QueryValue(request.target, "entityId"));
    });
    service.Script("GET", "/GeneratePrintForm", Reply::With(200, "print form"));
    proto::Documents::DocumentProtocol protocol;
    protocol.set_printform("protocol pdf");
    protocol.set_signature("protocol signature");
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

  // act.xml with two signatures, the second with a power of attorney, and
  // an attachment whose name tries to leave the directory.
  std::function<void(events::Message&)> ActTree() const {
    // poaNumber is captured by value, so the lambda does not hold on to the fixture.
    return [number = poaNumber](events::Message& letter) {
      const auto doc = EntityId(1);
      auto* document = letter.mutable_entities(0);
      document->set_filename("act.xml");
      // 12 is the length of "inline bytes".
      document->mutable_content()->set_size(12);
      document->mutable_content()->set_data("inline bytes");
      *letter.add_entities() = fixtures::Signature("sig-1", doc, fixtures::Minute(2));
      *letter.add_entities() = fixtures::Signature("sig-2", doc, fixtures::Minute(2));
      auto poa = fixtures::Attachment("poa", "sig-2", 77, fixtures::Minute(3));
      poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_registrationnumber(number);
      poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_issuerinn("7700000001");
      *letter.add_entities() = poa;
      auto up = fixtures::Attachment("up", doc, 0, fixtures::Minute(2));
      // A name leading to the parent folder; it must still land inside the target directory.
      up.set_filename("../x");
      *letter.add_entities() = up;
    };
  }

  // The process-wide caches keep every power of attorney they fetch, with
  // its content: each test's is a new one.
  const std::string poaNumber = api_test::NewId();
};

TEST_F(SavingAll, EveryFileLandsInsideTheDirectoryUnderItsName) {
  const LateBoundObject document = Open(1, ActTree());
  recorded.Take();
  // True asks for the document's protocol as well.
  const CallResult saved = document.Call(u"SaveAllContent", {directory.u16string(), true});
  ASSERT_TRUE(saved.ok()) << saved;
  // Signatures are named after the document with their ordinal and ".sgn"; the power of attorney
  // of signature 2 gets " МЧД.xml"; "../x" becomes ".._x" and "A/B: 1" becomes "A_B_ 1".
  EXPECT_EQ(Written(directory), (Files{
                                    {"act.xml", "inline bytes"},
                                    {"act.xml_1.sgn", "content of sig-1"},
                                    {"act.xml_2.sgn", "content of sig-2"},
                                    {"act.xml_2 МЧД.xml", "poa xml"},
                                    {"act.xml_2 МЧД.xml.sgn", "poa signature"},
                                    {".._x", "content of up"},
                                    {"Печатная форма A_B_ 1.pdf", "print form"},
                                    {"Протокол.pdf", "protocol pdf"},
                                    {"ПротоколSGN.sgn", "protocol signature"},
                                }));
  // Nothing beside the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  EXPECT_EQ(recorded.Take(), std::vector<std::string>{"DocumentBase.SaveAllContent"});

  // Without the flag, no protocol.
  const fs::path second = root / "second";
  fs::create_directory(second);
  // Without the flag no protocol is written, and none is asked for: the count stays at 1.
  ASSERT_TRUE(document.Call(u"SaveAllContent", {second.u16string()}).ok());
  EXPECT_EQ(Written(second).count("Протокол.pdf"), 0u);
  EXPECT_EQ(Written(second).count("act.xml"), 1u);
  EXPECT_EQ(Sent("/GenerateDocumentProtocol").size(), 1u);

  const CallResult missing = document.Call(u"SaveAllContent", {(root / "missing").u16string()});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.source, u"DocumentBase.SaveAllContent");
}

// The failures that a combined error lists after its first line, "1. ",
// "2. " and so on, each without its number.
std::vector<std::u16string> ListedFailures(const std::u16string& text) {
  constexpr auto npos = std::u16string::npos;
  std::vector<std::u16string> failures;
  std::size_t at = text.find(u"\n1. ");
  // If no "\n1. " is found, at stays npos, the loop never runs, and the list is empty.
  if (at != npos) ++at;
  for (int number = 1; at < text.size(); ++number) {
    const std::u16string head = U16(std::to_string(number) + ". ");
    // Stops at the first number missing from the sequence.
    if (text.compare(at, head.size(), head) != 0) break;
    at += head.size();
    const std::size_t next = text.find(U16("\n" + std::to_string(number + 1) + ". "), at);
    failures.push_back(text.substr(at, next == npos ? npos : next - at));
    at = next == npos ? npos : next + 1;
  }
  return failures;
}

// A folder past the file system's own limit but within the system's: every
// file fails on its own, and the text names the folder once. The files are
// written in parallel and their failures listed as they end, so any file
// may be the first, the one that names the folder.
TEST_F(SavingAll, AFolderTooLongForTheFileSystemIsNamedOnceAmongTheFailures) {
  // Five thousand characters for one path component.
  const std::u16string name(5000, u'a');
  const CallResult failed = Open(1, ActTree()).Call(u"SaveAllContent", {directory.u16string() + u"/" + name});
  EXPECT_EQ(failed.error(), kSeveralFailures);
  const std::vector<std::u16string> failures = ListedFailures(failed.description);
  ASSERT_GE(failures.size(), 2u) << failed;
  // The first failure names the whole folder, followed by a backslash.
  EXPECT_NE(failures[0].find(name + u"\\"), std::u16string::npos) << failed;
  std::size_t actXml = 0;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    // Each file fails separately with the same system message.
    EXPECT_NE(failures[i].find(u"\n The filename or extension is too long."), std::u16string::npos) << failed;
    if (failures[i].find(u"\\act.xml\"") != std::u16string::npos) ++actXml;
    if (i == 0) continue;
    EXPECT_EQ(failures[i].find(name), std::u16string::npos);
    // Later failures shorten the folder to "…\".
    EXPECT_NE(failures[i].find(u"\"…\\"), std::u16string::npos) << failed;
  }
  // act.xml appears exactly once, so no failure is listed twice.
  EXPECT_EQ(actXml, 1u) << failed;
  // The folder was never created inside the directory.
  EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(SavingAll, LargeContentsAreWrittenWholeAndACutOneLeavesNoFile) {
  const std::string big = LargeContent();
  const auto twoAttachments = [](events::Message& letter) {
    const std::string document = letter.entities(0).entityid();
    letter.mutable_entities(0)->set_filename("one.bin");
    *letter.add_entities() = fixtures::Attachment("two", document, 0, fixtures::Minute(2));
    letter.mutable_entities(1)->set_filename("two.bin");
  };
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, big));
  const CallResult saved = Open(1, twoAttachments).Call(u"SaveAllContent", {directory.u16string()});
  ASSERT_TRUE(saved.ok()) << saved;
  const Files written = Written(directory);
  // Both attachments and the print form.
  EXPECT_EQ(written.size(), 3u);  // and the print form
  EXPECT_TRUE(written.at("one.bin") == big);
  EXPECT_TRUE(written.at("two.bin") == big);

  const fs::path second = root / "second";
  fs::create_directory(second);
  // Every content request is cut in half: neither attachment leaves a file, but the print form
  // still does.
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, big).CutAfter(big.size() / 2));
  const CallResult cut = Open(2, twoAttachments).Call(u"SaveAllContent", {second.u16string()});
  EXPECT_FALSE(cut.ok());
  EXPECT_EQ(Written(second), (Files{{"Печатная форма A_B_ 1.pdf", "print form"}}));
}

TEST_F(SavingAll, InTheBackgroundTheResultIsTrueOnceEveryFileIsWrittenOrTheFailure) {
  const LateBoundObject document = Open(1, ActTree());
  // Returns a completion object at once; the files are written in the background.
  const CallResult started = document.Call(u"SaveAllContentAsync", {directory.u16string(), true});
  ASSERT_TRUE(started.ok()) << started;
  const CallResult done = ztest::ResultWhenCompleted(started.Object());
  ASSERT_TRUE(done.ok()) << done;
  EXPECT_EQ(done.vt(), VT_BOOL);
  EXPECT_EQ(done.value.boolVal, VARIANT_TRUE);
  // The same nine files as the synchronous save with the flag.
  EXPECT_EQ(Written(directory).size(), 9u);

  // A missing folder does not fail the call that starts the work; the failure comes in the
  // completion's result.
  const CallResult failing = document.Call(u"SaveAllContentAsync", {(root / "missing").u16string()});
  ASSERT_TRUE(failing.ok()) << failing;
  EXPECT_FALSE(ztest::ResultWhenCompleted(failing.Object()).ok());
}

TEST_F(SavingAll, TheArchiveIsWrittenUnderExactlyTheGivenPath) {
  proto::Documents::DocumentZipGenerationResult result;
  // The service names an archive on the shelf, which is then fetched from /ShelfDownload.
  result.set_zipfilenameonshelf("zip-1");
  service.Script("GET", "/GenerateDocumentZip", Reply::With(200, result.SerializeAsString()));
  service.Script("GET", "/ShelfDownload", Reply::With(200, "PK archive"));
  const LateBoundObject document = Open(1);
  recorded.Take();

  // "archive" is written with no extension added, and the async member writes "copy.zip" from the
  // same archive.
  ASSERT_TRUE(document.Call(u"SaveAllContentZip", {PathOf("archive")}).ok());
  const CallResult started = document.Call(u"SaveAllContentZipAsync", {PathOf("copy.zip")});
  ASSERT_TRUE(started.ok()) << started;
  const CallResult done = ztest::ResultWhenCompleted(started.Object());
  EXPECT_EQ(done.vt(), VT_BOOL);
  EXPECT_EQ(done.value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Written(directory), (Files{{"archive", "PK archive"}, {"copy.zip", "PK archive"}}));
  // The archive is generated once for both saves.
  EXPECT_EQ(Sent("/GenerateDocumentZip").size(), 1u);
  // Neither archive member records an event.
  EXPECT_TRUE(recorded.Take().empty());

  // The folder does not exist, so the background write fails after a successful start.
  const CallResult failing = document.Call(u"SaveAllContentZipAsync", {(root / "missing" / "a.zip").u16string()});
  ASSERT_TRUE(failing.ok()) << failing;
  const CallResult failure = ztest::ResultWhenCompleted(failing.Object());
  EXPECT_FALSE(failure.ok());
}

}  // namespace

// A document from a search whose message, read anew, lacks what a member
// reads: every member that reads the message gives its empty result or an
// error, late-bound, and the process goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "platform/atl/atlbase.h"
#include "support/late_bound_host.h"

namespace {

using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;
namespace fs = std::filesystem;

// The message the service answers for the document, by what it lacks.
enum Message { kEmpty, kOtherEntitiesOnly, kBareRoot, kTitleWithoutContent, kMessages };
const char* const kMessageNames[kMessages] = {"empty", "other entities only",
                                              "a root without attachments, signatures or content",
                                              "a title without content"};

std::string Body(Message message) {
  switch (message) {
    case kEmpty:
      return {};
    case kOtherEntitiesOnly:
      return Letter(MessageId(1), {2}).SerializeAsString();
    case kBareRoot:
      return Letter(MessageId(1), {1}).SerializeAsString();
    default: {
      auto letter = Letter(MessageId(1), {1});
      *letter.add_entities() = fixtures::Attachment("title", EntityId(1), 68, fixtures::Minute(5));
      return letter.SerializeAsString();
    }
  }
}

// What a member gave, in a few words: "text:<text>", "none" (no value or no
// object), "items:<count>", "object", "true", "error:<code>", and after it
// " files:<names>" for what it wrote into the output directory.
std::string Word(const CallResult& result) {
  if (!result.ok()) {
    std::ostringstream code;
    code << "error:0x" << std::hex << std::setw(8) << std::setfill('0') << static_cast<unsigned>(result.error());
    return code.str();
  }
  switch (result.vt()) {
    case VT_EMPTY:
      return "none";
    case VT_BSTR:
      return "text:" + zn1cutils::utf16_to_utf8(result.Text());
    case VT_BOOL:
      return result.Bool() ? "true" : "false";
    case VT_DISPATCH: {
      const LateBoundObject object = result.Object();
      if (!object) return "none";
      const CallResult count = object.Get(u"Count");
      return count.ok() ? "items:" + std::to_string(count.Long()) : "object";
    }
    default:
      return "vt:" + std::to_string(result.vt());
  }
}

// The result of an asynchronous member once it has completed.
CallResult Completed(const CallResult& started) {
  if (!started.ok()) return started;
  return ztest::ResultWhenCompleted(started.Object());
}

constexpr char kFormat[] = "utd_05_01_02";

class SparseMessages : public BoxService {
 protected:
  SparseMessages() {
    std::string pattern = (fs::temp_directory_path() / "zendra-sparse-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    // A UTD of a format whose typed content the component reads, so that
    // its content objects read the message too.
    auto type = document_fixtures::UtdType();
    type.mutable_functions(0)->mutable_versions(0)->set_version(kFormat);
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = type;
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    // Nothing is held for an entity without content; the print form is.
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200));
    service.Script("GET", "/GeneratePrintForm", Reply::With(200, "%PDF"));
  }
  ~SparseMessages() override {
    // The asynchronous members' workers hold the module until they end.
    ztest::ModuleLocksAfterWorkers(locks);
    fs::remove_all(directory);
  }

  // A new object of the document as a search gives it: it holds no message,
  // so its first member reads the message that `message` describes.
  LateBoundObject Open(Message message) {
    service.Script("GET", "/V5/GetMessage", Reply::With(200, Body(message)));
    auto record = WireRecord(MessageId(1), EntityId(1));
    record.set_version(kFormat);
    std::shared_ptr<core::zendra::document::Document> document =
        core::zendra::api::BoxOperations(context).MakeDocument(record);
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return LateBoundObject(object.p);
  }

  // The outcome's word, and the names of the files it wrote (then removed).
  std::string Written(std::string word) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(directory)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) word += " file:" + name;
    for (const auto& item : fs::directory_iterator(directory)) fs::remove_all(item.path());
    return word;
  }

  const LONG locks = ATL::_pAtlModule->GetLockCount();
  fs::path directory;
};

struct Member {
  const char* name;
  std::function<CallResult(const LateBoundObject&, const std::u16string& directory)> call;
  // By message, in the order of Message.
  std::vector<std::string> outcomes;
};

std::vector<std::string> Always(const std::string& outcome) { return std::vector<std::string>(kMessages, outcome); }

// The message holds no buyer's title but in the last case; a title index past
// the type's titles (its catalogue describes one) is std::out_of_range's
// 0x800405E8.
const char kPastTheTitles[] = "error:0x800405e8";

TEST_F(SparseMessages, EveryMemberThatReadsTheMessageGivesItsEmptyResultOrAnError) {
  const std::vector<Member> members = {
      {"GetBase64Content Seller", [](auto& d, auto&) { return d.Call(u"GetBase64Content", {u"Seller"}); },
       Always("text:")},
      {"GetBase64Content Buyer", [](auto& d, auto&) { return d.Call(u"GetBase64Content", {u"Buyer"}); },
       Always("text:")},
      {"GetBase64ContentAsync Seller",
       [](auto& d, auto&) { return Completed(d.Call(u"GetBase64ContentAsync", {u"Seller"})); }, Always("text:")},
      {"GetBase64ContentAsync Buyer",
       [](auto& d, auto&) { return Completed(d.Call(u"GetBase64ContentAsync", {u"Buyer"})); }, Always("text:")},
      {"GetDynamicContent Seller", [](auto& d, auto&) { return d.Call(u"GetDynamicContent", {u"Seller"}); },
       Always("none")},
      {"GetDynamicContent Buyer", [](auto& d, auto&) { return d.Call(u"GetDynamicContent", {u"Buyer"}); },
       {"none", "none", "none", kPastTheTitles}},
      {"GetContent", [](auto& d, auto&) { return d.Call(u"GetContent"); }, Always("none")},
      {"GetBuyerContent", [](auto& d, auto&) { return d.Call(u"GetBuyerContent"); }, Always("none")},
      {"GetContentAsync", [](auto& d, auto&) { return Completed(d.Call(u"GetContentAsync")); }, Always("none")},
      {"SaveContent", [](auto& d, auto& dir) { return d.Call(u"SaveContent", {dir + u"/seller.xml"}); },
       Always("none")},
      {"SaveSenderContent",
       [](auto& d, auto& dir) { return d.Call(u"SaveSenderContent", {dir + u"/sender.xml"}); }, Always("none")},
      {"SaveBuyerContent", [](auto& d, auto& dir) { return d.Call(u"SaveBuyerContent", {dir + u"/buyer.xml"}); },
       Always("none")},
      {"SaveAllContent", [](auto& d, auto& dir) { return d.Call(u"SaveAllContent", {dir, false}); },
       Always("none file:Печатная форма .pdf")},
      {"SaveAllContentAsync",
       [](auto& d, auto& dir) { return Completed(d.Call(u"SaveAllContentAsync", {dir, false})); },
       Always("true file:Печатная форма .pdf")},
      {"GetComment", [](auto& d, auto&) { return d.Call(u"GetComment"); }, Always("text:")},
      {"GetRejectionComment", [](auto& d, auto&) { return d.Call(u"GetRejectionComment"); }, Always("text:")},
      {"GetAmendmentRequestedComment", [](auto& d, auto&) { return d.Call(u"GetAmendmentRequestedComment"); },
       Always("text:")},
      {"GetAnyComment RecipientAttachmentComment",
       [](auto& d, auto&) { return d.Call(u"GetAnyComment", {u"RecipientAttachmentComment"}); }, Always("text:")},
      {"GetResolutions", [](auto& d, auto&) { return d.Call(u"GetResolutions"); }, Always("items:0")},
      {"GetResolutionRequests", [](auto& d, auto&) { return d.Call(u"GetResolutionRequests"); },
       Always("items:0")},
      {"GetResolutionRequestDenials", [](auto& d, auto&) { return d.Call(u"GetResolutionRequestDenials"); },
       Always("items:0")},
      {"Resolutions", [](auto& d, auto&) { return d.Get(u"Resolutions"); }, Always("items:0")},
      {"ResolutionRequests", [](auto& d, auto&) { return d.Get(u"ResolutionRequests"); }, Always("items:0")},
      {"ResolutionRequestDenials", [](auto& d, auto&) { return d.Get(u"ResolutionRequestDenials"); },
       Always("items:0")},
      {"GetSenderSignature", [](auto& d, auto&) { return d.Call(u"GetSenderSignature"); }, Always("none")},
      {"GetRecipientSignature", [](auto& d, auto&) { return d.Call(u"GetRecipientSignature"); }, Always("none")},
      {"GetBase64Signature Seller", [](auto& d, auto&) { return d.Call(u"GetBase64Signature", {u"Seller"}); },
       Always("text:")},
      {"GetBase64Signature Buyer", [](auto& d, auto&) { return d.Call(u"GetBase64Signature", {u"Buyer"}); },
       Always("text:")},
      {"GetBase64OriginalSignature Seller",
       [](auto& d, auto&) { return d.Call(u"GetBase64OriginalSignature", {u"Seller"}); }, Always("text:")},
      {"GetBase64OriginalSignature Buyer",
       [](auto& d, auto&) { return d.Call(u"GetBase64OriginalSignature", {u"Buyer"}); }, Always("text:")},
      {"GetExternalStatuses", [](auto& d, auto&) { return d.Call(u"GetExternalStatuses"); }, Always("items:0")},
      {"GetPowersOfAttorney", [](auto& d, auto&) { return d.Call(u"GetPowersOfAttorney"); }, Always("items:0")},
  };
  const std::u16string output = directory.u16string();
  for (const Member& member : members) {
    for (int message = 0; message < kMessages; ++message) {
      SCOPED_TRACE(std::string(member.name) + " on a message: " + kMessageNames[message]);
      const LateBoundObject document = Open(static_cast<Message>(message));
      const std::size_t read = service.sent("/V5/GetMessage");
      const CallResult result = member.call(document, output);
      EXPECT_EQ(Written(Word(result)), member.outcomes[message]) << result;
      EXPECT_GT(service.sent("/V5/GetMessage"), read);
    }
  }
}

}  // namespace

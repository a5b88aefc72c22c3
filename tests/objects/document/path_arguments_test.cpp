// Every member that takes a file or folder path, called late-bound with a
// path longer than the system allows: it fails at once with the system's
// error, before it copies the path, writes a file, sends a request or counts
// a use; and a path just at the limit passes on to the file system.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/api/get_documents.h"
#include "core/domain/document/document_id.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/template_attachment.h"
#include "objects/document/document_base.h"
#include "objects/http/http_content.h"
#include "objects/outgoing/package_content.h"
#include "objects/outgoing/reply_to_send.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "objects/session/box.h"
#include "objects/templates/template_to_send.h"
#include "operations_fixture.h"
#include "platform/atl/atlbase.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;
namespace fs = std::filesystem;
namespace events = proto::Events;

// The longest path, in UTF-16 units, that members must pass on. One unit more must be refused.
constexpr std::size_t kLimit = 32767;
// Every refusal must carry this failure code and this description.
constexpr HRESULT kCommonError = static_cast<HRESULT>(0x800405E8u);
constexpr char16_t kTooLong[] = u"WIN32[0x000000CE] The filename or extension is too long.";

// A value of /proc/self/status, in KiB.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  // Finds the line beginning with the key. std::stol skips the spaces after it and stops at the "
  // kB" unit. A missing key gives -1.
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// How far the process's resident peak rose during `call`, in KiB. The peak
// is first brought down to what is resident now, so that an earlier, higher
// peak hides nothing.
template <class Call>
long PeakRiseKiB(Call&& call) {
  // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current one.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKiB("VmHWM:");
  // If the peak stayed more than 1 MiB above the resident size, the reset did not take. A rise
  // measured from that point would hide allocations.
  EXPECT_LE(before, StatusKiB("VmRSS:") + 1024) << "the peak was not reset";
  call();
  return StatusKiB("VmHWM:") - before;
}

class PathArguments : public BoxService {
 protected:
  PathArguments() {
    std::string pattern = (fs::temp_directory_path() / "zendra-paths-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the pattern's own buffer is passed.
    root = mkdtemp(pattern.data());
    out = root / "out";
    // "out" starts empty, so any file a refused call writes there shows up. d.xml is a real file
    // that lets AddDocumentFromFile succeed when the objects are built.
    fs::create_directory(out);
    std::ofstream(root / "d.xml") << "<d/>";
  }
  ~PathArguments() override {
    // Asynchronous members may take module locks. After their workers finish, the count must be
    // back to the one taken when the fixture was constructed.
    EXPECT_EQ(ztest::ModuleLocksAfterWorkers(locks), locks);
    fs::remove_all(root);
  }

  // A path in `out` of `length` UTF-16 units.
  std::u16string PathOf(std::size_t length) const {
    std::u16string path = out.u16string() + u"/";
    // The path is padded with 'a' up to the given length. This relies on the length exceeding the
    // directory prefix; a shorter length would cut the prefix.
    path.resize(length, u'a');
    return path;
  }

  static LateBoundObject Made(const CallResult& made) {
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  // One object of each class with a path member, each as the host reaches it
  // or as its maker in the component hands it out. Document 1 has a
  // signature under a power of attorney; the box's event feed holds it.
  std::map<std::u16string, LateBoundObject> Objects() {
    // The power of attorney's registration number and issuer INN match the POAId given to the
    // standalone PowerOfAttorney object below.
    auto letter = Letter(MessageId(1), {1});
    *letter.add_entities() = fixtures::Signature("sig", EntityId(1), fixtures::Minute(2));
    auto poa = fixtures::Attachment("poa", "sig", 77, fixtures::Minute(3));
    poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_registrationnumber("77-1");
    poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_issuerinn("7700000001");
    *letter.add_entities() = poa;
    Serve(letter);
    events::BoxEvent event;
    event.set_eventid("e1");
    *event.mutable_message() = letter;
    ServeEvents({event});

    std::map<std::u16string, LateBoundObject> objects;
    const auto documents = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(1));
    EXPECT_EQ(documents.size(), 1u);
    // If the service gives back no document, the map stays empty, and every later objects.at()
    // call throws.
    if (documents.empty()) return objects;
    ATL::CComPtr<IDocumentBase> document = CDocumentBase::CreateDocumentObject(documents.front(), context);
    objects[u"Document"] = LateBoundObject(document.p);
    // The first power of attorney attached to document 1, reached the way a script would reach it.
    objects[u"Attached"] = Made(objects[u"Document"].Call(u"GetPowersOfAttorney")).Call(u"GetItem", {0}).Object();
    objects[u"PowerOfAttorney"] = LateBoundObject(
        CPowerOfAttorney::Wrap(std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(
                                   core::zendra::power_of_attorney::POAId("77-1", "7700000001")),
                               context)
            .p);
    const LateBoundObject box(CBox::Wrap(context).p);
    objects[u"Box"] = box;
    // The first event of the served feed, whose message is the letter above.
    objects[u"Event"] = Made(box.Call(u"GetDocumentEventList", {u""})).Call(u"GetItem", {0}).Object();
    objects[u"Task"] = Made(box.Call(u"CreatePackageSendTask"));
    objects[u"Task2"] = Made(box.Call(u"CreatePackageSendTask2"));
    objects[u"ToSend"] =
        Made(objects[u"Task"].Call(u"AddDocumentFromFile", {u"Document", (root / "d.xml").u16string()}));
    // A custom document made from a small base64 body. Its argument list is shaped like kTitle
    // without the path.
    objects[u"Custom"] = Made(
        objects[u"Task2"].Call(u"AddDocumentFromBase64", {u"UniversalTransferDocument", u"СЧФДОП", u"utd970", u"PGQvPg=="}));
    objects[u"Template"] = LateBoundObject(
        CTemplateToSend::Wrap(std::make_shared<core::zendra::posting::attachment::TemplateAttachment>(context)).p);
    ATL::CComPtr<ICorrectionRequestToSend> reply = CCorrectionRequestToSend::Wrap(
        std::make_shared<core::zendra::posting::attachment::CorrectionRequestAttachment>(
            context, core::zendra::document::DocumentId(MessageId(1), EntityId(1)), false),
        context);
    objects[u"Reply"] = LateBoundObject(reply.p);
    // The package content item takes the reply through its base interface, hence the
    // QueryInterface.
    ATL::CComQIPtr<IReplyToSend> replyBase(reply.p);
    objects[u"Item"] = LateBoundObject(CPackageContentItem::Wrap(document, ATL::CComPtr<IReplyToSend>(replyBase)).p);
    objects[u"Factory"] = LateBoundObject(CHttpContentFactory::Create().p);
    objects[u"Root"] = LateBoundObject(CZendraApiInvoiceApi::CreateInstance().first.p);
    return objects;
  }

  // Taken at construction, before Objects() or any call, so the destructor compares against the
  // count from before the test.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  fs::path root;
  fs::path out;
  views_test::RecordedEvents recorded;
};

// The object, the member, the arguments before the path, and the member that
// reports the failure.
struct PathMember {
  // The source is the member that reports the failure, not always the one called. For example,
  // SaveSenderContent reports DocumentBase.SaveContent.
  const char16_t* object;
  const char16_t* member;
  std::vector<std::u16string> before;
  const char16_t* source;
};

// The arguments the XSD members take before their path.
const std::vector<std::u16string> kTitle = {u"UniversalTransferDocument", u"СЧФДОП", u"utd970", u"0"};

const PathMember kPathMembers[] = {
    {u"Document", u"SaveContent", {}, u"DocumentBase.SaveContent"},
    {u"Document", u"SaveBuyerContent", {}, u"DocumentBase.SaveBuyerContent"},
    {u"Document", u"SaveSenderContent", {}, u"DocumentBase.SaveContent"},
    {u"Document", u"SaveAllContent", {}, u"DocumentBase.SaveAllContent"},
    {u"Document", u"SaveAllContentAsync", {}, u"DocumentBase.SaveAllContentAsync"},
    {u"Document", u"SaveAllContentZip", {}, u"DocumentBase.SaveAllContentZip"},
    {u"Document", u"SaveAllContentZipAsync", {}, u"DocumentBase.SaveAllContentZipAsync"},
    {u"Document", u"GetPrintForm", {}, u"DocumentBase.GetPrintForm"},
    {u"Attached", u"SaveContent", {}, u"PowerOfAttorney.SaveContent"},
    {u"Attached", u"SaveContentWithChain", {}, u"PowerOfAttorney.SaveContentWithChain"},
    {u"PowerOfAttorney", u"SaveContent", {}, u"PowerOfAttorney.SaveContent"},
    {u"PowerOfAttorney", u"SaveContentWithChain", {}, u"PowerOfAttorney.SaveContentWithChain"},
    {u"Box", u"CreateAcquireCounteragentTask", {}, u"Box.CreateAcquireCounteragentTask"},
    {u"Box", u"SaveTitleDynamicContentXSD", kTitle, u"Box.SaveTitleDynamicContentXSD"},
    {u"Box", u"SaveSignersDynamicContentXSD", kTitle, u"Box.SaveSignersDynamicContentXSD"},
    {u"Box", u"SaveUserDataXSD", kTitle, u"Box.SaveUserDataXSD"},
    {u"Event", u"GetFileContent", {}, u"BoxEvent.GetFileContent"},
    {u"Event", u"GetSignatureContent", {}, u"BoxEvent.GetSignatureContent"},
    {u"Task", u"AddDocumentFromFile", {u"Document"}, u"PackageSendTask.AddDocumentFromFile"},
    {u"Task", u"AddDocumentFromFileRaw", {u"Document"}, u"PackageSendTask.AddDocumentFromFileRaw"},
    {u"Task2",
     u"AddDocumentFromFile",
     {u"UniversalTransferDocument", u"СЧФДОП", u"utd970"},
     u"PackageSendTask2.AddDocumentFromFile"},
    {u"ToSend", u"SaveContent", {u""}, u"DocumentToSend.SaveContent"},
    {u"Custom", u"SaveUserData", {}, u"CustomDocumentToSend.SaveUserData"},
    {u"Template", u"LoadSellerTitleFromFile", {}, u"CTemplateToSend.LoadSellerTitleFromFile"},
    {u"Template", u"LoadBuyerTitleFromFile", {}, u"CTemplateToSend.LoadBuyerTitleFromFile"},
    {u"Reply", u"LoadContentFromFile", {}, u"ReplyToSend.LoadContentFromFile"},
    {u"Item", u"LoadContentFromFile", {}, u"ReplyToSend.LoadContentFromFile"},
    {u"Factory", u"CreateFileContent", {}, u"HttpContentFactory.CreateFileContent"},
    {u"Root", u"HashFile", {u"SHA256"}, u"ZendraApiInvoiceApi.HashFile"},
};

// The member called by its id with the arguments made beforehand, so that
// what the call costs is the member's alone.
struct PreparedCall {
  // The dispatch id is resolved and the arguments built before the call, so the memory measured is
  // only the member's. The path is always the last argument. The object is held by reference and
  // must outlive the call.
  PreparedCall(const LateBoundObject& object, const PathMember& row, const std::u16string& path) : object(object) {
    EXPECT_EQ(object.IdOf(row.member, &id), S_OK);
    for (const auto& argument : row.before) args.emplace_back(argument);
    args.emplace_back(path);
  }
  CallResult operator()() const { return object.Invoke(id, DISPATCH_METHOD, args); }

  const LateBoundObject& object;
  DISPID id = DISPID_UNKNOWN;
  std::vector<Arg> args;
};

TEST_F(PathArguments, APathBeyondTheLimitIsRefusedFirstAndCostsNoMemory) {
  const auto objects = Objects();
  recorded.Take();
  const std::u16string justOver = PathOf(kLimit + 1);
  // 4 << 20 UTF-16 units, 8 MiB of text.
  const std::u16string huge = PathOf(4 << 20);  // 8 MiB of text
  for (const auto& row : kPathMembers) {
    SCOPED_TRACE(views_test::Utf8(std::u16string(row.object) + u"." + row.member));
    const LateBoundObject& object = objects.at(row.object);
    for (const std::u16string* path : {&justOver, &huge}) {
      const PreparedCall call(object, row, *path);
      const std::size_t requests = service.requests().size();
      CallResult refused;
      // Only the call itself runs inside the measured window.
      const long rise = PeakRiseKiB([&] { refused = call(); });
      EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
      // The call fails through DISP_E_EXCEPTION, carrying the common code, the system's too-long
      // description, and the row's source.
      EXPECT_EQ(refused.scode, kCommonError);
      EXPECT_EQ(refused.description, kTooLong);
      EXPECT_EQ(refused.source, row.source);
      // Nothing is sent and nothing is written to "out".
      EXPECT_EQ(service.requests().size(), requests);
      EXPECT_TRUE(fs::is_empty(out));
      // Not even a quarter of one copy of the large argument.
      if (path == &huge) {
        // 2048 KiB is a quarter of the 8 MiB argument, so even one copy of the path would exceed
        // it.
        EXPECT_LT(rise, 2048);
      }
    }
    // The refusal counts no use: neither path added a recorded event for this member.
    EXPECT_TRUE(recorded.Take().empty());
  }
}

TEST_F(PathArguments, APathJustAtTheLimitIsLeftToTheFileSystem) {
  const auto objects = Objects();
  const std::u16string atLimit = PathOf(kLimit);
  for (const auto& row : kPathMembers) {
    SCOPED_TRACE(views_test::Utf8(std::u16string(row.object) + u"." + row.member));
    const CallResult result = PreparedCall(objects.at(row.object), row, atLimit)();
    // At the limit, any result is allowed except the too-long refusal. The file system decides
    // what happens next.
    EXPECT_FALSE(result.error() == kCommonError && result.description == kTooLong) << result;
  }
}

}  // namespace

// A received document's typed content as a host script reads it, late-bound:
// GetContent, GetBuyerContent and GetContentAsync over every format version,
// against the loopback service that serves the message, the entity contents
// and the title parses.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "platform/atl/atlbase.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;
namespace events = proto::Events;

// The HRESULTs the tests below expect: kComError when a server parse fails, both from GetContent
// and as the completed async result; kXmlParse when act XML cannot be read locally; kReadOnly on
// every write to loaded content.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
constexpr HRESULT kXmlParse = static_cast<HRESULT>(0x800404D4u);
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);

// The title a test case asks for: kOwnTitle goes through GetContent, kBuyerTitle through
// GetBuyerContent.
constexpr int kOwnTitle = 0;
constexpr int kBuyerTitle = 1;

// The two bodies differ (a self-closing Документ against an open and close pair), so a parse
// request's body shows which title was sent.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Файл><Документ/></Файл>";
const std::string kBuyerXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Файл><Документ></Документ></Файл>";

// rfind starting at position 0 can only match there, which makes this a prefix test; an empty head
// always matches.
bool StartsWith(const std::u16string& text, std::u16string_view head) { return text.rfind(head, 0) == 0; }

// A field left empty leaves that part out of the message: without inlineContent the document
// entity carries no content, and without buyerTitle there is no attachment and no entry in
// buyerTitles.
struct Contents {
  std::optional<std::string> inlineContent;   // the document entity's own content, if the message carries it
  std::optional<std::string> buyerTitle;      // a buyer's title attachment, downloaded when asked
};

class ContentLoader : public BoxService {
 protected:
  // The count must come back to the one read when the fixture was built, so a test that leaves a
  // worker running or a lock held fails at teardown.
  ~ContentLoader() override {
    // A background worker holds the module until it has completed.
    EXPECT_EQ(ztest::ModuleLocksAfterWorkers(locks), locks);
  }

  // Document `n` of format version `version` as the host gets it; its
  // message, served by the loopback service, carries what `letter` says.
  LateBoundObject Open(int n, const std::string& version, const Contents& letter) {
    // Message n holds one entity, document n; for example Open(3, ...) serves MessageId(3) with
    // EntityId(3). Open(1, ...) called again re-serves message 1 with the new contents.
    auto message = operations::Letter(MessageId(n), {n});
    if (letter.inlineContent) {
      auto* content = message.mutable_entities(0)->mutable_content();
      // The size is the byte count of the data, so an empty string gives size 0, which
      // NoBuyerTitleAndEmptyContentGiveNothing relies on.
      content->set_size(static_cast<std::int32_t>(letter.inlineContent->size()));
      content->set_data(*letter.inlineContent);
    }
    // The attachment's id "title-n" is also its key in buyerTitles, which is how the handler set
    // by ServeBuyerTitles finds its content.
    if (letter.buyerTitle) {
      *message.add_entities() = fixtures::Attachment("title-" + std::to_string(n), EntityId(n), 68, fixtures::Minute(5));
      buyerTitles["title-" + std::to_string(n)] = *letter.buyerTitle;
    }
    Serve(message);

    // The document is built from the wire record rather than fetched. The type data always comes
    // from the UTD fixture: the version under test goes into Id, while Function and Version stay
    // at "СЧФДОП" and "utd970".
    DocumentAdapter adapter(WireRecord(MessageId(n), EntityId(n)));
    namespace description = core::zendra::document::description;
    auto [name, made] = description::MakeDocumentType(document_fixtures::UtdType());
    auto data = std::make_shared<description::FlatDocumentTypeData>();
    data->Id = {"UniversalTransferDocument", "СЧФДОП", version};
    data->Type = made;
    data->Function = made->Functions.at("СЧФДОП");
    data->Version = data->Function->Versions.at("utd970");
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    auto other = document_fixtures::MakeBox(document_fixtures::kOtherBox);
    auto document = std::make_shared<Document>(std::move(adapter), description::FlatDocumentTypeInfo(data), own, own,
                                               other, nullptr, nullptr);
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return LateBoundObject(object.p);
  }

  // Downloads are answered by entityId from buyerTitles, and any other id gets a 404. Tests that
  // need the seller content downloaded script their own reply instead.
  void ServeBuyerTitles() {
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      const auto found = buyerTitles.find(QueryValue(request.target, "entityId"));
      return found == buyerTitles.end() ? Reply::With(404, "no such entity") : Reply::With(200, found->second);
    });
  }

  // The requests for contents and parses, in arrival order.
  std::vector<Received> Loads() const {
    // Only entity downloads and parse posts are kept, so other requests, such as fetching the
    // message, do not shift the positions the first test checks.
    std::vector<Received> loads;
    for (auto& request : service.requests())
      if (request.target.rfind("/V4/GetEntityContent", 0) == 0 || request.target.rfind("/Parse", 0) == 0)
        loads.push_back(request);
    return loads;
  }

  // This is read at construction, before any document is opened or worker started.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  std::map<std::string, std::string> buyerTitles;
  views_test::RecordedEvents recorded;
};

// One row per content family. sellerType or buyerType set to nullptr means that call gives
// VT_EMPTY. A null parse means the title is read locally. buyerParseTakesVersion adds
// ?documentVersion= to the buyer parse; the seller parse always gets it.
struct Kind {
  std::span<const char* const> versions;
  const char16_t* sellerType;  // nullptr: VT_EMPTY
  const char16_t* buyerType;
  const char* sellerParse;  // nullptr: read locally from the XML
  const char* buyerParse;
  bool buyerParseTakesVersion;
};

// Each string is passed exactly as the document version.
// AVersionInNoListGivesNothingWithoutARequest checks that changing case or adding spacing matches
// none of them.
constexpr const char* kAct[] = {"act_05_01_01", "act_05_01_02"};
constexpr const char* kRezru[] = {"rezru_05_01_01", "rezru_05_01_02", "rezru_05_02_01"};
constexpr const char* kInvoice[] = {"invoice_05_01_01", "invoice_05_01_03", "invoice_05_02_01", "invoice_05_02_02"};
constexpr const char* kInvoiceCorrection[] = {"invoicecor_05_01_03", "invoicecor_05_02_01", "invoicecor_05_02_02"};
constexpr const char* kTorg12[] = {"torg12_05_01_01", "torg12_05_01_02"};
constexpr const char* kTovTorg[] = {"tovtorg_05_01_02", "tovtorg_05_01_03", "tovtorg_05_01_04", "tovtorg_05_02_01"};
constexpr const char* kUcd[] = {"ucd_05_01_01", "ucd_05_01_02", "ucd_05_01_03", "ucd_05_02_01"};
constexpr const char* kUtd[] = {"utd_05_01_02", "utd_05_01_01", "utd_05_01_04", "utd_05_01_05", "utd_05_02_01"};

// For example, rezru versions parse both titles on the server and pass the version to both.
// Invoice versions read the seller title locally and give nothing for the buyer.
const Kind kKinds[] = {
    {kAct, u"XmlAcceptanceCertificateContent", u"XmlAcceptanceCertificateBuyerTitle", nullptr, nullptr, false},
    {kRezru, u"XmlAcceptanceCertificate552", u"XmlAcceptanceCertificate552BuyerTitle",
     "/ParseAcceptanceCertificateSellerTitleXml", "/ParseAcceptanceCertificateBuyerTitleXml", true},
    {kInvoice, u"InvoiceContent", nullptr, nullptr, nullptr, false},
    {kInvoiceCorrection, u"InvoiceCorrectionContent", nullptr, nullptr, nullptr, false},
    {kTorg12, u"XmlTorg12Content", u"XmlTorg12BuyerTitle", nullptr, nullptr, false},
    {kTovTorg, u"TovTorg", u"TovTorgBuyerTitle", "/ParseTorg12SellerTitleXml", "/ParseTorg12BuyerTitleXml", true},
    {kUcd, u"UniversalCorrectionDocument", u"UniversalTransferDocumentBuyerTitle",
     "/ParseUniversalCorrectionDocumentSellerTitleXml", "/ParseUniversalCorrectionDocumentBuyerTitleXml", false},
    {kUtd, u"UniversalTransferDocument", u"UniversalTransferDocumentBuyerTitle",
     "/ParseUniversalTransferDocumentSellerTitleXml", "/ParseUniversalTransferDocumentBuyerTitleXml", false},
};

// A failed ASSERT here returns only from this helper, so the calling test goes on with its next
// checks.
void ExpectType(const CallResult& result, const char16_t* type) {
  ASSERT_TRUE(result.ok()) << result;
  if (!type) {
    EXPECT_EQ(result.vt(), VT_EMPTY) << result;
    return;
  }
  ASSERT_EQ(result.vt(), VT_DISPATCH) << result;
  EXPECT_EQ(result.Object().Get(u"Type").Text(), type);
}

// Every parse answers an empty message: the title keeps its defaults.
void ServeEmptyParses(test_support::TestService& service) {
  // A reply is scripted for every non-null parse endpoint of every row, so any kind can be opened;
  // rows that read locally are skipped.
  for (const Kind& kind : kKinds)
    for (const char* parse : {kind.sellerParse, kind.buyerParse})
      if (parse) service.Script("POST", parse, Reply::With(200));
}

// n counts every version and title pair: 27 versions times 2 titles gives 54 documents, each on
// its own message.
TEST_F(ContentLoader, EachVersionAndTitleKindGivesItsObjectThroughItsRequests) {
  ServeBuyerTitles();
  ServeEmptyParses(service);
  int n = 0;
  for (const Kind& kind : kKinds) {
    for (const char* version : kind.versions) {
      for (const int title : {kOwnTitle, kBuyerTitle}) {
        SCOPED_TRACE(std::string(version) + (title == kOwnTitle ? " own" : " buyer"));
        const LateBoundObject document = Open(++n, version, {kXml, kBuyerXml});
        // This count is taken after Open, so the slice below holds only the loads caused by the
        // single call.
        const std::size_t before = Loads().size();
        ExpectType(document.Call(title == kOwnTitle ? u"GetContent" : u"GetBuyerContent"),
                   title == kOwnTitle ? kind.sellerType : kind.buyerType);

        const auto loads = Loads();
        std::vector<Received> made(loads.begin() + static_cast<std::ptrdiff_t>(before), loads.end());
        std::size_t next = 0;
        // The own title comes inline; the buyer's is downloaded first, even
        // when no object is made of it.
        if (title == kBuyerTitle) {
          ASSERT_GT(made.size(), next);
          EXPECT_EQ(made[next].target.rfind("/V4/GetEntityContent", 0), 0u) << made[next].target;
          ++next;
        }
        const char* parse = title == kOwnTitle ? kind.sellerParse : kind.buyerParse;
        if (parse) {
          ASSERT_GT(made.size(), next);
          // For example, a rezru_05_01_01 buyer title posts to
          // "/ParseAcceptanceCertificateBuyerTitleXml?documentVersion=rezru_05_01_01", while a UTD
          // buyer title posts to its path with no query.
          const bool withVersion = title == kOwnTitle || kind.buyerParseTakesVersion;
          EXPECT_EQ(made[next].target,
                    std::string(parse) + (withVersion ? std::string("?documentVersion=") + version : ""));
          EXPECT_EQ(made[next].body, title == kOwnTitle ? kXml : kBuyerXml);
          ++next;
        }
        // Anything beyond the expected download and parse counts as an extra request.
        EXPECT_EQ(made.size(), next);
      }
    }
  }
}

TEST_F(ContentLoader, AVersionInNoListGivesNothingWithoutARequest) {
  // The list covers wrong case, a trailing space, an empty string and the type data's own version
  // name. Each must give VT_EMPTY from all three members and send no request, including the async
  // one.
  for (const char* version : {"UTD_05_01_05", "Utd_05_01_05", "utd_05_01_05 ", "", "utd970"}) {
    SCOPED_TRACE(version);
    const LateBoundObject document = Open(1, version, {kXml, kBuyerXml});
    const std::size_t before = service.request_count();
    ExpectType(document.Call(u"GetContent"), nullptr);
    ExpectType(document.Call(u"GetBuyerContent"), nullptr);
    ExpectType(ztest::ResultWhenCompleted(document.Call(u"GetContentAsync").Object()), nullptr);
    EXPECT_EQ(service.request_count(), before);
  }
}

TEST_F(ContentLoader, NoBuyerTitleAndEmptyContentGiveNothing) {
  // The inline content is present but has size 0, there is no buyer attachment, and a download
  // would return an empty body. Neither call may reach a parse.
  const LateBoundObject document = Open(1, "utd_05_01_05", {std::string(), std::nullopt});
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, ""));
  ExpectType(document.Call(u"GetBuyerContent"), nullptr);
  ExpectType(document.Call(u"GetContent"), nullptr);
  EXPECT_TRUE(Sent("/Parse").empty());
}

// Invoices have no server parse, so "42" is read from the local XML. Every write fails with
// kReadOnly, and its source names the member that refused it; AddItem reports
// "InvoiceContent.AddInvoiceItem". The number remains 42 afterwards.
TEST_F(ContentLoader, ALoadedInvoiceIsReadOnlyThroughout) {
  const std::string invoice =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Файл><Документ><СвСчФакт НомерСчФ=\"42\"/></Документ></Файл>";
  const LateBoundObject document = Open(1, "invoice_05_02_01", {invoice, std::nullopt});
  const CallResult loaded = document.Call(u"GetContent");
  ASSERT_EQ(loaded.vt(), VT_DISPATCH) << loaded;
  const LateBoundObject content = loaded.Object();
  EXPECT_EQ(content.Get(u"Number").Text(), u"42");

  const CallResult number = content.Put(u"Number", u"43");
  EXPECT_EQ(number.error(), kReadOnly) << number;
  EXPECT_EQ(number.source, u"InvoiceContent.Number");
  const CallResult added = content.Call(u"AddItem");
  EXPECT_EQ(added.error(), kReadOnly) << added;
  EXPECT_EQ(added.source, u"InvoiceContent.AddInvoiceItem");
  const CallResult surname = content.Get(u"Signer").Object().Put(u"Surname", u"Орлов");
  EXPECT_EQ(surname.error(), kReadOnly) << surname;
  EXPECT_EQ(surname.source, u"Signer.Surname");
  EXPECT_EQ(content.Get(u"Number").Text(), u"42");
}

// Without inline content the entity is downloaded once. Both calls still parse and each returns
// its own object, and the second parse's body shows the downloaded bytes were reused.
TEST_F(ContentLoader, EveryCallMakesANewObjectOverOneDownload) {
  const LateBoundObject document = Open(1, "utd_05_01_05", {std::nullopt, std::nullopt});
  service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kXml));
  service.Script("POST", "/ParseUniversalTransferDocumentSellerTitleXml", Reply::With(200));
  const CallResult first = document.Call(u"GetContent");
  const CallResult second = document.Call(u"GetContent");
  ExpectType(first, u"UniversalTransferDocument");
  ExpectType(second, u"UniversalTransferDocument");
  EXPECT_NE(first.Object().get(), second.Object().get());
  EXPECT_EQ(Sent("/V4/GetEntityContent").size(), 1u);
  const auto parses = Sent("/ParseUniversalTransferDocumentSellerTitleXml");
  ASSERT_EQ(parses.size(), 2u);
  EXPECT_EQ(parses[1].body, kXml);
}

// The parse's 500 surfaces as kComError with the server's code in the description. The async path
// completes with that same description.
TEST_F(ContentLoader, AFailedParseFailsTheCallAndCompletesTheAsyncResultWithIt) {
  const LateBoundObject document = Open(1, "utd_05_01_05", {kXml, std::nullopt});
  service.Script("POST", "/ParseUniversalTransferDocumentSellerTitleXml", Reply::With(500, "parser is down"));
  const CallResult failed = document.Call(u"GetContent");
  EXPECT_EQ(failed.error(), kComError) << failed;
  EXPECT_EQ(failed.source, u"DocumentBase.GetContent");
  EXPECT_TRUE(StartsWith(failed.description, u"##100[Ошибка сервера Зендра]code:500")) << failed;

  const CallResult started = document.Call(u"GetContentAsync");
  ASSERT_TRUE(started.ok()) << started;
  const CallResult completed = ztest::ResultWhenCompleted(started.Object());
  EXPECT_EQ(completed.error(), kComError) << completed;
  EXPECT_EQ(completed.description, failed.description);
}

// Acts are read locally for both titles. Truncated XML, whether inline or downloaded through
// ServeBuyerTitles, gives kXmlParse with a fixed description.
TEST_F(ContentLoader, MalformedActXmlIsAnError) {
  ServeBuyerTitles();
  for (const char* member : {"GetContent", "GetBuyerContent"}) {
    SCOPED_TRACE(member);
    const LateBoundObject document = Open(1, "act_05_01_02", {"<Файл><Документ>", "<Файл"});
    const std::u16string name = zn1cutils::utf8_to_utf16(member);
    const CallResult failed = document.Call(name);
    EXPECT_EQ(failed.error(), kXmlParse) << failed;
    EXPECT_EQ(failed.source, u"DocumentBase." + name);
    EXPECT_EQ(failed.description, u"Невозможно распарсить xml из файла");
  }
}

// The Gate holds the parse reply until Open() is called, which happens after the document has gone
// out of scope. The pending result must still complete with content, and the fixture's lock check
// then confirms the worker ended.
TEST_F(ContentLoader, TheAsyncLoadRunsOnAfterTheHostReleasesTheDocument) {
  // The parse is answered only once the host has let the document go.
  test_support::Gate released;
  service.Script("POST", "/ParseUniversalTransferDocumentSellerTitleXml", Reply::With(200).Until(released));
  LateBoundObject pending;
  {
    const LateBoundObject document = Open(1, "utd_05_01_05", {kXml, std::nullopt});
    const CallResult started = document.Call(u"GetContentAsync");
    ASSERT_TRUE(started.ok()) << started;
    pending = started.Object();
    EXPECT_FALSE(pending.Get(u"IsCompleted").Bool());
  }
  released.Open();
  ExpectType(ztest::ResultWhenCompleted(pending), u"UniversalTransferDocument");
  EXPECT_TRUE(pending.Get(u"IsCompleted").Bool());
}

}  // namespace

// Document objects as the host's scripts use them, late-bound: the class the
// factory picks, the interfaces every class answers, where their errors say
// they come from, the properties read from the core document, the cached
// children, the signatures, and the box's lookup of a document by its id.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "addin/details/own_object.h"
#include "addin/reflection/reflector.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/domain/box/department.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document/document_general_status.h"
#include "core/domain/status_model/docflow_status_model.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/document/document_base.h"
#include "objects/document/document_holder.h"
#include "objects/session/box.h"
#include "operations_fixture.h"
#include "support/cert_fixtures.h"
#include "support/foreign_dispatch.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

// Drives the document COM objects the way a host script does, through late-bound calls on
// LateBoundObject wrappers. MakeDocument builds a core Document from a fixture record and boxes,
// the DocumentObjects fixture wraps it with CDocumentBase::CreateDocumentObject, and Describe asks
// a reflector object which interface a wrapper exposes. The tests check which class each type name
// gets, which interfaces and error sources each class reports, how record fields become property
// values, and which child objects are cached. The DocumentById fixture adds a box whose loopback
// service holds a signed, an unsigned and an empty message, for GetDocumentById.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
constexpr HRESULT kUnsupportedParameter = static_cast<HRESULT>(0x80040496u);
constexpr HRESULT kSystemTimeToDate = static_cast<HRESULT>(0x800405F4u);
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);
// The DATE that DocumentDate and Timestamp read when the record carries no value for them.
constexpr DATE kNoDate = -693593.0;
// VARIANT_TRUE as a LONG, so boolean properties can be compared as numbers.
constexpr LONG kTrue = -1;
// Id of the one department MakeDocument places under the own box's head; tests set it as
// DepartmentId or ToDepartmentId to get a department object back.
constexpr char kDepartment[] = "dddd0000-0000-0000-0000-000000000001";

// Conversions between the UTF-8 of the fixtures and the UTF-16 that the late-bound calls take and
// return.
std::string Utf8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// Returns the object's IUnknown, which COM keeps the same for every query on one object, so two
// results compare equal only for the same object. The CComPtr drops its reference on return, so
// the pointer is only for comparing while the object lives.
IUnknown* Identity(IDispatch* object) {
  ATL::CComPtr<IUnknown> unknown;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  return unknown.p;  // still held by the object's owner
}

using RecordTweak = std::function<void(Zendra::Api::Proto::Documents::Document&)>;
using AdapterTweak = std::function<void(DocumentAdapter&)>;

// A document of the own box (with one department under its head), of the
// type named `typeName`, its record and flat fields changed as asked.
std::shared_ptr<Document> MakeDocument(const std::string& typeName, const RecordTweak& record = {},
                                       const AdapterTweak& fields = {}, bool proxy = false) {
  // Record 1 of message 1 is the base; the record tweak runs before the adapter is built from it,
  // and the field tweak after, so field changes win over what the record gave.
  auto wire = document_fixtures::Record(MessageId(1), EntityId(1), 1);
  if (record) record(wire);
  DocumentAdapter adapter(wire);
  if (fields) fields(adapter);
  auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox, {kDepartment});
  // An absent box id or the own box id resolves to the one own box object; any other id gets a new
  // box made for that id.
  const auto box = [&](const std::optional<core::zendra::id::BoxId>& id) {
    return !id || id->Text() == document_fixtures::kOwnBox ? own : document_fixtures::MakeBox(id->Text());
  };
  auto from = box(adapter.FromBoxId);
  auto to = box(adapter.ToBoxId);
  auto typeInfo = document_fixtures::TypeInfo();
  // Only the type named id changes; the factory in CDocumentBase chooses the class by it.
  typeInfo.GetData()->Id.typeNamedId = typeName;
  // The proxy box is made only when asked for; otherwise ProxyBox has no box to show.
  return std::make_shared<Document>(std::move(adapter), std::move(typeInfo), own, from, to,
                                    proxy ? document_fixtures::MakeBox(document_fixtures::kProxyBox) : nullptr,
                                    nullptr);
}

// Creates the reflector through its class factory and returns its description of `object`; the
// EXPECTs record a failure without stopping, so a broken factory shows up later as an empty
// object.
LateBoundObject Describe(IDispatch* object) {
  ATL::CComPtr<IClassFactory> factory;
  EXPECT_EQ(ATL::AtlCreateClassObject<CReflector>(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  LateBoundObject reflector;
  EXPECT_EQ(LateBoundObject::TryCreate(factory, &reflector), S_OK);
  return reflector.Call(u"Describe", {ztest::Arg(object)}).Object();
}

std::u16string InterfaceName(const LateBoundObject& object) {
  return Describe(object.get()).Call(u"GetInterfaceName").Text();
}

// A dispatch object of another server: it answers IUnknown and IDispatch only.
using Foreign = ztest::ForeignDispatch;

// BoxService supplies the `context` handed to every object made here.
class DocumentObjects : public BoxService {
 protected:
  LateBoundObject Wrap(const std::shared_ptr<Document>& document) {
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return LateBoundObject(object.p);
  }
  LateBoundObject Object(const std::string& typeName, const RecordTweak& record = {}, const AdapterTweak& fields = {},
                         bool proxy = false) {
    return Wrap(MakeDocument(typeName, record, fields, proxy));
  }
};

TEST_F(DocumentObjects, TheFactoryPicksTheClassByTheExactTypeName) {
  // Names match byte for byte: a lowercase, padded, empty or unlisted type name falls back to
  // IDocument, and several names share a class, as SupplementaryAgreement does with Nonformalized.
  const std::pair<const char*, const char16_t*> classes[] = {
      {"Invoice", u"IInvoice"},
      {"invoice", u"IDocument"},
      {"Torg13", u"IDocument"},
      {"", u"IDocument"},
      {"Invoice ", u"IDocument"},
      {"InvoiceCorrection", u"IInvoiceCorrection"},
      {"InvoiceRevision", u"IInvoiceRevision"},
      {"InvoiceCorrectionRevision", u"IInvoiceCorrectionRevision"},
      {"Nonformalized", u"INonformalizedDocument"},
      {"SupplementaryAgreement", u"INonformalizedDocument"},
      {"Contract", u"IContractDocument"},
      {"ProformaInvoice", u"INonformalizedProformaInvoice"},
      {"XmlAcceptanceCertificate", u"IAct"},
      {"XmlTorg12", u"ITorg12"},
      {"AcceptanceCertificate", u"INonformilizedXml"},
      {"Torg12", u"INonformilizedXml"},
      {"UniversalTransferDocument", u"IUtd"},
      {"UniversalTransferDocumentRevision", u"IUtdRevision"},
      {"UniversalCorrectionDocument", u"IUcd"},
      {"UniversalCorrectionDocumentRevision", u"IUcdRevision"},
  };
  for (const auto& [typeName, itf] : classes) {
    const LateBoundObject object = Object(typeName);
    ASSERT_TRUE(object) << typeName;
    EXPECT_EQ(InterfaceName(object), itf) << typeName;
    // Whatever class it falls to, the object reports its type name exactly as given.
    EXPECT_EQ(object.Get(u"TypeNamedId").Text(), U16(typeName));
  }

  // The kinds' own members come after the 112 common ones.
  const LateBoundObject invoice = Object("Invoice");
  const LateBoundObject plain = Object("invoice");
  DISPID id = 0;
  EXPECT_EQ(invoice.IdOf(u"Currency", &id), S_OK);
  // Currency is one of the kind's own members, in the 0x6003 block.
  EXPECT_EQ(id, 0x60030002);
  EXPECT_EQ(invoice.IdOf(u"documentdate", &id), S_OK);
  // Names resolve regardless of case, so "documentdate" finds DocumentDate among the common
  // members.
  EXPECT_EQ(id, 0x60020014);
  EXPECT_EQ(plain.IdOf(u"CreateOutDocumentSignTask", &id), S_OK);
  // 0x6F is 111, so the 112 common members run from 0x60020000 to 0x6002006F.
  EXPECT_EQ(id, 0x6002006F);
  // The plain IDocument class has no Currency, so the name is unknown to it.
  EXPECT_EQ(plain.IdOf(u"Currency", &id), DISP_E_UNKNOWNNAME);

  // A new object on every call; none for no document.
  const auto document = MakeDocument("Invoice");
  // Two wraps of one document are two COM objects, seen by their differing identities.
  EXPECT_NE(Identity(Wrap(document).get()), Identity(Wrap(document).get()));
  try {
    // A null document is refused with exception id 654 instead of an object.
    CDocumentBase::CreateDocumentObject(nullptr, context);
    ADD_FAILURE() << "no error";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), 654);
  }
}

TEST_F(DocumentObjects, EveryClassAnswersItsOwnInterfacesAndTheCommonOne) {
  const std::pair<const char*, const IID*> classes[] = {
      {"XmlAcceptanceCertificate", &IID_IAct},
      {"Contract", &IID_IContractDocument},
      {"", &IID_IDocument},
      {"Invoice", &IID_IInvoice},
      {"InvoiceCorrection", &IID_IInvoiceCorrection},
      {"InvoiceCorrectionRevision", &IID_IInvoiceCorrectionRevision},
      {"InvoiceRevision", &IID_IInvoiceRevision},
      {"PriceList", &IID_INonformalizedDocument},
      {"ProformaInvoice", &IID_INonformalizedProformaInvoice},
      {"Torg12", &IID_INonformilizedXml},
      {"XmlTorg12", &IID_ITorg12},
      {"UniversalCorrectionDocument", &IID_IUcd},
      {"UniversalCorrectionDocumentRevision", &IID_IUcdRevision},
      {"UniversalTransferDocument", &IID_IUtd},
      {"UniversalTransferDocumentRevision", &IID_IUtdRevision},
  };
  for (const auto& [typeName, iid] : classes) {
    SCOPED_TRACE(typeName);
    const LateBoundObject object = Object(typeName);
    IDispatch* dispatch = object.get();
    // Returns the pointer QueryInterface gave, or null on failure; the CComPtr releases it, so
    // only its identity is compared.
    const auto answers = [&](REFIID asked) {
      ATL::CComPtr<IUnknown> found;
      const HRESULT hr = dispatch->QueryInterface(asked, reinterpret_cast<void**>(&found));
      return SUCCEEDED(hr) ? static_cast<void*>(found.p) : nullptr;
    };
    // The dual interface stands for itself, the common interface, IDispatch and IUnknown.
    void* dual = answers(*iid);
    ASSERT_NE(dual, nullptr);
    // The common interface, IDispatch and IUnknown all come back as the same pointer as the kind's
    // dual interface.
    EXPECT_EQ(answers(IID_IDocumentBase), dual);
    EXPECT_EQ(answers(IID_IDispatch), dual);
    EXPECT_EQ(answers(IID_IUnknown), dual);
    // Only the presence of IZendraOwnObject is checked, not which pointer answers it.
    EXPECT_NE(answers(IID_IZendraOwnObject), nullptr);
    // The holder is not handed out through QueryInterface; DocumentHolderOf reaches it instead.
    EXPECT_EQ(answers(IID_IDocumentHolder), nullptr);
    // Another kind's interface is refused: Invoice is asked for IDocument, every other class for
    // IInvoice.
    EXPECT_EQ(answers(*iid == IID_IInvoice ? IID_IDocument : IID_IInvoice), nullptr);

    ATL::CComQIPtr<ISupportErrorInfo> errors(dispatch);
    ASSERT_TRUE(errors);
    // Error info is declared for the kind's own interface only, even though the next test shows
    // common members reporting IDocumentBase as their GUID.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(*iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDocumentBase), S_FALSE);
  }
}

TEST_F(DocumentObjects, CommonMembersReportAsTheDocumentBaseWhateverTheClass) {
  const LateBoundObject invoice = Object("Invoice", [](auto& record) {
    auto* date = record.add_metadata();
    date->set_key("DocumentDate");
    // Month 13 makes the date impossible to convert, so the common getter fails with
    // kSystemTimeToDate.
    date->set_value("01.13.2024");
  });
  const CallResult date = invoice.Get(u"DocumentDate");
  EXPECT_EQ(date.error(), kSystemTimeToDate) << date;
  // The source names DocumentBase rather than Invoice, since DocumentDate is a common member.
  EXPECT_EQ(date.source, u"DocumentBase.DocumentDate");

  // Through the kind's own vtable, the error information names IDocumentBase.
  ATL::CComQIPtr<IInvoice> typed(invoice.get());
  ASSERT_TRUE(typed);
  DATE value = 7.0;
  EXPECT_EQ(typed->get_DocumentDate(&value), kSystemTimeToDate);
  // A failing getter leaves the out value as it was.
  EXPECT_EQ(value, 7.0);
  ATL::CComPtr<IErrorInfo> info;
  // The failed call through IInvoice set the thread's error info, which GetErrorInfo now takes.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  GUID guid{};
  info->GetGUID(&guid);
  EXPECT_EQ(guid, IID_IDocumentBase);
}

TEST_F(DocumentObjects, PropertiesReadTheCoreDocument) {
  using Proto = Zendra::Api::Proto::Documents::Document;
  // One property read and the VARIANT it must give; the type of `expected` decides how the loop
  // compares.
  struct Read {
    const char16_t* property;
    CallResult expected;  // hr and value only
  };
  const auto text = [](const char16_t* value) {
    CallResult r;
    r.value = value;
    return r;
  };
  const auto number = [](double value) {
    CallResult r;
    r.value = value;
    return r;
  };
  // A default CallResult is VT_EMPTY, what an object property gives when it has no object.
  const auto empty = [] { return CallResult(); };
  constexpr double kNoon2024 = 45292.5;  // 2024-01-01 12:00
  struct Case {
    const char* name;
    RecordTweak record;
    AdapterTweak fields;
    std::vector<Read> reads;
  };
  // Workflow ids are mapped, not copied: 19 reads as 3, 18 as 16 and 3 stays 3. LockMode reads as
  // locked, kTrue, for every shown value except 1. For the timestamp, the added 432000000000 ticks
  // at 10^7 a second are the 43200 TimestampSeconds expects, and the base ticks fall on a whole
  // day, so Timestamp reads as kNoon2024.
  const Case cases[] = {
      {"workflow 19", [](Proto& r) { r.set_workflowid(19); }, {}, {{u"WorkflowId", number(3)}}},
      {"workflow 18", [](Proto& r) { r.set_workflowid(18); }, {}, {{u"WorkflowId", number(16)}}},
      {"workflow 3", [](Proto& r) { r.set_workflowid(3); }, {}, {{u"WorkflowId", number(3)}}},
      {"noon",
       [](Proto& r) { r.set_timestampticks(638396640000000000 + 432000000000); },
       {},
       {{u"TimestampSeconds", number(43200)}, {u"Timestamp", number(kNoon2024)}}},
      {"no time", {}, {}, {{u"TimestampSeconds", number(0)}, {u"Timestamp", number(kNoDate)}}},
      {"day first",
       [](Proto& r) {
         // Day-first text: 29.02.2024 parses as a leap day to DATE 45351, and with no
         // DocumentNumber metadata the number reads as an empty string.
         auto* item = r.add_metadata();
         item->set_key("DocumentDate");
         item->set_value("29.02.2024");
       },
       {},
       {{u"DocumentDate", number(45351)}, {u"DocumentNumber", text(u"")}}},
      {"year first",
       [](Proto& r) {
         // Year-first text gives the same 45351, and the number keeps its non-ASCII sign through
         // the UTF-8 to UTF-16 conversion.
         auto* date = r.add_metadata();
         date->set_key("DocumentDate");
         date->set_value("2024-02-29");
         auto* number = r.add_metadata();
         number->set_key("DocumentNumber");
         number->set_value("№ 7");
       },
       {},
       {{u"DocumentDate", number(45351)}, {u"DocumentNumber", text(u"№ 7")}}},
      {"no date", {}, {}, {{u"DocumentDate", number(kNoDate)}}},
      {"lock 0", {}, [](DocumentAdapter& a) { a.LockMode = 0; }, {{u"IsLockedPackage", number(kTrue)}}},
      {"lock 1", {}, [](DocumentAdapter& a) { a.LockMode = 1; }, {{u"IsLockedPackage", number(0)}}},
      {"lock 2", {}, [](DocumentAdapter& a) { a.LockMode = 2; }, {{u"IsLockedPackage", number(kTrue)}}},
      {"lock 3", {}, [](DocumentAdapter& a) { a.LockMode = 3; }, {{u"IsLockedPackage", number(kTrue)}}},
      {"lock 7", {}, [](DocumentAdapter& a) { a.LockMode = 7; }, {{u"IsLockedPackage", number(kTrue)}}},
      {"named statuses",
       {},
       [](DocumentAdapter& a) {
         // Each code is turned into its name by a table, for example Direction 2 reads "Outbound"
         // and Type 19 reads "XmlTorg12".
         a.SenderSignatureStatus = 3;
         a.RecipientResponseStatus = 6;
         a.ProxySignatureStatus = 1;
         a.RoamingNotificationStatus = 2;
         a.RevocationStatus = 5;
         a.Direction = 2;
         a.Type = 19;
       },
       {{u"SenderSignatureStatus", text(u"SenderSignatureCheckedAndValid")},
        {u"RecipientResponseStatus", text(u"WithRecipientPartiallySignature")},
        {u"ProxySignatureStatus", text(u"ProxySignatureStatusNone")},
        {u"RoamingNotificationStatus", text(u"RoamingNotificationStatusSuccess")},
        {u"RevocationStatus", text(u"RevocationRejected")},
        {u"Direction", text(u"Outbound")},
        {u"Type", text(u"XmlTorg12")}}},
      {"statuses outside their tables",
       {},
       [](DocumentAdapter& a) {
         // Codes past a table's end, and a negative one, read as empty strings rather than
         // failing. In the cases after, direction 3 reads "Internal" with no Counteragent or
         // ProxyBox object, and a head or unknown DepartmentId gives no Department object.
         a.SenderSignatureStatus = 7;
         a.RecipientResponseStatus = 7;
         a.ProxySignatureStatus = -1;
         a.RoamingNotificationStatus = 4;
         a.RevocationStatus = 6;
         a.Direction = 4;
         a.Type = 2;
       },
       {{u"SenderSignatureStatus", text(u"")},
        {u"RecipientResponseStatus", text(u"")},
        {u"ProxySignatureStatus", text(u"")},
        {u"RoamingNotificationStatus", text(u"")},
        {u"RevocationStatus", text(u"")},
        {u"Direction", text(u"")},
        {u"Type", text(u"")}}},
      {"internal, naming a counteragent",
       [](Proto& r) { r.set_documentdirection(static_cast<Zendra::Api::Proto::Documents::DocumentDirection>(3)); },
       {},
       {{u"Counteragent", empty()}, {u"ProxyBox", empty()}, {u"Direction", text(u"Internal")}}},
      {"head department",
       {},
       [](DocumentAdapter& a) { a.DepartmentId = std::string(core::zendra::box::kHeadDepartmentId); },
       {{u"Department", empty()}}},
      {"no department",
       {},
       [](DocumentAdapter& a) { a.DepartmentId = "missing"; },
       {{u"Department", empty()}, {u"Department2", empty()}}},
      {"texts and ids",
       [](Proto& r) {
         // Texts come through converted to UTF-16 and flags read as kTrue or 0; PackageId is empty
         // with no packet id, while DocumentFunction, Version and OrganizationGuid come from
         // values the fixtures set.
         r.set_filename("Счёт.xml");
         r.set_title("Счёт № 7");
         r.set_routeid("route");
         r.set_customdocumentid("custom");
         r.set_editingsettingid("editing");
         r.set_roamingnotificationstatusdescription("описание");
         r.set_attachmentversion("av");
         r.set_isdeleted(true);
         r.set_istest(false);
         r.set_isread(true);
         r.set_isencryptedcontent(true);
       },
       {},
       {{u"FileName", text(u"Счёт.xml")},
        {u"Title", text(u"Счёт № 7")},
        {u"RouteId", text(u"route")},
        {u"CustomDocumentId", text(u"custom")},
        {u"EditingSettingId", text(u"editing")},
        {u"RoamingNotificationStatusDescription", text(u"описание")},
        {u"AttachmentVersion", text(u"av")},
        {u"isDeleted", number(kTrue)},
        {u"IsTest", number(0)},
        {u"IsRead", number(kTrue)},
        {u"IsEncryptedContent", number(kTrue)},
        {u"PackageId", text(u"")},
        {u"DocumentFunction", text(u"СЧФДОП")},
        {u"Version", text(u"utd970")},
        {u"OrganizationGuid", text(u"cccccccc-cccc-cccc-cccc-cccccccccccc")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case wraps an Invoice, so only the record and fields differ between cases.
    const LateBoundObject object = Object("Invoice", c.record, c.fields);
    for (const Read& read : c.reads) {
      const CallResult got = object.Get(read.property);
      ASSERT_TRUE(got.ok()) << Utf8(read.property) << ": " << got;
      // Texts must match in type and content, empty must stay VT_EMPTY, and any other expected
      // type is compared by its Double() value.
      switch (read.expected.vt()) {
        case VT_BSTR:
          EXPECT_EQ(got.vt(), VT_BSTR) << Utf8(read.property);
          EXPECT_EQ(got.Text(), read.expected.Text()) << Utf8(read.property);
          break;
        case VT_EMPTY:
          EXPECT_EQ(got.vt(), VT_EMPTY) << Utf8(read.property);
          break;
        default:
          EXPECT_DOUBLE_EQ(got.Double(), read.expected.Double()) << Utf8(read.property);
      }
    }
  }
}

TEST_F(DocumentObjects, PartiesAndDepartmentsAreObjects) {
  // The sender's department is the head and the recipient's a plain one; `true` adds the proxy
  // box.
  const auto document = MakeDocument(
      "Invoice", [](auto& record) { record.set_packetid("77777777-0000-0000-0000-000000000000"); },
      [](DocumentAdapter& a) {
        a.DepartmentId = std::string(core::zendra::box::kHeadDepartmentId);
        a.ToDepartmentId = kDepartment;
      },
      true);
  const LateBoundObject object = Wrap(document);

  // A document id is the message id and the entity id joined with no separator.
  EXPECT_EQ(object.Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(1)));
  EXPECT_EQ(object.Get(u"PackageId").Text(), u"77777777-0000-0000-0000-000000000000");
  // Only the first 33 characters, 32 'c' and '@', are checked.
  EXPECT_EQ(object.Get(u"OrganizationId").Text().substr(0, 33), u"cccccccccccccccccccccccccccccccc@");
  // The counteragent is the fixture record's other box, reached as an object of its own.
  EXPECT_EQ(object.Get(u"Counteragent").Object().Get(u"Guid").Text(), U16(document_fixtures::kOtherBox));
  EXPECT_EQ(object.Get(u"ProxyBox").Object().Get(u"Guid").Text(), U16(document_fixtures::kProxyBox));
  // The head department is an object only where the name ends in 2.
  EXPECT_EQ(object.Get(u"Department").vt(), VT_EMPTY);
  EXPECT_EQ(object.Get(u"Department2").Object().Get(u"Id").Text(),
            U16(std::string(core::zendra::box::kHeadDepartmentId)));
  // A plain department is an object under both names.
  EXPECT_EQ(object.Get(u"ToDepartment").Object().Get(u"Id").Text(), U16(kDepartment));
  EXPECT_EQ(object.Get(u"ToDepartment2").Object().Get(u"Id").Text(), U16(kDepartment));
  EXPECT_EQ(object.Get(u"FromDepartment2").vt(), VT_EMPTY);
  EXPECT_EQ(object.Get(u"Organization").Object().Get(u"Guid").Text(), U16(document_fixtures::kOwnBox));
}

TEST_F(DocumentObjects, ChildrenThatDoNotChangeAreTheSameObject) {
  const LateBoundObject object = Object(
      "Invoice",
      [](auto& record) {
        auto* number = record.add_metadata();
        number->set_key("DocumentNumber");
        number->set_value("A-1");
        auto* initial = record.add_initialdocumentids();
        initial->set_messageid(MessageId(2));
        initial->set_entityid(EntityId(2));
      },
      [](DocumentAdapter& a) {
        a.DepartmentId = kDepartment;
        // A docflow status whose primary status has the text "Подписан", read back below.
        a.DocflowStatus = std::make_shared<core::zendra::document::DocumentGeneralStatus>(
            std::make_shared<core::zendra::status_model::DocflowStatusModel>(2, "Подписан"));
      });
  // Reads the property twice and tells whether both reads gave the same COM object; a first read
  // that is not an object fails the EXPECT and returns false.
  const auto same = [&](const char16_t* property) {
    const CallResult first = object.Get(property);
    const CallResult second = object.Get(property);
    EXPECT_TRUE(first.ok() && second.ok()) << Utf8(property) << first << second;
    EXPECT_TRUE(first.Object()) << Utf8(property);
    return first.Object() && Identity(first.Object().get()) == Identity(second.Object().get());
  };
  // These children are made once and kept, so each read returns the same object.
  for (const char16_t* cached :
       {u"DocflowStatus", u"Metadata", u"LastExternalStatuses", u"RecipientReceiptMetadata", u"SenderReceiptMetadata",
        u"ConfirmationMetadata", u"AmendmentRequestMetadata", u"Counteragent"})
    EXPECT_TRUE(same(cached)) << Utf8(cached);
  // These are built anew on every read.
  for (const char16_t* made : {u"Organization", u"InitialDocumentIds", u"Department2"})
    EXPECT_FALSE(same(made)) << Utf8(made);

  const LateBoundObject ids = object.Get(u"InitialDocumentIds").Object();
  // One initial document id was added, and GetItem gives it as message id then entity id.
  ASSERT_EQ(ids.Get(u"Count").Long(), 1);
  EXPECT_EQ(ids.Call(u"GetItem", {0}).Text(), U16(MessageId(2) + EntityId(2)));
  // The status text reaches the script through DocflowStatus, then PrimaryStatus, then Text.
  EXPECT_EQ(object.Get(u"DocflowStatus").Object().Get(u"PrimaryStatus").Object().Get(u"Text").Text(), u"Подписан");

  // The metadata items of a received document refuse changes.
  const LateBoundObject items = object.Get(u"Metadata").Object();
  LateBoundObject number;
  // Finds the DocumentNumber item by its key rather than by a position in the list.
  for (int i = 0; i < items.Get(u"Count").Long(); ++i) {
    const LateBoundObject item = items.Call(u"GetItem", {i}).Object();
    if (item.Get(u"Key").Text() == u"DocumentNumber") number = item;
  }
  ASSERT_TRUE(number);
  // The put fails with kReadOnly, and neither the item nor the document's DocumentNumber changes.
  EXPECT_EQ(number.Put(u"Value", u"B-2").error(), kReadOnly);
  EXPECT_EQ(number.Get(u"Value").Text(), u"A-1");
  EXPECT_EQ(object.Get(u"DocumentNumber").Text(), u"A-1");

  // A null out pointer gets E_POINTER and nothing else.
  ATL::CComQIPtr<IDocumentBase> typed(object.get());
  EXPECT_EQ(typed->get_Metadata(nullptr), E_POINTER);
  EXPECT_EQ(typed->get_DocflowStatus(nullptr), E_POINTER);
}

TEST_F(DocumentObjects, TheHolderLookupAcceptsDocumentObjectsOnly) {
  const auto document = MakeDocument("UniversalTransferDocument");
  const LateBoundObject object = Wrap(document);
  // DocumentHolderOf gives back the very shared Document the object was made from.
  EXPECT_EQ(DocumentHolderOf(object.get()).GetDocument(), document);

  Foreign foreign;
  const LateBoundObject reflector = Describe(object.get());
  // A foreign dispatch object, another component's object and null all throw std::bad_cast rather
  // than give a holder.
  for (IUnknown* refused :
       {static_cast<IUnknown*>(&foreign), static_cast<IUnknown*>(reflector.get()), static_cast<IUnknown*>(nullptr)})
    EXPECT_THROW(DocumentHolderOf(refused), std::bad_cast);
}

// A box over the loopback service with one signed and one unsigned document.
class DocumentById : public DocumentObjects {
 protected:
  DocumentById() {
    Zendra::Api::Proto::OrganizationUsersList users;
    users.set_extratext2("");
    // Scripts the organization users list, so a request for it from the box gets a reply.
    service.Script("GET", "/GetOrganizationUsers", test_support::Reply::With(200, users.SerializeAsString()));
    // Issues a certificate for the signer and signs the bytes "doc" with it.
    signer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Иванов Пётр"}}));
    const ztest::Der signature = ztest::SignedByAll(ztest::Der{'d', 'o', 'c'}, {&signer});
    // Message 1 holds document 1 and a signature entity whose content is that signature.
    auto signed_ = Letter(MessageId(1), {1});
    auto& entity = *signed_.add_entities() = fixtures::Signature("s1", EntityId(1), fixtures::Minute(2));
    entity.mutable_content()->set_size(static_cast<std::int32_t>(signature.size()));
    entity.mutable_content()->set_data(std::string(signature.begin(), signature.end()));
    Serve(signed_);
    entity.set_signerboxid(fixtures::kSenderBox);
    // Message 2 holds an unsigned document 2, and message 3 holds no document at all.
    Serve(Letter(MessageId(2), {2}));
    Serve(Letter(MessageId(3), {}));
    // The box shares `context`, and through it reaches the scripted service.
    ATL::CComPtr<IBox> made = CBox::Wrap(context);
    box = LateBoundObject(made.p);
  }

  LateBoundObject Open(int n) {
    // GetDocumentById takes the 72-character concatenation of message id and entity id.
    const CallResult found = box.Call(u"GetDocumentById", {U16(MessageId(n) + EntityId(n))});
    EXPECT_TRUE(found.ok()) << found;
    return found.Object();
  }

  ztest::TestCa ca;
  ztest::IssuedCertificate signer;
  LateBoundObject box;
};

TEST_F(DocumentById, TheBoxOpensADocumentAsTheObjectOfItsClass) {
  const LateBoundObject document = Open(1);
  ASSERT_TRUE(document);
  EXPECT_EQ(InterfaceName(document), u"IUtd");
  EXPECT_EQ(document.Get(u"DocumentId").Text(), U16(MessageId(1) + EntityId(1)));
  // with_external_id asks the key-value storage for the host's id.
  store[MessageId(1) + EntityId(1)] = "host-7";
  EXPECT_EQ(
      box.Call(u"GetDocumentById", {U16(MessageId(1) + EntityId(1)), true}).Object().Get(u"OneSDocumentId").Text(),
      u"host-7");
  EXPECT_EQ(Open(1).Get(u"OneSDocumentId").Text(), u"");

  // An id the message holds no document for names the id.
  const std::u16string missing = U16(MessageId(3) + EntityId(9));
  // Message 3 exists but has no entity 9, so the error is kUnsupportedParameter, not the length
  // error.
  const CallResult none = box.Call(u"GetDocumentById", {missing});
  EXPECT_EQ(none.error(), kUnsupportedParameter) << none;
  EXPECT_EQ(none.source, u"Box.GetDocumentById");
  EXPECT_NE(none.description.find(missing), std::u16string::npos) << none;
  // A malformed id fails earlier, with kComError, before any document lookup.
  EXPECT_EQ(box.Call(u"GetDocumentById", {u"short"}).error(), kComError);
}

TEST_F(DocumentById, AnIdOfAnyOtherLengthThan72IsRefusedWithItsLengthAndTheIdAsDetails) {
  const std::u16string whole = U16(MessageId(1) + EntityId(1));
  // Counts the requests made so far, to show that no case below reaches the service.
  const std::size_t before = service.requests().size();
  // Each description is the case's own sentence, this fixed explanation and a newline, then the id
  // as given; for "short" that is "The document id has 5 characters, not 72" + joins + "short".
  const std::u16string joins = u": it is the message id (36 characters) followed by the entity id (36 characters)\n";
  const struct {
    std::u16string id;
    std::u16string what;
  } cases[] = {
      {u"short", u"The document id has 5 characters, not 72"},
      {u"", u"The document id has 0 characters, not 72"},
      {whole.substr(0, 36), u"The document id has 36 characters, not 72"},
      {whole.substr(0, 71), u"The document id has 71 characters, not 72"},
      {whole + u"0", u"The document id has 73 characters, not 72"},
      // 72 as the script counts them, more in UTF-8.
      {whole.substr(0, 71) + u"ё", u"The document id has characters that no GUID has"},
  };
  // The last case has 72 UTF-16 units, but ё takes two bytes in UTF-8, so it is refused with the
  // non-GUID sentence rather than a count.
  for (const auto& c : cases) {
    const CallResult refused = box.Call(u"GetDocumentById", {c.id});
    EXPECT_EQ(refused.error(), kComError) << refused;
    EXPECT_EQ(refused.source, u"Box.GetDocumentById");
    EXPECT_EQ(refused.description, c.what + joins + c.id) << refused;
  }
  // Nothing was asked of the service.
  EXPECT_EQ(service.requests().size(), before);
}

TEST_F(DocumentById, EachDocumentOfAPackageIsFoundByItsOwnId) {
  // A package of three documents, then with an attachment before them that
  // has no document record and belongs to none of them.
  auto package = Letter(MessageId(4), {1, 2, 3});
  // An attachment entity with its own id and file name but no document record; serving it with the
  // package must not change which entity each id finds.
  auto note = fixtures::Attachment("0000000c-cccc-cccc-cccc-cccccccccccc", "", 0, fixtures::Minute(0));
  note.set_filename("note.pdf");
  // The same package is served twice, first without the attachment and then with it, and every
  // lookup must give the same answers.
  for (const bool withNote : {false, true}) {
    if (withNote) *package.add_entities() = note;
    Serve(package);
    // Each of entities 1 to 3 must come back with its own DocumentId, not that of the message's
    // first document.
    for (int n = 1; n <= 3; ++n) {
      const std::u16string id = U16(MessageId(4) + EntityId(n));
      const CallResult found = box.Call(u"GetDocumentById", {id});
      ASSERT_TRUE(found.ok()) << n << (withNote ? " with the note: " : ": ") << found;
      EXPECT_EQ(found.Object().Get(u"DocumentId").Text(), id) << withNote;
    }
    // Entity 9 is absent in both rounds, and the error names it.
    const std::u16string missing = U16(MessageId(4) + EntityId(9));
    const CallResult none = box.Call(u"GetDocumentById", {missing});
    EXPECT_EQ(none.error(), kUnsupportedParameter) << none;
    EXPECT_NE(none.description.find(missing), std::u16string::npos) << none;
  }
}

TEST_F(DocumentById, SignaturesAreKeptOnceFound) {
  const LateBoundObject document = Open(1);
  // The sender's signature comes from the signature entity served with message 1.
  const CallResult sender = document.Call(u"GetSenderSignature");
  ASSERT_TRUE(sender.ok()) << sender;
  ASSERT_EQ(sender.vt(), VT_DISPATCH);
  std::u16string thumbprint = sender.Object().Get(u"Certificate").Object().Get(u"Thumbprint").Text();
  // Lowercases only A to F, enough for a hexadecimal thumbprint, before comparing it with the
  // issued certificate's.
  std::transform(thumbprint.begin(), thumbprint.end(), thumbprint.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'F' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  EXPECT_EQ(thumbprint, U16(signer.thumbprint));
  // A second call returns the same object, so the signature is kept after the first lookup.
  EXPECT_EQ(Identity(document.Call(u"GetSenderSignature").Object().get()), Identity(sender.Object().get()));

  // No recipient's signature, and none at all on the unsigned document.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(document.Call(u"GetRecipientSignature").vt(), VT_EMPTY);
    EXPECT_EQ(Open(2).Call(u"GetSenderSignature").vt(), VT_EMPTY);
  }
}

}  // namespace

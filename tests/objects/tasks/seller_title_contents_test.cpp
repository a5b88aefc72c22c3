// The seller titles of universal transfer and correction documents as a host
// script fills them in a package send task: what the host puts through the
// content object and its parts is what the service is asked to generate the
// title from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_task_fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

using namespace package_task_test;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace invoicing = Zendra::Api::Proto::Invoicing;

// A generation request is picked out by the start of its target up to the version parameter. The
// correction prefix has correction=true before documentVersion, so neither prefix can match the
// other's requests.
constexpr char kUtdGeneration[] = "/GenerateUniversalTransferDocumentXmlForSeller?documentVersion=";
constexpr char kUcdGeneration[] = "/GenerateUniversalTransferDocumentXmlForSeller?correction=true&documentVersion=";

// 2024-03-01 and 2024-03-05 as DATEs.
constexpr double kMarch1 = 45352.0;
// The title carries dates as dd.mm.yyyy text: kMarch1 is expected back as "01.03.2024" and kMarch5
// as "05.03.2024".
constexpr double kMarch5 = 45356.0;

// Each test fills the content object of one document through late-bound puts, sends the task, and
// decodes the single generation request the send made.
class SellerTitleContentsTest : public PackageTaskTest {
 protected:
  // The loopback handler answers every seller-title generation post with the same "<generated/>"
  // body. SendAndDecode later expects that body as the posted attachment's signed content, which
  // shows the generated XML is what gets sent.
  SellerTitleContentsTest() : PackageTaskTest({"UniversalTransferDocument", "UniversalCorrectionDocument"}) {
    service.Handle("POST", "/GenerateUniversalTransferDocumentXmlForSeller",
                   [](const test_support::Received&, std::size_t) { return Reply::With(200, "<generated/>"); });
  }

  // The content object of a new document of `type` added to a new task.
  LateBoundObject NewContent(const char16_t* type) {
    // Each call replaces `task`, so SendAndDecode sends the task made by the latest NewContent
    // call.
    task = NewTask(u"CreatePackageSendTask");
    // The counteragent is set before any document is added.
    EXPECT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
    const CallResult added = task.Call(u"AddDocument", {type});
    EXPECT_TRUE(added.ok()) << added;
    const CallResult content = added.Object().Get(u"Content");
    // The type is checked before Object() so a failure prints the variant that came back instead
    // of a content object.
    EXPECT_EQ(content.vt(), VT_DISPATCH) << content;
    return content.Object();
  }

  // Sends the task and decodes the one generation request under `prefix`.
  template <class Message>
  Message SendAndDecode(const char* prefix) {
    // Generation happens during the send, so the service's request log is only filtered
    // afterwards.
    const CallResult sent = task.Call(u"Send");
    EXPECT_TRUE(sent.ok()) << sent;
    std::vector<std::string> bodies;
    for (const auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) bodies.push_back(request.body);
    Message message;
    // Exactly one generation request is expected. With none, the message stays default, so each
    // later field expectation fails on its own instead of the test crashing.
    EXPECT_EQ(bodies.size(), 1u);
    if (!bodies.empty()) {
      // ParsePartialFromString accepts a body that leaves required fields unset.
      EXPECT_TRUE(message.ParsePartialFromString(bodies.back()));
    }
    // The first attachment of the posted package must carry the service's generated XML as its
    // content.
    EXPECT_EQ(Posted().documentattachments(0).signedcontent().content(), "<generated/>");
    return message;
  }

  // Reports the member name next to a failed put, since many puts share one helper.
  static void Put(const LateBoundObject& view, const char16_t* member, const ztest::Arg& value) {
    const CallResult put = view.Put(member, value);
    EXPECT_TRUE(put.ok()) << views_test::Utf8(member) << ": " << put;
  }

  // A signer given by its details alone: with a box or a thumbprint the
  // service would fill them itself.
  static void SignWithDetails(const LateBoundObject& content) {
    // The signer gets no box and no thumbprint, so its surname, first name and INN are the only
    // signer data in the title.
    const LateBoundObject signer = content.Call(u"AddSigner").Object();
    const LateBoundObject details = signer.Get(u"SignerDetails").Object();
    Put(details, u"Surname", u"Петров");
    Put(details, u"FirstName", u"Пётр");
    Put(details, u"Inn", u"770100000000");
  }

  LateBoundObject task;
};

// A plain double would go to the host as a number. Retagging the same value as VT_DATE makes the
// put pass a date.
ATL::CComVariant AsDate(double date) {
  ATL::CComVariant value(date);
  value.vt = VT_DATE;
  return value;
}

TEST_F(SellerTitleContentsTest, ATransferDocumentFilledPartByPartIsWhatTheServiceGenerates) {
  const LateBoundObject content = NewContent(u"UniversalTransferDocument");
  // The content object reports the type it was created for.
  EXPECT_EQ(content.Get(u"Type").Text(), u"UniversalTransferDocument");
  Put(content, u"Function", u"InvoiceAndBasic");
  Put(content, u"Number", u"У-7");
  // Date puts take the VT_DATE variant; the title expects "01.03.2024" back for kMarch1.
  Put(content, u"Date", ztest::Arg(AsDate(kMarch1)));
  Put(content, u"Currency", u"643");
  Put(content, u"Creator", u"Бухгалтерия");
  Put(content, u"GovernmentContractInfo", u"ИГК-1");

  // Seller, Address, Shipper and OrganizationInfo are nested objects fetched by get; puts on them
  // land in the content's own parts.
  const LateBoundObject seller = content.Get(u"Seller").Object();
  Put(seller, u"Name", u"Продавец");
  Put(seller, u"Type", u"IndividualEntity");
  const LateBoundObject address = seller.Get(u"Address").Object();
  Put(address, u"regionCode", u"77");
  Put(address, u"city", u"Москва");
  Put(content.Get(u"Shipper").Object().Get(u"OrganizationInfo").Object(), u"Name", u"Грузоотправитель");
  const LateBoundObject row = content.Get(u"InvoiceTable").Object().Call(u"AddItem").Object();
  Put(row, u"Product", u"Болт М8");
  // Integer puts go out as text: 3 becomes "3" and 150 becomes "150".
  Put(row, u"Quantity", 3);
  Put(row, u"Subtotal", 150);

  // TransferInfo holds both scalar fields and collections grown by AddWaybill and AddTransferBase.
  const LateBoundObject transfer = content.Get(u"TransferInfo").Object();
  Put(transfer, u"OperationInfo", u"Товары переданы");
  Put(transfer, u"TransferDate", ztest::Arg(AsDate(kMarch5)));
  const LateBoundObject waybill = transfer.Call(u"AddWaybill").Object();
  Put(waybill, u"DocumentNumber", u"ТН-1");
  Put(waybill, u"DocumentDate", ztest::Arg(AsDate(kMarch1)));
  const LateBoundObject base = transfer.Call(u"AddTransferBase").Object();
  Put(base, u"DocumentName", u"Договор");
  Put(base, u"DocumentNumber", u"17");
  // The employee part is fetched under a lower-case member name.
  Put(transfer.Get(u"employee").Object(), u"EmployeePosition", u"Кладовщик");

  SignWithDetails(content);
  const LateBoundObject payment = content.Call(u"AddPaymentDocument").Object();
  Put(payment, u"Number", u"П-1");
  Put(payment, u"Date", ztest::Arg(AsDate(kMarch1)));

  // The misspelt name is the same field: the later put wins.
  Put(content, u"GovermentContractInfo", u"ИГК-2");

  const auto title =
      SendAndDecode<invoicing::UniversalTransferDocumentSellerTitleInfo>(kUtdGeneration);
  EXPECT_EQ(title.function(), invoicing::InvoiceAndBasic);
  EXPECT_EQ(title.number(), "У-7");
  EXPECT_EQ(title.date(), "01.03.2024");
  EXPECT_EQ(title.currency(), "643");
  EXPECT_EQ(title.creator(), "Бухгалтерия");
  // The value put last, "ИГК-2", wins over the earlier "ИГК-1".
  EXPECT_EQ(title.governmentcontractinfo(), "ИГК-2");
  EXPECT_EQ(title.seller().name(), "Продавец");
  EXPECT_EQ(title.seller().type(), invoicing::Organizations::IndividualEntity);
  EXPECT_EQ(title.seller().address().russianaddress().regioncode(), "77");
  EXPECT_EQ(title.seller().address().russianaddress().city(), "Москва");
  EXPECT_EQ(title.shipper().organizationinfo().name(), "Грузоотправитель");
  // ASSERT stops the test before items(0) would be read from an empty list.
  ASSERT_EQ(title.invoicetable().items_size(), 1);
  EXPECT_EQ(title.invoicetable().items(0).product(), "Болт М8");
  EXPECT_EQ(title.invoicetable().items(0).quantity(), "3");
  EXPECT_EQ(title.invoicetable().items(0).subtotal(), "150");

  const auto& sentTransfer = title.transferinfo();
  EXPECT_EQ(sentTransfer.operationinfo(), "Товары переданы");
  EXPECT_EQ(sentTransfer.transferdate(), "05.03.2024");
  ASSERT_EQ(sentTransfer.waybills_size(), 1);
  EXPECT_EQ(sentTransfer.waybills(0).documentnumber(), "ТН-1");
  EXPECT_EQ(sentTransfer.waybills(0).documentdate(), "01.03.2024");
  ASSERT_EQ(sentTransfer.transferbases_size(), 1);
  EXPECT_EQ(sentTransfer.transferbases(0).documentname(), "Договор");
  EXPECT_EQ(sentTransfer.transferbases(0).documentnumber(), "17");
  EXPECT_EQ(sentTransfer.employee().employeeposition(), "Кладовщик");

  ASSERT_EQ(title.signers_size(), 1);
  // The signer was given by details alone, so no box id goes out.
  EXPECT_FALSE(title.signers(0).has_boxid());
  EXPECT_EQ(title.signers(0).signerdetails().surname(), "Петров");
  EXPECT_EQ(title.signers(0).signerdetails().inn(), "770100000000");
  ASSERT_EQ(title.paymentdocuments_size(), 1);
  EXPECT_EQ(title.paymentdocuments(0).number(), "П-1");
  EXPECT_EQ(title.paymentdocuments(0).date(), "01.03.2024");
}

TEST_F(SellerTitleContentsTest, ACorrectionDocumentGoesOutWithItsInvoicesEventContentAndFollowingTotals) {
  // The correction document fills buyer, invoices, event content and a correction table instead of
  // the transfer info.
  const LateBoundObject content = NewContent(u"UniversalCorrectionDocument");
  EXPECT_EQ(content.Get(u"Type").Text(), u"UniversalCorrectionDocument");
  Put(content, u"Function", u"Basic");
  Put(content, u"Number", u"К-1");
  Put(content, u"Date", ztest::Arg(AsDate(kMarch5)));
  Put(content, u"GovernmentContractInfo", u"ИГК-9");
  Put(content.Get(u"Buyer").Object(), u"Name", u"Покупатель");

  const LateBoundObject invoice = content.Call(u"AddInvoice").Object();
  Put(invoice, u"InvoiceNumber", u"У-7");
  Put(invoice, u"InvoiceDate", ztest::Arg(AsDate(kMarch1)));
  // Revisions hang off the invoice they revise, so they come back nested under invoices(0).
  const LateBoundObject revision = invoice.Call(u"AddInvoiceRevision").Object();
  Put(revision, u"RevisionNumber", u"1");
  Put(revision, u"RevisionDate", ztest::Arg(AsDate(kMarch5)));

  const LateBoundObject event = content.Get(u"EventContent").Object();
  Put(event, u"OperationContent", u"Изменение стоимости");
  const LateBoundObject correctionBase = event.Call(u"AddCorrectionBase").Object();
  Put(correctionBase, u"BaseDocumentName", u"Соглашение");
  Put(correctionBase, u"BaseDocumentNumber", u"3");

  const LateBoundObject table = content.Get(u"InvoiceCorrectionTable").Object();
  const LateBoundObject row = table.Call(u"AddItem").Object();
  Put(row, u"Product", u"Болт М8");
  // OriginalValues and CorrectedValues are separate parts of a row, each with its own Total.
  Put(row.Get(u"OriginalValues").Object(), u"Total", 100);
  Put(row.Get(u"CorrectedValues").Object(), u"Total", 150);
  // TotalsInc is derived at once, without a send: corrected 150 minus original 100 gives 50.
  EXPECT_EQ(table.Get(u"TotalsInc").Object().Get(u"Total").Double(), 50.0);
  SignWithDetails(content);

  const auto title = SendAndDecode<invoicing::UniversalCorrectionDocumentSellerTitleInfo>(kUcdGeneration);
  EXPECT_EQ(title.function(), invoicing::Basic);
  EXPECT_EQ(title.number(), "К-1");
  EXPECT_EQ(title.date(), "05.03.2024");
  EXPECT_EQ(title.governmentcontractinfo(), "ИГК-9");
  EXPECT_EQ(title.buyer().name(), "Покупатель");
  ASSERT_EQ(title.invoices_size(), 1);
  EXPECT_EQ(title.invoices(0).invoicenumber(), "У-7");
  EXPECT_EQ(title.invoices(0).invoicedate(), "01.03.2024");
  ASSERT_EQ(title.invoices(0).invoicerevisions_size(), 1);
  EXPECT_EQ(title.invoices(0).invoicerevisions(0).revisionnumber(), "1");
  EXPECT_EQ(title.invoices(0).invoicerevisions(0).revisiondate(), "05.03.2024");
  EXPECT_EQ(title.eventcontent().operationcontent(), "Изменение стоимости");
  ASSERT_EQ(title.eventcontent().correctionbases_size(), 1);
  EXPECT_EQ(title.eventcontent().correctionbases(0).basedocumentname(), "Соглашение");
  EXPECT_EQ(title.eventcontent().correctionbases(0).basedocumentnumber(), "3");
  ASSERT_EQ(title.invoicecorrectiontable().items_size(), 1);
  EXPECT_EQ(title.invoicecorrectiontable().items(0).product(), "Болт М8");
  // The row's increase goes out with two decimals as "50.00", while the table's increase total on
  // the next line goes out as "50".
  EXPECT_EQ(title.invoicecorrectiontable().items(0).amountsinc().total(), "50.00");
  EXPECT_EQ(title.invoicecorrectiontable().totalsinc().total(), "50");
  ASSERT_EQ(title.signers_size(), 1);
  EXPECT_EQ(title.signers(0).signerdetails().firstname(), "Пётр");
}

// Every kind of document that serves these titles hands the host its
// content object: the typed ones and the format versions alike.
TEST_F(SellerTitleContentsTest, EveryKindOfTransferOrCorrectionDocumentHasItsContentObject) {
  // Each case pairs the type passed to AddDocument with the Type its content object must report.
  // Typed variants and format versions map to one of the two content types.
  const struct {
    const char16_t* type;
    const char16_t* contentType;
  } cases[] = {
      {u"UniversalTransferDocument", u"UniversalTransferDocument"},
      {u"UniversalTransferDocumentRevision", u"UniversalTransferDocument"},
      {u"UtdTorg12", u"UniversalTransferDocument"},
      {u"UtdAcceptanceCertificate", u"UniversalTransferDocument"},
      {u"UtdInvoice", u"UniversalTransferDocument"},
      {u"utd_05_01_04", u"UniversalTransferDocument"},
      {u"utd_05_02_01", u"UniversalTransferDocument"},
      {u"UniversalCorrectionDocument", u"UniversalCorrectionDocument"},
      {u"UniversalCorrectionDocumentRevision", u"UniversalCorrectionDocument"},
      {u"UcdInvoiceCorrection", u"UniversalCorrectionDocument"},
      {u"ucd_05_01_01", u"UniversalCorrectionDocument"},
  };
  // One task takes every case, so documents pile up in it as the loop goes on.
  task = NewTask(u"CreatePackageSendTask");
  for (const auto& c : cases) {
    // The trace names the document type in any failure inside this iteration.
    SCOPED_TRACE(views_test::Utf8(c.type));
    const CallResult added = task.Call(u"AddDocument", {c.type});
    ASSERT_TRUE(added.ok()) << added;
    const CallResult content = added.Object().Get(u"Content");
    ASSERT_EQ(content.vt(), VT_DISPATCH) << content;
    EXPECT_EQ(content.Object().Get(u"Type").Text(), c.contentType);
    // The put on Number shows that the content object accepts writes, not just reads.
    EXPECT_TRUE(content.Object().Put(u"Number", u"1").ok());  // writable
  }
}

}  // namespace

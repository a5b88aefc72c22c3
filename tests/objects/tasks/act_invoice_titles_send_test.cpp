// Acts, invoices, invoice corrections and 552-format acts added to a package
// send task as a host script does: the document hands out its writable
// content object, the script fills it part by part, and the send asks the
// service to generate the title from exactly what the script put.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "package_task_fixture.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

namespace inv = Zendra::Api::Proto::Invoicing;
using namespace package_task_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// A VT_DATE day count that the tests expect to go out as "01.03.2024".
constexpr double kMarch1st2024 = 45352.0;

// CComVariant(double) tags the value VT_R8. Retagging it VT_DATE keeps the same double, and the
// host then reads it as a date.
ATL::CComVariant Date(double date) {
  ATL::CComVariant value(date);
  value.vt = VT_DATE;
  return value;
}

class ActInvoiceTitlesSendTest : public PackageTaskTest {
 protected:
  ActInvoiceTitlesSendTest()
      : PackageTaskTest({"Invoice", "InvoiceRevision", "InvoiceCorrection", "InvoiceCorrectionRevision",
                         "XmlAcceptanceCertificate"}) {
    // Both generation endpoints answer "<generated/>" to any body, so Send can tell that the
    // attachment carries the service's output.
    for (const char* path : {"/GenerateInvoiceXml", "/GenerateAcceptanceCertificateXmlForSeller"})
      service.Handle("POST", path,
                     [](const test_support::Received&, std::size_t) { return Reply::With(200, "<generated/>"); });
  }

  // The body of the last generation request, which went to `target`.
  template <class Message>
  Message Generated(const std::string& target) const {
    // The requests are copied into a local vector and last points into it. The last request whose
    // target starts with "/Generate" is taken, and its full target, query included, must equal
    // target.
    const std::vector<test_support::Received> requests = service.requests();
    const test_support::Received* last = nullptr;
    for (const auto& request : requests)
      if (request.target.rfind("/Generate", 0) == 0) last = &request;
    Message message;
    // When no generation request was made, the test fails and an empty message is returned, so the
    // caller's field checks also report the absence.
    if (last == nullptr) {
      ADD_FAILURE() << "nothing generated";
      return message;
    }
    EXPECT_EQ(last->target, target);
    EXPECT_TRUE(message.ParsePartialFromString(last->body));
    return message;
  }

  // A new task's document of `type`, its content filled by `fill`, sent.
  void Send(const char16_t* type, const char16_t* contentType,
            const std::function<void(const LateBoundObject&)>& fill) {
    // Each call makes a new package send task addressed to kOtherBox, holding exactly one document
    // of type.
    const LateBoundObject task = NewTask(u"CreatePackageSendTask");
    ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
    const CallResult added = task.Call(u"AddDocument", {type});
    ASSERT_TRUE(added.ok()) << added;
    const CallResult content = added.Object().Get(u"Content");
    ASSERT_EQ(content.vt(), VT_DISPATCH) << content;
    const LateBoundObject view = content.Object();
    // The content object has its own type name, so "Invoice" and "InvoiceRevision" both give
    // "InvoiceContent".
    EXPECT_EQ(view.Get(u"Type").Text(), contentType);
    // Reading Content again returns the same object, so whatever fill puts through view is what
    // the task sends.
    EXPECT_EQ(added.Object().Get(u"Content").Object().get(), view.get());
    fill(view);
    const CallResult sent = task.Call(u"Send");
    ASSERT_TRUE(sent.ok()) << sent;
    // The single attachment's signed content is the generation reply, not text written by the
    // script.
    ASSERT_EQ(Posted().documentattachments_size(), 1);
    EXPECT_EQ(Posted().documentattachments(0).signedcontent().content(), "<generated/>");
  }
};

// Fills one of each part: header fields, seller, buyer, an item, a payment document and a
// structured additional info. ExpectInvoice then checks that each part reached the request.
void FillInvoice(const LateBoundObject& invoice) {
  ASSERT_TRUE(invoice.Put(u"Number", u"СФ-17").ok());
  ASSERT_TRUE(invoice.Put(u"Date", ztest::Arg(Date(kMarch1st2024))).ok());
  ASSERT_TRUE(invoice.Put(u"Currency", u"643").ok());
  ASSERT_TRUE(invoice.Get(u"Seller").Object().Put(u"Inn", u"7700000001").ok());
  ASSERT_TRUE(invoice.Get(u"Buyer").Object().Put(u"Name", u"ООО Покупатель").ok());
  const LateBoundObject line = invoice.Call(u"AddItem").Object();
  ASSERT_TRUE(line.Put(u"Product", u"Кирпич").ok());
  // The only Total put is the line's, and ExpectInvoice reads that 120 back as the invoice's
  // total.
  ASSERT_TRUE(line.Put(u"Total", 120).ok());
  ASSERT_TRUE(invoice.Call(u"AddPaymentDocument").Object().Put(u"Number", u"п/п 5").ok());
  const LateBoundObject info = invoice.Call(u"AddStructedAdditionalInfo").Object();
  ASSERT_TRUE(info.Put(u"Key", u"Склад").ok());
}

void ExpectInvoice(const inv::InvoiceInfo& sent) {
  EXPECT_EQ(sent.number(), "СФ-17");
  // The date put as kMarch1st2024 goes out as day.month.year text.
  EXPECT_EQ(sent.date(), "01.03.2024");
  EXPECT_EQ(sent.currency(), "643");
  EXPECT_EQ(sent.seller().organization().inn(), "7700000001");
  EXPECT_EQ(sent.buyer().organization().name(), "ООО Покупатель");
  ASSERT_EQ(sent.items_size(), 1);
  EXPECT_EQ(sent.items(0).product(), "Кирпич");
  EXPECT_EQ(sent.total(), "120");
  ASSERT_EQ(sent.paymentdocuments_size(), 1);
  EXPECT_EQ(sent.paymentdocuments(0).number(), "п/п 5");
  ASSERT_EQ(sent.additionalinfos_size(), 1);
  EXPECT_EQ(sent.additionalinfos(0).key(), "Склад");
}

TEST_F(ActInvoiceTitlesSendTest, InvoiceAndItsRevisionGoOutAsTheHostFilledThem) {
  Send(u"Invoice", u"InvoiceContent", FillInvoice);
  ExpectInvoice(Generated<inv::InvoiceInfo>("/GenerateInvoiceXml?invoiceType=Invoice"));
}

TEST_F(ActInvoiceTitlesSendTest, InvoiceRevisionCarriesItsRevision) {
  Send(u"InvoiceRevision", u"InvoiceContent", [](const LateBoundObject& invoice) {
    FillInvoice(invoice);
    ASSERT_TRUE(invoice.Put(u"InvoiceRevisionNumber", u"2").ok());
  });
  const auto sent = Generated<inv::InvoiceInfo>("/GenerateInvoiceXml?invoiceType=InvoiceRevision");
  ExpectInvoice(sent);
  EXPECT_EQ(sent.invoicerevisionnumber(), "2");
}

// The format-version name invoice_05_02_01 is sent with invoiceType=Invoice, the same as the type
// name "Invoice".
TEST_F(ActInvoiceTitlesSendTest, LegacyInvoiceByFormatVersion) {
  const LateBoundObject task = NewTask(u"CreatePackageSendTask");
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  const CallResult added = task.Call(u"AddDocument", {u"invoice_05_02_01"});
  ASSERT_TRUE(added.ok()) << added;
  FillInvoice(added.Object().Get(u"Content").Object());
  ASSERT_TRUE(task.Call(u"Send").ok());
  ExpectInvoice(Generated<inv::InvoiceInfo>("/GenerateInvoiceXml?invoiceType=Invoice"));
}

TEST_F(ActInvoiceTitlesSendTest, CorrectionSendsItsOriginalInvoiceLinesAndTheTotalsTheyMade) {
  // Both correction types use the same content type and differ only in the invoiceType query.
  for (auto [type, invoiceType] : {std::pair{u"InvoiceCorrection", "InvoiceCorrection"},
                                   std::pair{u"InvoiceCorrectionRevision", "InvoiceCorrectionRevision"}}) {
    SCOPED_TRACE(invoiceType);
    Send(type, u"InvoiceCorrectionContent", [](const LateBoundObject& correction) {
      ASSERT_TRUE(correction.Put(u"InvoiceCorrectionNumber", u"К-3").ok());
      ASSERT_TRUE(correction.Put(u"InvoiceCorrectionDate", ztest::Arg(Date(kMarch1st2024))).ok());
      const LateBoundObject original = correction.Call(u"AddOriginalInvoice").Object();
      ASSERT_TRUE(original.Put(u"Number", u"СФ-17").ok());
      // A second AddOriginalInvoice fails, because a correction takes one original invoice.
      EXPECT_FALSE(correction.Call(u"AddOriginalInvoice").ok());
      const LateBoundObject line = correction.Call(u"AddItem").Object();
      ASSERT_TRUE(line.Put(u"Product", u"Кирпич").ok());
      ASSERT_TRUE(line.Get(u"OriginalValues").Object().Put(u"Total", 100).ok());
      ASSERT_TRUE(line.Get(u"CorrectedValues").Object().Put(u"Total", 130).ok());
    });
    const auto sent =
        Generated<inv::InvoiceCorrectionInfo>("/GenerateInvoiceXml?invoiceType=" + std::string(invoiceType));
    EXPECT_EQ(sent.invoicecorrectionnumber(), "К-3");
    EXPECT_EQ(sent.invoicecorrectiondate(), "01.03.2024");
    EXPECT_EQ(sent.originalinvoicenumber(), "СФ-17");
    ASSERT_EQ(sent.items_size(), 1);
    EXPECT_EQ(sent.items(0).product(), "Кирпич");
    // totalsinc carries the difference between the line's totals: corrected 130 minus original 100
    // gives "30".
    EXPECT_EQ(sent.totalsinc().total(), "30");
  }
}

void FillAct(const LateBoundObject& act) {
  ASSERT_TRUE(act.Put(u"Number", u"А-9").ok());
  ASSERT_TRUE(act.Put(u"Title", u"Акт выполненных работ").ok());
  ASSERT_TRUE(act.Put(u"Date", ztest::Arg(Date(kMarch1st2024))).ok());
  ASSERT_TRUE(act.Get(u"Seller").Object().Put(u"Name", u"ООО Подрядчик").ok());
  const LateBoundObject item = act.Call(u"AddItem").Object();
  ASSERT_TRUE(item.Put(u"Name", u"Монтаж").ok());
  // Price 5 and Quantity 2 go out as "5" and "2". The item's Total of 10.5 is read back as the
  // work's total, "10.5".
  ASSERT_TRUE(item.Put(u"Price", 5).ok());
  ASSERT_TRUE(item.Put(u"Quantity", 2).ok());
  ASSERT_TRUE(item.Put(u"Total", 10.5).ok());
  ASSERT_TRUE(item.Put(u"ExternalCode", u"1С-1").ok());
}

void ExpectAct(const inv::AcceptanceCertificateSellerTitleInfo& sent) {
  EXPECT_EQ(sent.number(), "А-9");
  EXPECT_EQ(sent.title(), "Акт выполненных работ");
  EXPECT_EQ(sent.date(), "01.03.2024");
  EXPECT_EQ(sent.seller().organization().name(), "ООО Подрядчик");
  ASSERT_EQ(sent.works_size(), 1);
  ASSERT_EQ(sent.works(0).items_size(), 1);
  EXPECT_EQ(sent.works(0).items(0).name(), "Монтаж");
  EXPECT_EQ(sent.works(0).items(0).price(), "5");
  EXPECT_EQ(sent.works(0).items(0).quantity(), "2");
  EXPECT_EQ(sent.works(0).total(), "10.5");
}

// The type name and the format version act_05_01_02 both reach the seller-title generator with
// documentVersion=act_05_01_02, so two generations are counted.
TEST_F(ActInvoiceTitlesSendTest, ActByTypeAndByFormatVersion) {
  Send(u"XmlAcceptanceCertificate", u"XmlAcceptanceCertificateContent", FillAct);
  ExpectAct(Generated<inv::AcceptanceCertificateSellerTitleInfo>(
      "/GenerateAcceptanceCertificateXmlForSeller?documentVersion=act_05_01_02"));

  const LateBoundObject task = NewTask(u"CreatePackageSendTask");
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  const CallResult added = task.Call(u"AddDocument", {u"act_05_01_02"});
  ASSERT_TRUE(added.ok()) << added;
  FillAct(added.Object().Get(u"Content").Object());
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Count("/GenerateAcceptanceCertificateXmlForSeller"), 2u);
  ExpectAct(Generated<inv::AcceptanceCertificateSellerTitleInfo>(
      "/GenerateAcceptanceCertificateXmlForSeller?documentVersion=act_05_01_02"));
}

TEST_F(ActInvoiceTitlesSendTest, Act552GoesOutWithItsWorksGroundsAndTransfer) {
  // The 552 act's content type has the same name as its document type, with no Content suffix.
  Send(u"XmlAcceptanceCertificate552", u"XmlAcceptanceCertificate552", [](const LateBoundObject& act) {
    ASSERT_TRUE(act.Put(u"DocumentNumber", u"552-1").ok());
    ASSERT_TRUE(act.Put(u"DocumentDate", ztest::Arg(Date(kMarch1st2024))).ok());
    ASSERT_TRUE(act.Put(u"Currency", u"643").ok());
    ASSERT_TRUE(act.Put(u"RevisionNumber", u"").ok());
    ASSERT_TRUE(act.Call(u"AddGround").Object().Put(u"Name", u"Договор").ok());
    ASSERT_TRUE(act.Call(u"AddSigner").Object().Put(u"BoxId", U16(kOwnBox)).ok());
    ASSERT_TRUE(act.Get(u"TransferInfo").Object().Put(u"OperationInfo", u"Работы сданы").ok());
    const LateBoundObject work = act.Call(u"AddWork").Object();
    // The work total 3.14159 goes out as "3.14", two decimals, while the item price 1234.5 keeps
    // its one decimal. The tax rate "20/120" becomes the Fraction_20_120 enum value.
    ASSERT_TRUE(work.Put(u"Total", 3.14159).ok());
    const LateBoundObject item = work.Call(u"AddItem").Object();
    ASSERT_TRUE(item.Put(u"Name", u"Монтаж").ok());
    ASSERT_TRUE(item.Put(u"Price", 1234.5).ok());
    ASSERT_TRUE(item.Put(u"TaxRate", u"20/120").ok());
  });
  const auto sent = Generated<inv::AcceptanceCertificate552SellerTitleInfo>(
      "/GenerateAcceptanceCertificateXmlForSeller?documentVersion=rezru_05_01_02");
  EXPECT_EQ(sent.documentnumber(), "552-1");
  EXPECT_EQ(sent.documentdate(), "01.03.2024");
  EXPECT_EQ(sent.currency(), "643");
  EXPECT_TRUE(sent.has_revisionnumber());  // put empty, and so present
  EXPECT_FALSE(sent.has_revisiondate());
  ASSERT_EQ(sent.grounds_size(), 1);
  ASSERT_EQ(sent.signers_size(), 1);
  EXPECT_EQ(sent.transferinfo().operationinfo(), "Работы сданы");
  ASSERT_EQ(sent.works_size(), 1);
  EXPECT_EQ(sent.works(0).total(), "3.14");
  ASSERT_EQ(sent.works(0).items_size(), 1);
  EXPECT_EQ(sent.works(0).items(0).name(), "Монтаж");
  EXPECT_EQ(sent.works(0).items(0).price(), "1234.5");
  EXPECT_EQ(sent.works(0).items(0).taxrate(), inv::Fraction_20_120);
}

}  // namespace

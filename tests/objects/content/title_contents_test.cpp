// The seller and buyer titles of the universal transfer document and the
// seller title of the universal correction document, used late-bound: new
// titles filled, and received ones wrapped read-only over their messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/ucd_seller_title.h"
#include "core/content/old/utd_seller_title.h"
#include "objects/content/ucd_seller_content.h"
#include "objects/content/utd_contents.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using core::zendra::content::old::UcdSellerTitle;
using core::zendra::content::old::UtdBuyerTitle;
using core::zendra::content::old::UtdSellerTitle;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Builds a seller-title message with one signer, one payment document, one waybill and one
// transfer base, then converts it with FromProto; the read-only tests look for these values.
std::shared_ptr<UtdSellerTitle> ReceivedUtd() {
  invoicing::UniversalTransferDocumentSellerTitleInfo message;
  message.set_function(invoicing::Basic);
  message.set_date("10.03.2024");
  message.set_number("У-7");
  message.set_currency("643");
  message.set_creator("Бухгалтерия");
  message.set_governmentcontractinfo("ИГК-1");
  message.mutable_seller()->set_name("Продавец");
  message.mutable_buyer()->set_name("Покупатель");
  // There is one signer here, so the read-only test can expect exactly one after the refused adds.
  message.add_signers()->set_boxid("signer-box");
  // add_ returns a pointer to the new repeated element, and binding a reference to it lets several
  // setters fill that element.
  auto& payment = *message.add_paymentdocuments();
  payment.set_date("01.03.2024");
  payment.set_number("П-1");
  auto& transfer = *message.mutable_transferinfo();
  transfer.set_operationinfo("Передача");
  auto& waybill = *transfer.add_waybills();
  waybill.set_documentnumber("ТН-1");
  waybill.set_documentdate("02.03.2024");
  transfer.add_transferbases()->set_documentname("Договор");
  return UtdSellerTitle::FromProto(message);
}

// Builds a buyer title with an employee and one signer but no operation code, so OperationCode
// reads back empty.
std::shared_ptr<UtdBuyerTitle> ReceivedBuyerTitle() {
  invoicing::UniversalTransferDocumentBuyerTitleInfo message;
  message.set_creator("Покупатель");
  message.set_operationcontent("Товары приняты");
  message.set_acceptancedate("11.03.2024");
  auto& employee = *message.mutable_employee();
  employee.set_employeeposition("Кладовщик");
  employee.set_surname("Иванов");
  employee.set_firstname("Иван");
  message.add_signers()->set_boxid("buyer-box");
  return UtdBuyerTitle::FromProto(message);
}

// Builds a correction title with one referenced invoice and one signer.
std::shared_ptr<UcdSellerTitle> ReceivedUcd() {
  invoicing::UniversalCorrectionDocumentSellerTitleInfo message;
  message.set_function(invoicing::InvoiceAndBasic);
  message.set_date("12.03.2024");
  message.set_number("К-1");
  message.set_currency("643");
  message.set_creator("Бухгалтерия");
  message.mutable_seller()->set_name("Продавец");
  message.mutable_buyer()->set_name("Покупатель");
  message.mutable_eventcontent()->set_operationcontent("Изменение стоимости");
  // Calling the mutable accessor alone makes the correction table present in the message, even
  // though it is empty.
  message.mutable_invoicecorrectiontable();
  auto& invoice = *message.add_invoices();
  invoice.set_invoicedate("10.03.2024");
  invoice.set_invoicenumber("У-7");
  message.add_signers()->set_boxid("signer-box");
  return UcdSellerTitle::FromProto(message);
}

// Expects a put to be refused as read-only, with the standard text and a source made of the
// context, a dot and the member name.
void ExpectReadOnly(const LateBoundObject& view, const std::u16string& context, const char16_t* member,
                    const ztest::Arg& value) {
  SCOPED_TRACE(Ascii(member));
  const CallResult put = view.Put(member, value);
  EXPECT_EQ(put.error(), kReadOnly) << put;
  EXPECT_EQ(put.description, kReadOnlyText);
  EXPECT_EQ(put.source, context + u"." + member);
}

// A title from Create starts with a fixed Type, Function at Invoice and no presence bits; each put
// then raises its own bit.
TEST(UtdSellerContent, ANewTitleIsFilledThroughItsMembers) {
  std::shared_ptr<UtdSellerTitle> title = UtdSellerTitle::Create();
  ATL::CComPtr<IUtdSellerContent> direct = CUtdSellerContent::Wrap(title, false);
  const LateBoundObject view(direct.p);

  EXPECT_EQ(view.Get(u"Type").Text(), u"UniversalTransferDocument");
  EXPECT_EQ(view.Get(u"Function").Text(), u"Invoice");
  EXPECT_EQ(title->presence, 0u);
  // Both dates start unset and read back as kNoDate.
  for (const char16_t* date : {u"Date", u"RevisionDate"}) EXPECT_EQ(view.Get(date).Double(), kNoDate);

  ASSERT_TRUE(view.Put(u"Function", u"InvoiceAndBasic").ok());
  // InvoiceAndBasic maps to 2 in the model.
  EXPECT_EQ(title->Function, 2);
  EXPECT_EQ(view.Get(u"Function").Text(), u"InvoiceAndBasic");
  for (const char16_t* member : {u"Name", u"Number", u"Currency", u"CurrencyRate", u"RevisionNumber", u"Creator",
                                 u"CreatorBase"}) {
    // Each value is the member name plus a Cyrillic suffix, so a put that landed on another field
    // would read back under the wrong name.
    ASSERT_TRUE(view.Put(member, std::u16string(member) + u" значение").ok());
    EXPECT_EQ(view.Get(member).Text(), std::u16string(member) + u" значение");
  }
  EXPECT_EQ(title->CurrencyRate, "CurrencyRate значение");
  ASSERT_TRUE(view.Put(u"Date", Date(kAfter1970)).ok());
  // A pre-1970 revision date is accepted but reads back as kNoDate.
  ASSERT_TRUE(view.Put(u"RevisionDate", Date(kBefore1970)).ok());
  EXPECT_NEAR(view.Get(u"Date").Double(), kAfter1970, 1.0 / 86400);
  EXPECT_EQ(title->Date.kind, 2);
  EXPECT_EQ(view.Get(u"RevisionDate").Double(), kNoDate);
  // Ten puts so far (Function, seven texts and two dates) give exactly 0x3FF, ten set bits, so the
  // pre-1970 date raised its bit too.
  EXPECT_EQ(title->presence, 0x3FFu);

  // One field under two names, each failing under its own context.
  ASSERT_TRUE(view.Put(u"GovermentContractInfo", u"").ok());
  EXPECT_EQ(title->presence & UtdSellerTitle::kGovernmentContractInfo, UtdSellerTitle::kGovernmentContractInfo);
  // A value put through either spelling reads back through the other one, since both names reach
  // the same field.
  ASSERT_TRUE(view.Put(u"GovermentContractInfo", u"ИГК-2").ok());
  EXPECT_EQ(view.Get(u"GovernmentContractInfo").Text(), u"ИГК-2");
  ASSERT_TRUE(view.Put(u"GovernmentContractInfo", u"ИГК-3").ok());
  EXPECT_EQ(view.Get(u"GovermentContractInfo").Text(), u"ИГК-3");

  BSTR text = nullptr;
  // Direct interface calls with a null out pointer return E_POINTER.
  EXPECT_EQ(direct->get_Number(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Function(nullptr), E_POINTER);
  // The getter allocates the BSTR and the caller owns it, hence the SysFreeString call.
  EXPECT_EQ(direct->get_Type(&text), S_OK);
  SysFreeString(text);
}

// Runs the same cases on the transfer and correction seller titles; the leading + turns each
// captureless lambda into a function pointer so both share one type in the braced list.
TEST(UtdSellerContent, FunctionNamesAreMatchedByteForByte) {
  for (auto make : {+[] { return LateBoundObject(CUtdSellerContent::Wrap(UtdSellerTitle::Create(), false).p); },
                    +[] { return LateBoundObject(CUcdSellerContent::Wrap(UcdSellerTitle::Create(), false).p); }}) {
    const LateBoundObject view = make();
    // The context comes from Type, for example UniversalTransferDocument gives UtdSellerContent.
    const std::u16string context = view.Get(u"Type").Text() == u"UniversalTransferDocument" ? u"UtdSellerContent"
                                                                                            : u"UcdSellerContent";
    SCOPED_TRACE(Ascii(context));
    ASSERT_TRUE(view.Put(u"Function", u"Basic").ok());
    // Lower case, upper case, a trailing space and the empty string each differ by at least one
    // byte from a valid name.
    for (const char16_t* name : {u"invoice", u"BASIC", u"Basic ", u""}) {
      const CallResult put = view.Put(u"Function", name);
      EXPECT_EQ(put.error(), kUnsupportedEnumValue) << put;
      const std::u16string message = u"Неверное значение перечисления";
      // For a non-empty name the message gets a newline and the rejected name; for the empty
      // string the message stands alone.
      EXPECT_EQ(put.description, *name ? message + u"\n" + name : message);
      EXPECT_EQ(put.source, context + u".Function");
      // Each refused put leaves Function at Basic.
      EXPECT_EQ(view.Get(u"Function").Text(), u"Basic");
    }
  }
  auto title = UtdSellerTitle::Create();
  title->Function = 7;
  // A Function value with no name reads back as an empty string, even through a read-only view.
  EXPECT_EQ(LateBoundObject(CUtdSellerContent::Wrap(std::move(title), true).p).Get(u"Function").Text(), u"");
}

TEST(UtdSellerContent, ChildrenAreMadeOnceAndAddsGrowTheirCollections) {
  std::shared_ptr<UtdSellerTitle> title = UtdSellerTitle::Create();
  ATL::CComPtr<IUtdSellerContent> direct = CUtdSellerContent::Wrap(title, false);
  const LateBoundObject view(direct.p);
  // Each child is made on its first Get, and every later Get returns that same object.
  for (const char16_t* child : {u"Seller", u"Buyer", u"Shipper", u"Consignee", u"InvoiceTable", u"AdditionalInfoId",
                                u"TransferInfo", u"Signers", u"PaymentDocuments"}) {
    SCOPED_TRACE(Ascii(child));
    const LateBoundObject first = view.Get(child).Object();
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(view.Get(child).Object().get(), first.get());
  }
  ASSERT_TRUE(view.Get(u"Consignee").Object().Put(u"Name", u"Грузополучатель").ok());
  // The consignee view writes into the title's Consignee, which reports the name through GetName.
  EXPECT_EQ(title->Consignee->GetName(), "Грузополучатель");

  const LateBoundObject signers = view.Get(u"Signers").Object();
  // AddSigner appends a signer and returns it; the Signers collection fetched before the add sees
  // it, so the collection reads the title live.
  const LateBoundObject signer = view.Call(u"AddSigner").Object();
  ASSERT_TRUE(signer.Put(u"BoxId", u"box-1").ok());
  EXPECT_EQ(signers.Get(u"Count").Long(), 1);
  EXPECT_EQ(signers.Call(u"GetItem", {0}).Object().get(), signer.get());
  EXPECT_EQ(title->Signers[0]->GetBoxId(), "box-1");

  const LateBoundObject payments = view.Get(u"PaymentDocuments").Object();
  const LateBoundObject first = view.Call(u"AddPaymentDocument").Object();
  const LateBoundObject second = view.Call(u"AddPaymentDocument").Object();
  ASSERT_TRUE(second.Put(u"Number", u"П-2").ok());
  EXPECT_EQ(payments.Get(u"Count").Long(), 2);
  // Indexing is zero-based, so item 1 is the second payment document.
  EXPECT_EQ(payments.Call(u"GetItem", {1}).Object().get(), second.get());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(title->PaymentDocuments[1]->Number, "П-2");

  // A direct add with a null out pointer returns E_POINTER, yet an element is still appended:
  // signers grow to two and payment documents to three.
  EXPECT_EQ(direct->AddSigner(nullptr), E_POINTER);
  EXPECT_EQ(direct->AddPaymentDocument(nullptr), E_POINTER);
  EXPECT_EQ(title->Signers.size(), 2u);
  EXPECT_EQ(payments.Get(u"Count").Long(), 3);
  EXPECT_EQ(direct->get_TransferInfo(nullptr), E_POINTER);
}

// Wrapping with true makes the title and the children it hands out read-only, except for the
// waybills and transfer bases that were already present.
TEST(UtdSellerContent, AReceivedTitleIsReadOnlyButItsTransferBasesAndWaybillsAreNot) {
  std::shared_ptr<UtdSellerTitle> title = ReceivedUtd();
  const LateBoundObject view(CUtdSellerContent::Wrap(title, true).p);

  EXPECT_EQ(view.Get(u"Type").Text(), u"UniversalTransferDocument");
  EXPECT_EQ(view.Get(u"Function").Text(), u"Basic");
  EXPECT_EQ(view.Get(u"Number").Text(), u"У-7");
  EXPECT_EQ(view.Get(u"GovermentContractInfo").Text(), u"ИГК-1");
  EXPECT_EQ(view.Get(u"Seller").Object().Get(u"Name").Text(), u"Продавец");
  for (const char16_t* member : {u"Function", u"Name", u"Number", u"Currency", u"CurrencyRate", u"RevisionNumber",
                                 u"Creator", u"CreatorBase", u"GovernmentContractInfo", u"GovermentContractInfo"})
    ExpectReadOnly(view, u"UtdSellerContent", member, u"Basic");
  for (const char16_t* member : {u"Date", u"RevisionDate"})
    ExpectReadOnly(view, u"UtdSellerContent", member, Date(45000));
  for (const char16_t* member : {u"AddSigner", u"AddPaymentDocument"}) {
    const CallResult add = view.Call(member);
    EXPECT_EQ(add.error(), kReadOnly);
    EXPECT_EQ(add.source, u"UtdSellerContent." + std::u16string(member));
  }
  // The refused adds left the single signer and the single payment document from the message, and
  // Number is unchanged.
  EXPECT_EQ(title->Signers.size(), 1u);
  EXPECT_EQ(title->PaymentDocuments.size(), 1u);
  EXPECT_EQ(title->Number, "У-7");

  // The children carry the flag, down to the parts of the transfer section...
  EXPECT_EQ(view.Get(u"Buyer").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Shipper").Object().Put(u"SameAsSeller", true).error(), kReadOnly);
  EXPECT_EQ(view.Get(u"InvoiceTable").Object().Call(u"AddItem").error(), kReadOnly);
  // The signer from the message can be reached by index, but it refuses a new box id.
  EXPECT_EQ(view.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().Put(u"BoxId", u"x").error(), kReadOnly);
  const LateBoundObject payment = view.Get(u"PaymentDocuments").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(payment.Get(u"Number").Text(), u"П-1");
  EXPECT_EQ(payment.Put(u"Number", u"x").error(), kReadOnly);
  const LateBoundObject transfer = view.Get(u"TransferInfo").Object();
  EXPECT_EQ(transfer.Get(u"OperationInfo").Text(), u"Передача");
  // The transfer info's own members fail under the TransferInfo context.
  ExpectReadOnly(transfer, u"TransferInfo", u"OperationInfo", u"x");
  const CallResult addWaybill = transfer.Call(u"AddWaybill");
  EXPECT_EQ(addWaybill.error(), kReadOnly);
  EXPECT_EQ(addWaybill.source, u"TransferInfo.AddWaybill");
  EXPECT_EQ(transfer.Get(u"Carrier").Object().Put(u"Name", u"x").error(), kReadOnly);

  // ...but the transfer bases and waybills it had are wrapped writable.
  const LateBoundObject waybill = transfer.Get(u"Waybills").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(waybill.Get(u"DocumentNumber").Text(), u"ТН-1");
  ASSERT_TRUE(waybill.Put(u"DocumentNumber", u"ТН-2").ok());
  ASSERT_TRUE(transfer.Get(u"TransferBases").Object().Call(u"GetItem", {0}).Object().Put(u"DocumentInfo", u"i").ok());
  // Puts through the writable waybill and transfer base land in the title's transfer info.
  EXPECT_EQ(title->TransferInfo->Waybills[0]->DocumentNumber, "ТН-2");
  EXPECT_EQ(title->TransferInfo->TransferBases[0]->DocumentInfo, "i");
}

// A received buyer title. The employee answers to both employee and Employee, and both names
// return the same object.
TEST(UtdBuyerContent, AReceivedTitleIsReadOnlyAndItsEmployeeAnswersToBothSpellings) {
  std::shared_ptr<UtdBuyerTitle> title = ReceivedBuyerTitle();
  ATL::CComPtr<IUtdBuyerContent> direct = CUtdBuyerContent::Wrap(title, true);
  const LateBoundObject view(direct.p);

  EXPECT_EQ(view.Get(u"Type").Text(), u"UniversalTransferDocumentBuyerTitle");
  EXPECT_EQ(view.Get(u"Creator").Text(), u"Покупатель");
  EXPECT_EQ(view.Get(u"OperationContent").Text(), u"Товары приняты");
  // OperationCode was never set in the message, so it reads empty.
  EXPECT_EQ(view.Get(u"OperationCode").Text(), u"");
  // The acceptance date parsed from the message reads back as a day count above 45000.
  EXPECT_GT(view.Get(u"AcceptanceDate").Double(), 45000.0);
  const LateBoundObject employee = view.Get(u"employee").Object();
  EXPECT_EQ(view.Get(u"Employee").Object().get(), employee.get());
  EXPECT_EQ(employee.Get(u"EmployeePosition").Text(), u"Кладовщик");
  for (const char16_t* child : {u"OtherIssuer", u"AdditionalInfoId", u"Signers"})
    EXPECT_EQ(view.Get(child).Object().get(), view.Get(child).Object().get());
  EXPECT_EQ(view.Get(u"Signers").Object().Get(u"Count").Long(), 1);

  for (const char16_t* member : {u"Creator", u"CreatorBase", u"OperationCode", u"OperationContent"})
    ExpectReadOnly(view, u"UtdBuyerContent", member, u"x");
  ExpectReadOnly(view, u"UtdBuyerContent", u"AcceptanceDate", Date(45000));
  const CallResult add = view.Call(u"AddSigner");
  EXPECT_EQ(add.error(), kReadOnly);
  EXPECT_EQ(add.source, u"UtdBuyerContent.AddSigner");
  // The employee and the other issuer take the title's read-only flag.
  EXPECT_EQ(employee.Put(u"EmployeeInfo", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"OtherIssuer").Object().Put(u"EmployeeInfo", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().Put(u"BoxId", u"x").error(), kReadOnly);
  // The refused AddSigner left the one signer from the message.
  EXPECT_EQ(title->Signers.size(), 1u);
  EXPECT_EQ(title->Creator, "Покупатель");
  // The lower-case getter also rejects a null out pointer with E_POINTER.
  EXPECT_EQ(direct->get_employee(nullptr), E_POINTER);
}

// A buyer title built with make_shared rather than from a message, and wrapped writable.
TEST(UtdBuyerContent, AWritableTitleTakesPutsAndSigners) {
  auto title = std::make_shared<UtdBuyerTitle>();
  const LateBoundObject view(CUtdBuyerContent::Wrap(title, false).p);
  ASSERT_TRUE(view.Put(u"OperationCode", u"1").ok());
  ASSERT_TRUE(view.Put(u"CreatorBase", u"").ok());
  ASSERT_TRUE(view.Put(u"AcceptanceDate", Date(kBefore1970)).ok());
  EXPECT_EQ(view.Get(u"AcceptanceDate").Double(), kNoDate);
  // Three puts raise three bits: kCreatorBase, and 0x4 and 0x10 for OperationCode and
  // AcceptanceDate; the pre-1970 date still counts as put.
  EXPECT_EQ(title->presence, UtdBuyerTitle::kCreatorBase | 0x4u | 0x10u);
  const LateBoundObject signer = view.Call(u"AddSigner").Object();
  EXPECT_EQ(view.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().get(), signer.get());
  EXPECT_EQ(title->Signers.size(), 1u);
}

// A correction seller title from Create, filled through its texts, its revision date and its
// invoice list.
TEST(UcdSellerContent, ANewTitleIsFilledAndAddsGrowTheirCollections) {
  std::shared_ptr<UcdSellerTitle> title = UcdSellerTitle::Create();
  ATL::CComPtr<IUcdSellerContent> direct = CUcdSellerContent::Wrap(title, false);
  const LateBoundObject view(direct.p);

  EXPECT_EQ(view.Get(u"Type").Text(), u"UniversalCorrectionDocument");
  EXPECT_EQ(view.Get(u"Function").Text(), u"Invoice");
  EXPECT_EQ(view.Get(u"RevisionDate").Double(), kNoDate);
  for (const char16_t* member : {u"Name", u"Number", u"Currency", u"CurrencyRate", u"RevisionNumber", u"Creator",
                                 u"CreatorBase", u"GovernmentContractInfo"}) {
    ASSERT_TRUE(view.Put(member, std::u16string(member) + u"-1").ok());
    EXPECT_EQ(view.Get(member).Text(), std::u16string(member) + u"-1");
  }
  ASSERT_TRUE(view.Put(u"RevisionDate", Date(45000.5)).ok());
  // A half day survives the round trip exactly, so the time of day is kept.
  EXPECT_EQ(view.Get(u"RevisionDate").Double(), 45000.5);
  EXPECT_EQ(title->GovernmentContractInfo, "GovernmentContractInfo-1");
  // Nine puts (eight texts and the revision date) give the nine set bits of 0x1F3A, which are not
  // contiguous.
  EXPECT_EQ(title->presence, 0x1F3Au);

  for (const char16_t* child :
       {u"Seller", u"Buyer", u"EventContent", u"InvoiceCorrectionTable", u"AdditionalInfoId", u"Signers", u"Invoices"})
    EXPECT_EQ(view.Get(child).Object().get(), view.Get(child).Object().get()) << Ascii(child);
  const LateBoundObject invoices = view.Get(u"Invoices").Object();
  const LateBoundObject invoice = view.Call(u"AddInvoice").Object();
  EXPECT_EQ(invoices.Get(u"Count").Long(), 1);
  EXPECT_EQ(invoices.Call(u"GetItem", {0}).Object().get(), invoice.get());
  // An added invoice has its own AddInvoiceRevision, and the revision's put reaches the title
  // through Invoices[0].
  ASSERT_TRUE(invoice.Call(u"AddInvoiceRevision").Object().Put(u"RevisionNumber", u"2").ok());
  EXPECT_EQ(title->Invoices[0]->InvoiceRevisions[0]->RevisionNumber, "2");
  const LateBoundObject signer = view.Call(u"AddSigner").Object();
  EXPECT_EQ(view.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().get(), signer.get());

  // The add with a null out pointer still appends: there are two invoices afterwards, and the live
  // collection counts both.
  EXPECT_EQ(direct->AddInvoice(nullptr), E_POINTER);
  EXPECT_EQ(title->Invoices.size(), 2u);
  EXPECT_EQ(invoices.Get(u"Count").Long(), 2);
  EXPECT_EQ(direct->get_EventContent(nullptr), E_POINTER);
}

// A received correction title, in which every member, every add and every child refuses changes.
TEST(UcdSellerContent, AReceivedTitleIsReadOnlyWithItsChildren) {
  std::shared_ptr<UcdSellerTitle> title = ReceivedUcd();
  const LateBoundObject view(CUcdSellerContent::Wrap(title, true).p);

  EXPECT_EQ(view.Get(u"Type").Text(), u"UniversalCorrectionDocument");
  EXPECT_EQ(view.Get(u"Function").Text(), u"InvoiceAndBasic");
  EXPECT_EQ(view.Get(u"EventContent").Object().Get(u"OperationContent").Text(), u"Изменение стоимости");
  for (const char16_t* member : {u"Function", u"Name", u"Number", u"Currency", u"CurrencyRate", u"RevisionNumber",
                                 u"Creator", u"CreatorBase"})
    ExpectReadOnly(view, u"UcdSellerContent", member, u"Basic");
  for (const char16_t* member : {u"Date", u"RevisionDate"})
    ExpectReadOnly(view, u"UcdSellerContent", member, Date(45000));
  const CallResult government = view.Put(u"GovernmentContractInfo", u"x");
  EXPECT_EQ(government.error(), kReadOnly);
  // A put under the correct spelling is still refused under the name GovermentContractInfo, unlike
  // the transfer title, where each spelling fails under its own name.
  EXPECT_EQ(government.source, u"UcdSellerContent.GovermentContractInfo");
  for (const char16_t* member : {u"AddSigner", u"AddInvoice"}) {
    const CallResult add = view.Call(member);
    EXPECT_EQ(add.error(), kReadOnly);
    EXPECT_EQ(add.source, u"UcdSellerContent." + std::u16string(member));
  }
  const LateBoundObject invoice = view.Get(u"Invoices").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(invoice.Get(u"InvoiceNumber").Text(), u"У-7");
  EXPECT_EQ(invoice.Put(u"InvoiceNumber", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Seller").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"EventContent").Object().Put(u"CostChangeInfo", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"InvoiceCorrectionTable").Object().Call(u"AddItem").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"Signers").Object().Call(u"GetItem", {0}).Object().Put(u"BoxId", u"x").error(), kReadOnly);
  // The refused adds leave the one invoice and the one signer from the message.
  EXPECT_EQ(title->Invoices.size(), 1u);
  EXPECT_EQ(title->Signers.size(), 1u);
  EXPECT_EQ(title->Number, "К-1");
}

// Pins each listed name to its exact dispatch id; the transfer info view is taken from the seller
// title so that its own ids are checked too.
TEST(TitleContents, MemberIdsFollowTheTypeLibraryOrder) {
  const LateBoundObject utd(CUtdSellerContent::Wrap(UtdSellerTitle::Create(), false).p);
  // The buyer view is read-only here, which shows that id lookup works regardless of the flag.
  const LateBoundObject buyer(CUtdBuyerContent::Wrap(std::make_shared<UtdBuyerTitle>(), true).p);
  const LateBoundObject ucd(CUcdSellerContent::Wrap(UcdSellerTitle::Create(), false).p);
  const LateBoundObject transfer = utd.Get(u"TransferInfo").Object();
  // Each case holds the view to ask, the member name and the id it must resolve to.
  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    DISPID id;
  };
  const Case cases[] = {
      {&utd, u"Type", 0x60020000},
      {&utd, u"Function", 0x60030000},
      {&utd, u"TransferInfo", 0x60030016},
      {&utd, u"GovermentContractInfo", 0x6003001F},
      {&utd, u"AddPaymentDocument", 0x60030022},
      {&buyer, u"employee", 0x6003000A},
      {&buyer, u"AddSigner", 0x6003000E},
      {&ucd, u"GovernmentContractInfo", 0x60030019},
      {&ucd, u"AddInvoice", 0x6003001E},
      {&transfer, u"employee", 0x60020009},
      {&transfer, u"AddWaybill", 0x60020013},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.member));
    DISPID id = 0;
    // ASSERT ends the case on an unknown name, so the id check never runs on the zero left in id.
    ASSERT_EQ(c.view->IdOf(c.member, &id), S_OK);
    EXPECT_EQ(id, c.id);
  }
}

}  // namespace

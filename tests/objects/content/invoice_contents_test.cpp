// The invoice and the invoice correction of the older format as the host
// reads and fills them, used late-bound over models built here.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/old/invoice.h"
#include "core/content/old/invoice_correction.h"
#include "core/content/old/part/invoice_item.h"
#include "core/content/old/part/invoice_totals.h"
#include "objects/content/invoice_content.h"
#include "objects/content/invoice_correction_content.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::Invoice;
using core::zendra::content::old::InvoiceCorrection;
using core::zendra::content::old::part::InvoiceItem;
using namespace content_test;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

// The error code that AddOriginalInvoice returns once the correction already holds an original
// invoice.
constexpr HRESULT kOneOriginalInvoice = static_cast<HRESULT>(0x800406B3u);

// Builds an invoice line with only its total set, which is all the totals tests need.
std::shared_ptr<InvoiceItem> Line(double total) {
  auto item = std::make_shared<InvoiceItem>();
  item->Total = total;
  return item;
}

// Reads the collection through the owner's property on every call, so each count reflects the
// collection the owner hands out now.
LONG Count(const LateBoundObject& owner, const char16_t* collection) {
  return owner.Get(collection).Object().Get(u"Count").Long();
}

TEST(InvoiceContent, FillsTheInvoiceThroughItsParts) {
  auto invoice = std::make_shared<Invoice>();
  const LateBoundObject content(CInvoiceContent::Wrap(invoice, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"InvoiceContent");
  // InvoiceVersion is fixed: a put is accepted but the getter still returns the same value.
  EXPECT_EQ(content.Get(u"InvoiceVersion").Text(), u"5.02");
  ASSERT_TRUE(content.Put(u"InvoiceVersion", u"5.01").ok());
  EXPECT_EQ(content.Get(u"InvoiceVersion").Text(), u"5.02");
  EXPECT_EQ(content.Get(u"Date").Double(), kNoDate);

  ASSERT_TRUE(content.Put(u"Date", Date(kAfter1970)).ok());
  ASSERT_TRUE(content.Put(u"InvoiceRevisionDate", Date(kBefore1970)).ok());
  // A date after 1970 round-trips exactly, while the pre-1970 revision date reads as kNoDate.
  EXPECT_EQ(content.Get(u"Date").Double(), kAfter1970);
  EXPECT_EQ(content.Get(u"InvoiceRevisionDate").Double(), kNoDate);
  for (const char16_t* text : {u"Number", u"Currency", u"InvoiceRevisionNumber"}) {
    // Each text gets a distinct value made from its own name, so a mixed-up field would show.
    ASSERT_TRUE(content.Put(text, std::u16string(u"№ ") + text).ok());
    EXPECT_EQ(content.Get(text).Text(), std::u16string(u"№ ") + text);
  }
  EXPECT_EQ(invoice->Currency, "№ Currency");

  const LateBoundObject seller = content.Get(u"Seller").Object();
  ASSERT_TRUE(seller.Put(u"Name", u"ООО Ромашка").ok());
  // Reading Seller again returns the party that was filled, not a fresh empty one.
  EXPECT_EQ(content.Get(u"Seller").Object().Get(u"Name").Text(), u"ООО Ромашка");
  ASSERT_TRUE(content.Get(u"Buyer").Object().Put(u"Inn", u"7700000000").ok());
  EXPECT_EQ(invoice->Buyer->Inn, "7700000000");
  ASSERT_TRUE(content.Get(u"Consignee").Object().Put(u"SameAsSellerOrBuyer", true).ok());
  // Shipper and Consignee are separate objects even after the consignee is marked
  // SameAsSellerOrBuyer.
  EXPECT_NE(content.Get(u"Shipper").Object().get(), content.Get(u"Consignee").Object().get());
  ASSERT_TRUE(content.Get(u"Signer").Object().Put(u"Surname", u"Сидоров").ok());

  // Each Add method grows its own collection, the same object as before.
  const LateBoundObject items = content.Get(u"Items").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 0);
  // AddItem returns the new line, which is also item 0 of the Items collection fetched before the
  // call.
  const LateBoundObject line = content.Call(u"AddItem").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 1);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().get(), line.get());
  ASSERT_TRUE(line.Put(u"Total", 120).ok());
  // The integer 120 put from the host is stored as the double 120.0.
  EXPECT_EQ(invoice->Items.at(0)->Total, 120.0);
  const LateBoundObject payment = content.Call(u"AddPaymentDocument").Object();
  ASSERT_TRUE(payment.Put(u"Number", u"п/п 5").ok());
  EXPECT_EQ(invoice->PaymentDocuments.at(0)->Number, "п/п 5");
  EXPECT_EQ(Count(content, u"PaymentDocuments"), 1);
  EXPECT_EQ(Count(content, u"Items"), 1);
  // An empty collection is still returned, with Count 0.
  EXPECT_EQ(Count(content, u"StructedAdditionalInfos"), 0);
  const LateBoundObject info = content.Call(u"AddStructedAdditionalInfo").Object();
  EXPECT_EQ(info.Get(u"Key").Text(), u"");
  EXPECT_EQ(invoice->StructedAdditionalInfos.size(), 1u);
}

// A writable wrapper takes its totals as sums of the lines at wrap time, while a read-only one
// shows the totals stored in the invoice.
TEST(InvoiceContent, WritableTotalsAreTheSumsTakenWhenWrapped) {
  auto invoice = std::make_shared<Invoice>();
  invoice->Items = {Line(100), Line(50.5)};
  invoice->Totals->Total = 999;  // what a received invoice says
  const LateBoundObject writable(CInvoiceContent::Wrap(invoice, false).p);
  const LateBoundObject totals = writable.Get(u"Totals").Object();
  // 100 + 50.5 = 150.5 replaces the stored 999, and Vat stays empty because no line carries it.
  EXPECT_EQ(totals.Get(u"Total").Double(), 150.5);
  EXPECT_EQ(totals.Get(u"Vat").vt(), VT_EMPTY);
  ASSERT_TRUE(writable.Call(u"AddItem").Object().Put(u"Total", 10).ok());
  ASSERT_TRUE(writable.Get(u"Items").Object().Call(u"GetItem", {0}).Object().Put(u"Total", 1).ok());
  // Adding a line of 10 and changing the first line to 1 leave the total at 150.5: the sums are
  // not recomputed after wrapping.
  EXPECT_EQ(writable.Get(u"Totals").Object().Get(u"Total").Double(), 150.5);

  const LateBoundObject received(CInvoiceContent::Wrap(invoice, true).p);
  // The read-only wrapper shows the stored 999 unchanged.
  EXPECT_EQ(received.Get(u"Totals").Object().Get(u"Total").Double(), 999.0);
  // Three lines: the two made here and the one added through the writable wrapper.
  EXPECT_EQ(Count(received, u"Items"), 3);
}

TEST(InvoiceContent, ReadOnlyInvoiceRefusesEveryChangeButTheVersion) {
  auto invoice = std::make_shared<Invoice>();
  invoice->Number = "42";
  invoice->Items.push_back(Line(1));
  const LateBoundObject content(CInvoiceContent::Wrap(invoice, true).p);
  struct Case {
    const char16_t* member;
    Arg value;
  };
  // Dates are wrapped in Arg so they reach the host as dates rather than as plain numbers.
  const Case puts[] = {{u"Date", Arg(Date(kAfter1970))},
                       {u"Number", u"43"},
                       {u"Currency", u"643"},
                       {u"InvoiceRevisionDate", Arg(Date(kAfter1970))},
                       {u"InvoiceRevisionNumber", u"1"}};
  for (const Case& c : puts) {
    const CallResult put = content.Put(c.member, c.value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"InvoiceContent." + std::u16string(c.member));
    // Every refusal carries the same read-only description as well as the code.
    EXPECT_EQ(put.description, kReadOnlyText);
  }
  struct Add {
    const char16_t* method;
    const char16_t* source;
  };
  // The error source names each method in its own way; for AddItem it is AddInvoiceItem.
  for (const Add& a : {Add{u"AddItem", u"InvoiceContent.AddInvoiceItem"},
                       Add{u"AddPaymentDocument", u"InvoiceContent.AddPaymentDocument"},
                       Add{u"AddStructedAdditionalInfo", u"InvoiceContent.AddStructedAdditionalInfo"}}) {
    const CallResult added = content.Call(a.method);
    EXPECT_EQ(added.error(), kReadOnly) << added;
    EXPECT_EQ(added.source, a.source);
  }
  // A put on InvoiceVersion succeeds even read-only, since the value is ignored anyway.
  EXPECT_TRUE(content.Put(u"InvoiceVersion", u"x").ok());
  EXPECT_EQ(content.Get(u"Number").Text(), u"42");
  EXPECT_EQ(invoice->Items.size(), 1u);
  EXPECT_TRUE(invoice->PaymentDocuments.empty());
  // Parties and lines reached through a read-only invoice are read-only too.
  EXPECT_EQ(content.Get(u"Seller").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(content.Get(u"Shipper").Object().Put(u"SameAsSellerOrBuyer", true).error(), kReadOnly);
  EXPECT_EQ(content.Get(u"Items").Object().Call(u"GetItem", {0}).Object().Put(u"Total", 2).error(), kReadOnly);
}

// A line added while ManualInitialization is off feeds TotalsInc; one added while it is on never
// does, even after the mode is switched back.
TEST(InvoiceCorrectionContent, TotalsFollowTheHostsLinesUnlessAddedInManualMode) {
  auto correction = InvoiceCorrection::Create();
  const LateBoundObject content(CInvoiceCorrectionContent::Wrap(correction, false).p);
  EXPECT_EQ(content.Get(u"Type").Text(), u"InvoiceCorrectionContent");
  EXPECT_EQ(content.Get(u"InvoiceVersion").Text(), u"5.02");
  EXPECT_FALSE(content.Get(u"ManualInitialization").Bool());

  const LateBoundObject items = content.Get(u"Items").Object();
  const LateBoundObject followed = content.Call(u"AddItem").Object();
  EXPECT_EQ(items.Get(u"Count").Long(), 1);
  EXPECT_EQ(items.Call(u"GetItem", {0}).Object().get(), followed.get());
  ASSERT_TRUE(followed.Get(u"OriginalValues").Object().Put(u"Total", 100).ok());
  ASSERT_TRUE(followed.Get(u"CorrectedValues").Object().Put(u"Total", 160).ok());
  const LateBoundObject totalsInc = content.Get(u"TotalsInc").Object();
  // The increase is the corrected total minus the original: 160 - 100 = 60, and the model's
  // TotalsInc holds the same value.
  EXPECT_EQ(totalsInc.Get(u"Total").Double(), 60.0);
  EXPECT_EQ(correction->TotalsInc->Total, 60.0);

  ASSERT_TRUE(content.Put(u"ManualInitialization", true).ok());
  // The flag is stored in the model, not only in the wrapper.
  EXPECT_TRUE(correction->GetManualInitialization());
  // This line is added in manual mode; switching the mode off right after does not connect it.
  const LateBoundObject manual = content.Call(u"AddItem").Object();
  ASSERT_TRUE(content.Put(u"ManualInitialization", false).ok());
  ASSERT_TRUE(manual.Get(u"OriginalValues").Object().Put(u"Total", 10).ok());
  ASSERT_TRUE(manual.Get(u"CorrectedValues").Object().Put(u"Total", 30).ok());
  // The manual line gets no AmountsInc even after both of its totals are set.
  EXPECT_EQ(manual.Get(u"AmountsInc").Object().Get(u"Total").vt(), VT_EMPTY);
  // The manual line's 30 - 10 = 20 is not added; TotalsInc stays at 60.
  EXPECT_EQ(totalsInc.Get(u"Total").Double(), 60.0);
  // A change of the followed line recomputes from every line's differences,
  // and the unconnected line has none.
  ASSERT_TRUE(followed.Get(u"CorrectedValues").Object().Put(u"Total", 170).ok());
  // 170 - 100 = 70, with nothing added from the manual line.
  EXPECT_EQ(totalsInc.Get(u"Total").Double(), 70.0);
  EXPECT_EQ(items.Get(u"Count").Long(), 2);
}

TEST(InvoiceCorrectionContent, FillsNumbersDatesAndOneOriginalInvoice) {
  auto correction = InvoiceCorrection::Create();
  const LateBoundObject content(CInvoiceCorrectionContent::Wrap(correction, false).p);
  ASSERT_TRUE(content.Put(u"InvoiceCorrectionNumber", u"К-1").ok());
  ASSERT_TRUE(content.Put(u"InvoiceCorrectionRevisionNumber", u"2").ok());
  ASSERT_TRUE(content.Put(u"Currency", u"643").ok());
  ASSERT_TRUE(content.Put(u"InvoiceCorrectionDate", Date(kAfter1970)).ok());
  EXPECT_EQ(content.Get(u"InvoiceCorrectionDate").Double(), kAfter1970);
  // The revision date was never put, so it reads as kNoDate.
  EXPECT_EQ(content.Get(u"InvoiceCorrectionRevisionDate").Double(), kNoDate);
  EXPECT_EQ(correction->GetInvoiceCorrectionNumber(), "К-1");
  EXPECT_EQ(content.Get(u"InvoiceCorrectionRevisionNumber").Text(), u"2");
  EXPECT_EQ(content.Get(u"Currency").Text(), u"643");

  const LateBoundObject originals = content.Get(u"OriginalInvoices").Object();
  const LateBoundObject original = content.Call(u"AddOriginalInvoice").Object();
  ASSERT_TRUE(original.Put(u"Number", u"С-9").ok());
  EXPECT_EQ(correction->OriginalInvoices.at(0)->Number, "С-9");
  const CallResult second = content.Call(u"AddOriginalInvoice");
  // A second original invoice is refused with its own error code, description and source, and
  // nothing is appended.
  EXPECT_EQ(second.error(), kOneOriginalInvoice) << second;
  EXPECT_EQ(second.description, u"Допустим только один объект OriginalInvoice");
  EXPECT_EQ(second.source, u"InvoiceCorrectionContent.AddOriginalInvoice");
  EXPECT_EQ(originals.Get(u"Count").Long(), 1);
  EXPECT_EQ(correction->OriginalInvoices.size(), 1u);

  // An original invoice that came with the document counts too.
  const LateBoundObject again(CInvoiceCorrectionContent::Wrap(correction, false).p);
  EXPECT_EQ(again.Get(u"OriginalInvoices").Object().Call(u"GetItem", {0}).Object().Get(u"Number").Text(), u"С-9");
  // The check counts the model's original invoices, so a new wrapper refuses as well.
  EXPECT_EQ(again.Call(u"AddOriginalInvoice").error(), kOneOriginalInvoice);

  const LateBoundObject info = content.Call(u"AddStructedAdditionalInfo").Object();
  // A new structured item starts with an empty key and an empty value.
  EXPECT_EQ(info.Get(u"Key").Text(), u"");
  EXPECT_EQ(info.Get(u"Value").Text(), u"");
  EXPECT_EQ(Count(content, u"StructedAdditionalInfos"), 1);
  ASSERT_TRUE(content.Get(u"Signer").Object().Put(u"Surname", u"Орлов").ok());
  ASSERT_TRUE(content.Get(u"Seller").Object().Put(u"Kpp", u"770001001").ok());
  // The Kpp put on the Seller object lands in the correction's seller.
  EXPECT_EQ(correction->Seller->Kpp, "770001001");
}

TEST(InvoiceCorrectionContent, ReadOnlyCorrectionRefusesWithTheStoredContexts) {
  auto correction = InvoiceCorrection::Create();
  // Adding a line before wrapping gives GetItem(0) something to return below.
  correction->AddItem();
  const LateBoundObject content(CInvoiceCorrectionContent::Wrap(correction, true).p);
  struct Case {
    const char16_t* member;
    Arg value;
    const char16_t* source;
  };
  // Each case lists the exact error source the wrapper reports for that member.
  const Case puts[] = {
      {u"InvoiceCorrectionNumber", u"1", u"InvoiceCorrectionContent.InvoiceCorrectionNumber"},
      {u"InvoiceCorrectionRevisionNumber", u"1", u"InvoiceCorrectionContent.InvoiceCorrectionRevisionNumber"},
      {u"InvoiceCorrectionDate", Arg(Date(kAfter1970)), u"InvoiceContentCorrection.CorrectionDate"},
      {u"InvoiceCorrectionRevisionDate", Arg(Date(kAfter1970)), u"InvoiceContentCorrection.CorrectionRevisionDate"},
      {u"Currency", u"643", u"InvoiceCorrectionContent.Currency"},
      {u"ManualInitialization", true, u"InvoiceCorrectionContent.ManualInitialization"},
  };
  for (const Case& c : puts) {
    const CallResult put = content.Put(c.member, c.value);
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, c.source);
  }
  struct Add {
    const char16_t* method;
    const char16_t* source;
  };
  for (const Add& a : {Add{u"AddItem", u"InvoiceCorrectionContent.AddInvoiceCorrectionItem"},
                       Add{u"AddStructedAdditionalInfo", u"InvoiceCorrectionContent.AddStructedAdditionalInfo"},
                       Add{u"AddOriginalInvoice", u"InvoiceCorrectionContent.AddOriginalInvoice"}}) {
    const CallResult added = content.Call(a.method);
    EXPECT_EQ(added.error(), kReadOnly) << added;
    EXPECT_EQ(added.source, a.source);
  }
  // As on the invoice, InvoiceVersion accepts a put even when read-only.
  EXPECT_TRUE(content.Put(u"InvoiceVersion", u"x").ok());
  EXPECT_FALSE(correction->GetManualInitialization());
  EXPECT_EQ(correction->Items.size(), 1u);
  // None of the refused calls reached the model.
  EXPECT_TRUE(correction->OriginalInvoices.empty());
  EXPECT_EQ(content.Get(u"TotalsInc").Object().Put(u"Total", 1).error(), kReadOnly);
  // The line reached through the read-only collection is read-only too.
  EXPECT_EQ(content.Get(u"Items").Object().Call(u"GetItem", {0}).Object().Put(u"Product", u"x").error(), kReadOnly);
}

// Pins the DISPID that each member name resolves to through late binding, on both content
// wrappers.
TEST(InvoiceContents, MemberIds) {
  const LateBoundObject invoice(CInvoiceContent::Wrap(std::make_shared<Invoice>(), false).p);
  const LateBoundObject correction(CInvoiceCorrectionContent::Wrap(InvoiceCorrection::Create(), false).p);
  struct Case {
    const LateBoundObject* view;
    const char16_t* member;
    DISPID id;
  };
  const Case cases[] = {
      {&invoice, u"InvoiceVersion", 0x60030000},
      {&invoice, u"Totals", 0x60030011},
      {&invoice, u"AddItem", 0x60030016},
      {&correction, u"ManualInitialization", 0x60030014},
      {&correction, u"AddOriginalInvoice", 0x60030018},
  };
  for (const Case& c : cases) {
    DISPID id = 0;
    // IdOf must resolve each name; the ASCII form of the name labels a failure.
    ASSERT_EQ(c.view->IdOf(c.member, &id), S_OK) << Ascii(c.member);
    EXPECT_EQ(id, c.id) << Ascii(c.member);
  }
}

}  // namespace

// The corrected invoice with its revisions and the original invoice of an
// invoice correction, used late-bound.

#include "objects/content/invoice_references.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/support/value_collection.h"
#include "core/content/old/part/invoice_for_correction_info.h"
#include "core/content/old/part/invoice_revision_info.h"
#include "core/content/old/part/original_invoice.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::InvoiceForCorrectionInfo;
using core::zendra::content::old::part::OriginalInvoice;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// The date reads kNoDate until it is put, and Date(45000.5) reads back exactly with kind 2 in the
// model.
TEST(InvoiceForCorrectionInfo, DateNumberAndRevisionsInOrder) {
  auto info = std::make_shared<InvoiceForCorrectionInfo>();
  info->AddInvoiceRevision()->SetRevisionNumber("1");
  ATL::CComPtr<IInvoiceForCorrectionInfo> direct = CInvoiceForCorrectionInfo::Wrap(info, false);
  const LateBoundObject view(direct.p);

  EXPECT_EQ(view.Get(u"InvoiceDate").Double(), kNoDate);
  ASSERT_TRUE(view.Put(u"InvoiceDate", Date(45000.5)).ok());
  EXPECT_EQ(view.Get(u"InvoiceDate").Double(), 45000.5);
  EXPECT_EQ(info->InvoiceDate.kind, 2);
  // Putting an empty number still sets its presence bit, so presence holds both the date and
  // number bits.
  ASSERT_TRUE(view.Put(u"InvoiceNumber", u"").ok());
  EXPECT_EQ(info->presence, InvoiceForCorrectionInfo::kInvoiceDate | InvoiceForCorrectionInfo::kInvoiceNumber);
  ASSERT_TRUE(view.Put(u"InvoiceNumber", u"СФ-17").ok());
  EXPECT_EQ(view.Get(u"InvoiceNumber").Text(), u"СФ-17");

  // Repeated gets of InvoiceRevisions return the same collection object.
  const LateBoundObject revisions = view.Get(u"InvoiceRevisions").Object();
  EXPECT_EQ(view.Get(u"InvoiceRevisions").Object().get(), revisions.get());
  // A new revision reads an empty number and kNoDate until its members are put.
  const LateBoundObject second = view.Call(u"AddInvoiceRevision").Object();
  EXPECT_EQ(second.Get(u"RevisionNumber").Text(), u"");
  EXPECT_EQ(second.Get(u"RevisionDate").Double(), kNoDate);
  const LateBoundObject third = view.Call(u"AddInvoiceRevision").Object();
  ASSERT_TRUE(second.Put(u"RevisionNumber", u"2").ok());
  ASSERT_TRUE(third.Put(u"RevisionNumber", u"3").ok());
  // A date before 1970 is stored but reads back as kNoDate. presence of 3 shows both of this
  // revision's bits are set.
  ASSERT_TRUE(third.Put(u"RevisionDate", Date(kBefore1970)).ok());
  EXPECT_EQ(third.Get(u"RevisionDate").Double(), kNoDate);  // stored, but before 1970
  EXPECT_EQ(info->InvoiceRevisions[2]->presence, 3u);
  ASSERT_TRUE(second.Put(u"RevisionDate", Date(kAfter1970)).ok());
  // A date after 1970 reads back within one second, because the tolerance is 1/86400 of a day.
  EXPECT_NEAR(second.Get(u"RevisionDate").Double(), kAfter1970, 1.0 / 86400);

  EXPECT_EQ(revisions.Get(u"Count").Long(), 3);
  // Revisions come back in the order they were added, numbered "1" to "3" by adding the index to
  // u'1'.
  for (int at = 0; at < 3; ++at)
    EXPECT_EQ(revisions.Call(u"GetItem", {at}).Object().Get(u"RevisionNumber").Text(), std::u16string(1, u'1' + at));
  EXPECT_NE(second.get(), third.get());
  EXPECT_EQ(info->InvoiceRevisions[1]->RevisionNumber, "2");

  // AddInvoiceRevision with a null out pointer still appends a fourth revision, and the collection
  // count follows.
  EXPECT_EQ(direct->AddInvoiceRevision(nullptr), E_POINTER);
  EXPECT_EQ(info->InvoiceRevisions.size(), 4u);
  EXPECT_EQ(revisions.Get(u"Count").Long(), 4);
  EXPECT_EQ(direct->get_InvoiceRevisions(nullptr), E_POINTER);
}

// A read-only view refuses each put and AddInvoiceRevision with kReadOnly and kReadOnlyText. The
// source names the interface and member. The revisions reached through it are read-only too.
TEST(InvoiceForCorrectionInfo, ReadOnlyRefusesPutsAndItsRevisionsToo) {
  auto info = std::make_shared<InvoiceForCorrectionInfo>();
  info->AddInvoiceRevision()->SetRevisionNumber("1");
  info->SetInvoiceNumber("5");
  const LateBoundObject view(CInvoiceForCorrectionInfo::Wrap(info, true).p);
  const CallResult number = view.Put(u"InvoiceNumber", u"6");
  EXPECT_EQ(number.error(), kReadOnly);
  EXPECT_EQ(number.description, kReadOnlyText);
  EXPECT_EQ(number.source, u"InvoiceForCorrectionInfo.InvoiceNumber");
  EXPECT_EQ(view.Put(u"InvoiceDate", Date(45000)).source, u"InvoiceForCorrectionInfo.InvoiceDate");
  EXPECT_EQ(view.Call(u"AddInvoiceRevision").source, u"InvoiceForCorrectionInfo.AddInvoiceRevision");
  EXPECT_EQ(view.Get(u"InvoiceNumber").Text(), u"5");
  const LateBoundObject revision = view.Get(u"InvoiceRevisions").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(revision.Get(u"RevisionNumber").Text(), u"1");
  const CallResult put = revision.Put(u"RevisionDate", Date(45000));
  EXPECT_EQ(put.error(), kReadOnly);
  EXPECT_EQ(put.source, u"InvoiceRevisionInfo.RevisionDate");
  // The refused AddInvoiceRevision added nothing.
  EXPECT_EQ(info->InvoiceRevisions.size(), 1u);
}

// The original invoice is appended to a collection at wrap time, and its puts write the shared
// record in place.
TEST(OriginalInvoice, PutsWriteTheRecordInPlace) {
  auto invoice = std::make_shared<OriginalInvoice>();
  ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
  ATL::CComPtr<IOriginalInvoice> appended = COriginalInvoice::WrapAndAppend(collection, invoice, false);
  EXPECT_EQ(LateBoundObject(collection.p).Call(u"GetItem", {0}).Object().get(), static_cast<IDispatch*>(appended.p));
  const LateBoundObject view(appended.p);

  // An empty number is stored and reads back as an empty text.
  ASSERT_TRUE(view.Put(u"Number", u"").ok());
  EXPECT_EQ(view.Get(u"Number").Text(), u"");
  ASSERT_TRUE(view.Put(u"Number", u"12").ok());
  ASSERT_TRUE(view.Put(u"InvoiceRevisionNumber", u"1").ok());
  ASSERT_TRUE(view.Put(u"Date", Date(45000.5)).ok());
  // As with revisions, a date before 1970 is accepted but reads back as kNoDate.
  ASSERT_TRUE(view.Put(u"InvoiceRevisionDate", Date(kBefore1970)).ok());
  EXPECT_EQ(invoice->Number, "12");
  EXPECT_EQ(invoice->InvoiceRevisionNumber, "1");
  EXPECT_EQ(view.Get(u"Date").Double(), 45000.5);
  EXPECT_EQ(invoice->Date.kind, 2);
  EXPECT_EQ(view.Get(u"InvoiceRevisionDate").Double(), kNoDate);

  // The read-only variant refuses puts on text members and on Date, while reads still return the
  // stored values.
  const ATL::CComVariant readOnly = COriginalInvoice::WrapToVariant(invoice, true);
  ASSERT_EQ(readOnly.vt, VT_DISPATCH);
  const LateBoundObject readOnlyView(readOnly.pdispVal);
  for (const char16_t* member : {u"Number", u"InvoiceRevisionNumber"}) {
    const CallResult put = readOnlyView.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"OriginalInvoice." + std::u16string(member));
  }
  EXPECT_EQ(readOnlyView.Put(u"Date", Date(1)).error(), kReadOnly);
  EXPECT_EQ(readOnlyView.Get(u"Number").Text(), u"12");
}

}  // namespace

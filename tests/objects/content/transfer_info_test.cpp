// The transfer section of a universal transfer document with its transfer
// bases and waybills, used late-bound.

#include "objects/content/transfer_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/content/old/part/transfer_info.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::TransferBase;
using core::zendra::content::old::part::TransferInfo;
using core::zendra::content::old::part::Waybill;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Tests CTransferInfo and the CTransferBase and CWaybill wrappers over shared model parts, all
// used late-bound. A put reaches the model and raises that member's presence bit. A date before
// 1970 is stored yet reads back as kNoDate. Each child getter hands out one object per child, and
// the Add methods append to the model and to the late-bound collection in call order. The
// read-only flag refuses the section's own puts and Add calls, and each error names the wrapper
// type and member, while bases and waybills that already exist stay writable when reached through
// the collections.
TEST(TransferInfo, PutsReachTheModelAndMarkThemPresent) {
  auto info = std::make_shared<TransferInfo>();
  const LateBoundObject view(CTransferInfo::Wrap(info, false).p);

  EXPECT_EQ(view.Get(u"TransferDate").Double(), kNoDate);
  EXPECT_EQ(view.Get(u"CreatedThingTransferDate").Double(), kNoDate);
  ASSERT_TRUE(view.Put(u"OperationInfo", u"Товары переданы").ok());
  ASSERT_TRUE(view.Put(u"OperationType", u"any text at all").ok());
  ASSERT_TRUE(view.Put(u"TransferTextInfo", u"").ok());
  ASSERT_TRUE(view.Put(u"CreatedThingInfo", u"результаты работ").ok());
  ASSERT_TRUE(view.Put(u"TransferDate", Date(kAfter1970)).ok());
  ASSERT_TRUE(view.Put(u"CreatedThingTransferDate", Date(kBefore1970)).ok());

  EXPECT_EQ(info->OperationInfo, "Товары переданы");
  EXPECT_EQ(view.Get(u"OperationType").Text(), u"any text at all");
  EXPECT_EQ(view.Get(u"CreatedThingInfo").Text(), u"результаты работ");
  // The tolerance is one second expressed in days (1/86400), because the date passes through the
  // model's own time form.
  EXPECT_NEAR(view.Get(u"TransferDate").Double(), kAfter1970, 1.0 / 86400);
  // The model records the stored date with kind 2.
  EXPECT_EQ(info->TransferDate.kind, 2);
  EXPECT_EQ(view.Get(u"CreatedThingTransferDate").Double(), kNoDate);  // stored, but before 1970
  // Six puts raise six bits (0x3F), and the empty TransferTextInfo still counts.
  EXPECT_EQ(info->presence, 0x3Fu);
}

TEST(TransferInfo, ChildrenAreMadeOnceOverTheModelsParts) {
  auto info = std::make_shared<TransferInfo>();
  ATL::CComPtr<ITransferInfo> direct = CTransferInfo::Wrap(info, false);
  const LateBoundObject view(direct.p);

  // Both "employee" and "Employee" resolve to a child, and each name yields one object across two
  // gets.
  for (const char16_t* child :
       {u"Carrier", u"employee", u"Employee", u"OtherIssuer", u"AdditionalInfoId", u"TransferBases", u"Waybills"}) {
    SCOPED_TRACE(Ascii(child));
    const LateBoundObject first = view.Get(child).Object();
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(view.Get(child).Object().get(), first.get());
  }
  ASSERT_TRUE(view.Get(u"Carrier").Object().Put(u"Name", u"Перевозчик").ok());
  ASSERT_TRUE(view.Get(u"employee").Object().Put(u"EmployeePosition", u"Кладовщик").ok());
  ASSERT_TRUE(view.Get(u"OtherIssuer").Object().Put(u"EmployeeInfo", u"по доверенности").ok());
  ASSERT_TRUE(view.Get(u"AdditionalInfoId").Object().Put(u"InfoFileId", u"f-1").ok());
  EXPECT_EQ(info->Carrier->GetName(), "Перевозчик");
  // Writes through the "employee" child land in the model's Employee part.
  EXPECT_EQ(info->Employee->EmployeePosition, "Кладовщик");
  EXPECT_EQ(info->OtherIssuer->EmployeeInfo, "по доверенности");
  EXPECT_EQ(info->AdditionalInfoId->GetInfoFileId(), "f-1");

  // A null out pointer gives E_POINTER from each child getter.
  EXPECT_EQ(direct->get_Carrier(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_employee(nullptr), E_POINTER);
  EXPECT_EQ(direct->get_Waybills(nullptr), E_POINTER);
}

// The waybill already in the model takes index 0, so the two Add calls land at 1 and 2 and Count
// reaches 3.
TEST(TransferInfo, AddMethodsAppendToTheModelAndTheCollectionInCallOrder) {
  auto info = std::make_shared<TransferInfo>();
  info->AddWaybill()->SetDocumentNumber("existing");
  ATL::CComPtr<ITransferInfo> direct = CTransferInfo::Wrap(info, false);
  const LateBoundObject view(direct.p);
  const LateBoundObject waybills = view.Get(u"Waybills").Object();
  EXPECT_EQ(waybills.Get(u"Count").Long(), 1);

  const LateBoundObject first = view.Call(u"AddWaybill").Object();
  const LateBoundObject second = view.Call(u"AddWaybill").Object();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first.Get(u"DocumentNumber").Text(), u"");
  EXPECT_EQ(first.Get(u"DocumentDate").Double(), kNoDate);
  // A new waybill has no presence bits and reads as an empty text and kNoDate.
  EXPECT_EQ(info->Waybills[1]->presence, 0u);
  ASSERT_EQ(waybills.Get(u"Count").Long(), 3);
  EXPECT_EQ(waybills.Call(u"GetItem", {1}).Object().get(), first.get());
  EXPECT_EQ(waybills.Call(u"GetItem", {2}).Object().get(), second.get());
  ASSERT_TRUE(second.Put(u"DocumentNumber", u"ТТН-2").ok());
  ASSERT_TRUE(second.Put(u"DocumentDate", Date(45000.5)).ok());
  EXPECT_EQ(info->Waybills[2]->DocumentNumber, "ТТН-2");
  // A date after 1970 such as 45000.5 reads back exactly.
  EXPECT_EQ(second.Get(u"DocumentDate").Double(), 45000.5);
  EXPECT_EQ(info->Waybills[2]->presence, Waybill::kDocumentNumber | Waybill::kDocumentDate);

  const LateBoundObject base = view.Call(u"AddTransferBase").Object();
  ASSERT_TRUE(base.Put(u"DocumentName", u"Договор").ok());
  ASSERT_TRUE(base.Put(u"DocumentNumber", u"17").ok());
  ASSERT_TRUE(base.Put(u"DocumentDate", Date(kBefore1970)).ok());
  ASSERT_TRUE(base.Put(u"DocumentInfo", u"поставка").ok());
  ASSERT_EQ(info->TransferBases.size(), 1u);
  const TransferBase& stored = *info->TransferBases[0];
  EXPECT_EQ(stored.DocumentName + stored.DocumentNumber + stored.DocumentInfo, "Договор17поставка");
  // Four puts raise four bits (0xF). The date before 1970 raises its bit even though it reads back
  // as kNoDate.
  EXPECT_EQ(stored.presence, 0xFu);
  EXPECT_EQ(base.Get(u"DocumentDate").Double(), kNoDate);
  EXPECT_EQ(view.Get(u"TransferBases").Object().Call(u"GetItem", {0}).Object().get(), base.get());

  // As with TovTorgTable's AddItem, the base is appended before the null out pointer is refused,
  // so the count grows from 1 to 2.
  EXPECT_EQ(direct->AddTransferBase(nullptr), E_POINTER);
  EXPECT_EQ(info->TransferBases.size(), 2u);
  EXPECT_EQ(view.Get(u"TransferBases").Object().Get(u"Count").Long(), 2);
}

TEST(TransferInfo, ReadOnlyRefusesPutsAndAddsButItsExistingBasesAndWaybillsStayWritable) {
  auto info = std::make_shared<TransferInfo>();
  info->SetOperationInfo("kept");
  info->AddWaybill();
  info->AddTransferBase();
  const LateBoundObject view(CTransferInfo::Wrap(info, true).p);

  for (const char16_t* member : {u"OperationInfo", u"OperationType", u"TransferTextInfo", u"CreatedThingInfo"}) {
    const CallResult put = view.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.description, kReadOnlyText);
    EXPECT_EQ(put.source, u"TransferInfo." + std::u16string(member));
  }
  // The date members are refused as well, with their own member names as the source.
  for (const char16_t* member : {u"TransferDate", u"CreatedThingTransferDate"})
    EXPECT_EQ(view.Put(member, Date(45000)).source, u"TransferInfo." + std::u16string(member));
  for (const char16_t* member : {u"AddTransferBase", u"AddWaybill"}) {
    const CallResult add = view.Call(member);
    EXPECT_EQ(add.error(), kReadOnly);
    EXPECT_EQ(add.source, u"TransferInfo." + std::u16string(member));
  }
  ASSERT_EQ(info->Waybills.size(), 1u);
  ASSERT_EQ(info->TransferBases.size(), 1u);
  // Only the bit from SetOperationInfo is set, so the refused puts left the model untouched.
  EXPECT_EQ(info->presence, TransferInfo::kOperationInfo);
  EXPECT_EQ(view.Get(u"OperationInfo").Text(), u"kept");

  // The section's single children inherit the read-only flag.
  EXPECT_EQ(view.Get(u"Carrier").Object().Put(u"Name", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"employee").Object().Put(u"EmployeeInfo", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"OtherIssuer").Object().Put(u"EmployeeInfo", u"x").error(), kReadOnly);
  EXPECT_EQ(view.Get(u"AdditionalInfoId").Object().Put(u"InfoFileId", u"x").error(), kReadOnly);

  // Items reached through the Waybills and TransferBases collections accept puts even under a
  // read-only section, and the writes reach the model.
  const LateBoundObject waybill = view.Get(u"Waybills").Object().Call(u"GetItem", {0}).Object();
  ASSERT_TRUE(waybill.Put(u"DocumentNumber", u"W-1").ok());
  const LateBoundObject base = view.Get(u"TransferBases").Object().Call(u"GetItem", {0}).Object();
  ASSERT_TRUE(base.Put(u"DocumentName", u"Счёт").ok());
  EXPECT_EQ(info->Waybills[0]->DocumentNumber, "W-1");
  EXPECT_EQ(info->TransferBases[0]->DocumentName, "Счёт");
}

// Wrapped on their own as read-only, a base and a waybill refuse puts and name themselves and the
// member as the source.
TEST(TransferInfo, ReadOnlyBaseAndWaybillNameTheirMembers) {
  const LateBoundObject base(CTransferBase::Wrap(std::make_shared<TransferBase>(), true).p);
  for (const char16_t* member : {u"DocumentName", u"DocumentNumber", u"DocumentInfo"})
    EXPECT_EQ(base.Put(member, u"x").source, u"TransferBase." + std::u16string(member));
  EXPECT_EQ(base.Put(u"DocumentDate", Date(45000)).source, u"TransferBase.DocumentDate");
  const LateBoundObject waybill(CWaybill::Wrap(std::make_shared<Waybill>(), true).p);
  EXPECT_EQ(waybill.Put(u"DocumentNumber", u"x").source, u"Waybill.DocumentNumber");
  const CallResult date = waybill.Put(u"DocumentDate", Date(45000));
  EXPECT_EQ(date.error(), kReadOnly);
  EXPECT_EQ(date.source, u"Waybill.DocumentDate");
}

}  // namespace

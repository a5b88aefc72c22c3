// The employee, the other issuer, the payment document, the shipper and the
// structured additional information, used late-bound.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/host_level.h"
#include "core/content/common/additional_info.h"
#include "core/content/common/employee.h"
#include "core/content/common/payment_document.h"
#include "core/content/old/part/shipper.h"
#include "objects/content/common_parts.h"
#include "objects/content/employee.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/addin/host_level_for.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::Employee;
using core::zendra::content::old::part::OtherIssuer;
using core::zendra::content::old::part::PaymentDocument;
using core::zendra::content::old::part::Shipper;
using core::zendra::content::old::part::StructedAdditionalInfo;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

using Text = std::optional<std::string>;

// Narrows each UTF-16 unit to one byte, which keeps ASCII member names intact for the scoped
// traces.
std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Each optional text: never set reads "", an empty put makes it present,
// Cyrillic comes back unchanged; a read-only view refuses under its source.
void CheckOptionalTexts(const LateBoundObject& view, const LateBoundObject& readOnly, const char16_t* prefix,
                        const std::vector<std::pair<const char16_t*, Text*>>& texts) {
  // Each pair links a member name to a pointer into the model, so the helper checks the optional
  // field itself and not only what the view reports.
  for (const auto& [member, field] : texts) {
    SCOPED_TRACE(Utf8(member));
    EXPECT_EQ(view.Get(member).Text(), u"");
    // A fresh optional is empty, and the view reports that as an empty string on read.
    EXPECT_FALSE(field->has_value());
    ASSERT_TRUE(view.Put(member, u"").ok());
    // An empty put engages the optional, so present-but-empty differs in the model from never-set
    // even though both read back as empty text.
    EXPECT_EQ(*field, "");
    EXPECT_EQ(view.Get(member).Text(), u"");
    ASSERT_TRUE(view.Put(member, u"Иванова Мария").ok());
    EXPECT_EQ(*field, "Иванова Мария");

    // readOnly wraps the same model, so the refused put must leave the value that was just
    // written.
    const CallResult put = readOnly.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, std::u16string(prefix) + u"." + member);
    EXPECT_EQ(put.description, kReadOnlyText);
    EXPECT_EQ(readOnly.Get(member).Text(), u"Иванова Мария");
  }
}

// Surname, FirstName and Patronymic are put through the employee view, but they live in the
// model's FullName object.
TEST(Employee, OptionalTextsAndTheSharedName) {
  auto model = std::make_shared<Employee>();
  const LateBoundObject view(CEmployee::Wrap(model, false).p);
  const LateBoundObject readOnly(CEmployee::Wrap(model, true).p);
  CheckOptionalTexts(view, readOnly, u"Employee",
                     {{u"EmployeePosition", &model->EmployeePosition},
                      {u"EmployeeInfo", &model->EmployeeInfo},
                      {u"EmployeeBase", &model->EmployeeBase},
                      {u"Surname", &model->FullName->Surname},
                      {u"FirstName", &model->FullName->FirstName},
                      {u"Patronymic", &model->FullName->Patronymic}});
  // After the loop all three name parts hold the same two-word text, so ToString gives three
  // copies joined by single spaces.
  EXPECT_EQ(model->FullName->ToString(), "Иванова Мария Иванова Мария Иванова Мария");
}

// Runs the same checks over eight members: the employee's members plus the organization name and
// organization base.
TEST(OtherIssuer, OptionalTextsAndTheSharedName) {
  auto model = std::make_shared<OtherIssuer>();
  const LateBoundObject view(COtherIssuer::Wrap(model, false).p);
  const LateBoundObject readOnly(COtherIssuer::Wrap(model, true).p);
  CheckOptionalTexts(view, readOnly, u"OtherIssuer",
                     {{u"EmployeePosition", &model->EmployeePosition},
                      {u"EmployeeInfo", &model->EmployeeInfo},
                      {u"OrganizationName", &model->OrganizationName},
                      {u"OrganizationBase", &model->OrganizationBase},
                      {u"EmployeeBase", &model->EmployeeBase},
                      {u"Surname", &model->FullName->Surname},
                      {u"FirstName", &model->FullName->FirstName},
                      {u"Patronymic", &model->FullName->Patronymic}});
}

// Dates cross the view as DATE day counts; the reference constants come from content_test.
TEST(PaymentDocument, NumberAndDateAroundNineteenSeventy) {
  auto model = std::make_shared<PaymentDocument>();
  const LateBoundObject view(CPaymentDocument::Wrap(model, false).p);
  // An unset date reads back as kNoDate rather than failing.
  EXPECT_EQ(view.Get(u"Date").Double(), kNoDate);
  EXPECT_EQ(view.Get(u"Number").Text(), u"");
  ASSERT_TRUE(view.Put(u"Number", u"П-17").ok());
  EXPECT_EQ(model->Number, "П-17");

  // kAfter1970 is stored as the first of March 2024, as the ToString check below shows.
  ASSERT_TRUE(view.Put(u"Date", Date(kAfter1970)).ok());
  const CallResult read = view.Get(u"Date");
  EXPECT_EQ(read.vt(), VT_DATE);
  // The read-back may differ by up to one second, which is 1/86400 of a day.
  EXPECT_NEAR(read.Double(), kAfter1970, 1.0 / 86400);
  EXPECT_EQ(model->Date.ToString(), "01.03.2024");
  ASSERT_TRUE(view.Put(u"Date", Date(kBefore1970)).ok());
  // A pre-1970 date is accepted and stored, but it reads back as kNoDate.
  EXPECT_EQ(view.Get(u"Date").Double(), kNoDate);
  EXPECT_EQ(model->Date.value.wYear, 1950);  // stored, but counts as empty

  // The large value 1e10 is refused with the HRESULT checked here, and the stored 1950 date is
  // kept.
  const CallResult refused = view.Put(u"Date", Date(1e10));
  EXPECT_EQ(refused.error(), static_cast<HRESULT>(0x800405F3u)) << refused;
  EXPECT_EQ(refused.source, u"PaymentDocument.Date");
  EXPECT_EQ(model->Date.value.wYear, 1950);

  const LateBoundObject readOnly(CPaymentDocument::Wrap(model, true).p);
  EXPECT_EQ(readOnly.Put(u"Number", u"x").source, u"PaymentDocument.Number");
  const CallResult date = readOnly.Put(u"Date", Date(1e10));  // the flag before the conversion
  EXPECT_EQ(date.error(), kReadOnly);
  EXPECT_EQ(date.source, u"PaymentDocument.Date");
  EXPECT_EQ(readOnly.Get(u"Number").Text(), u"П-17");
}

// SameAsSeller is a presence-tracked flag, and the organization is a child view that is made once
// and reused.
TEST(Shipper, FlagAndTheCachedOrganization) {
  auto model = std::make_shared<Shipper>();
  const LateBoundObject view(CShipper::Wrap(model, false).p);
  // Before any put, the flag reads as VARIANT_FALSE.
  EXPECT_EQ(view.Get(u"SameAsSeller").value.boolVal, VARIANT_FALSE);
  ASSERT_TRUE(view.Put(u"SameAsSeller", true).ok());
  EXPECT_NE(model->presence & Shipper::kSameAsSeller, 0u);
  EXPECT_EQ(view.Get(u"SameAsSeller").value.boolVal, VARIANT_TRUE);
  {
    const ztest::HostLevelFor level(1);
    // At host level 1 a true flag reads as 1, not VARIANT_TRUE.
    EXPECT_EQ(view.Get(u"SameAsSeller").value.boolVal, 1);
  }

  const LateBoundObject organization = view.Get(u"OrganizationInfo").Object();
  // The second Get returns the same object, so a put through either handle reaches the same model.
  EXPECT_EQ(view.Get(u"OrganizationInfo").Object().get(), organization.get());
  ASSERT_TRUE(organization.Put(u"Name", u"Склад №1").ok());
  EXPECT_EQ(model->OrganizationInfo->Name, "Склад №1");

  // A read-only shipper hands out a read-only organization.
  const LateBoundObject readOnly(CShipper::Wrap(model, true).p);
  const CallResult flag = readOnly.Put(u"SameAsSeller", false);
  EXPECT_EQ(flag.error(), kReadOnly);
  EXPECT_EQ(flag.source, u"Shipper.SameAsSeller");
  const CallResult name = readOnly.Get(u"OrganizationInfo").Object().Put(u"Name", u"x");
  EXPECT_EQ(name.error(), kReadOnly);
  // The source shows that the child is an ExtendedOrganizationInfo view and that it carries the
  // shipper's read-only flag.
  EXPECT_EQ(name.source, u"ExtendedOrganizationInfo.Name");
  EXPECT_TRUE(model->SameAsSeller);

  ATL::CComPtr<IShipper> direct = CShipper::Wrap(model, false);
  // A direct call with a null out pointer returns E_POINTER.
  EXPECT_EQ(direct->get_OrganizationInfo(nullptr), E_POINTER);
}

// Key and Value are plain texts, and the read-only view refuses both under the
// StructedAdditionalInfo context.
TEST(StructedAdditionalInfo, KeyAndValue) {
  auto model = std::make_shared<StructedAdditionalInfo>();
  const LateBoundObject view(CStructedAdditionalInfo::Wrap(model, false).p);
  ASSERT_TRUE(view.Put(u"Key", u"Ключ").ok());
  ASSERT_TRUE(view.Put(u"Value", u"Значение").ok());
  EXPECT_EQ(model->Key, "Ключ");
  EXPECT_EQ(view.Get(u"Value").Text(), u"Значение");
  const LateBoundObject readOnly(CStructedAdditionalInfo::Wrap(model, true).p);
  for (const char16_t* member : {u"Key", u"Value"}) {
    const CallResult put = readOnly.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"StructedAdditionalInfo." + std::u16string(member));
  }
  // The refused puts left the value that was put earlier through the writable view.
  EXPECT_EQ(model->Value, "Значение");
}

}  // namespace

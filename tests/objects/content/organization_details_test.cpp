// The organization views: the details of the newer titles, the plain record
// of the older ones and the invoice's shipper or consignee, used late-bound.

#include "objects/content/organization_details.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/details/host_level.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/organization_info.h"
#include "core/content/old/shipper_or_consignee.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/addin/host_level_for.h"
#include "tests/objects/content/content_test_support.h"

namespace {

using core::zendra::content::old::part::ExtendedOrganizationInfo;
using core::zendra::content::old::part::OrganizationInfo;
using core::zendra::content::old::part::ShipperOrConsignee;
using namespace content_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// The text members with the model's text and presence bit.
struct ExtendedText {
  // The late-bound member name that the view answers to, also used for the scoped trace and the
  // error source.
  const char16_t* member;
  std::string ExtendedOrganizationInfo::*field;
  // The presence flag that the model raises when this member is put; the tests mask
  // model->presence with it.
  std::uint32_t bit;
};
// Eighteen text members. Type and Address are left out because Type converts through enum names
// and Address is an object, and both are checked on their own.
const ExtendedText kExtendedTexts[] = {
    {u"BoxId", &ExtendedOrganizationInfo::BoxId, ExtendedOrganizationInfo::kBoxId},
    {u"Name", &ExtendedOrganizationInfo::Name, ExtendedOrganizationInfo::kName},
    {u"Inn", &ExtendedOrganizationInfo::Inn, ExtendedOrganizationInfo::kInn},
    {u"Kpp", &ExtendedOrganizationInfo::Kpp, ExtendedOrganizationInfo::kKpp},
    {u"FnsParticipantId", &ExtendedOrganizationInfo::FnsParticipantId, ExtendedOrganizationInfo::kFnsParticipantId},
    {u"Okopf", &ExtendedOrganizationInfo::Okopf, ExtendedOrganizationInfo::kOkopf},
    {u"Okpo", &ExtendedOrganizationInfo::Okpo, ExtendedOrganizationInfo::kOkpo},
    {u"Okdp", &ExtendedOrganizationInfo::Okdp, ExtendedOrganizationInfo::kOkdp},
    {u"Phone", &ExtendedOrganizationInfo::Phone, ExtendedOrganizationInfo::kPhone},
    {u"Email", &ExtendedOrganizationInfo::Email, ExtendedOrganizationInfo::kEmail},
    {u"CorrespondentAccount", &ExtendedOrganizationInfo::CorrespondentAccount,
     ExtendedOrganizationInfo::kCorrespondentAccount},
    {u"BankAccountNumber", &ExtendedOrganizationInfo::BankAccountNumber, ExtendedOrganizationInfo::kBankAccountNumber},
    {u"BankName", &ExtendedOrganizationInfo::BankName, ExtendedOrganizationInfo::kBankName},
    {u"BankId", &ExtendedOrganizationInfo::BankId, ExtendedOrganizationInfo::kBankId},
    {u"Department", &ExtendedOrganizationInfo::Department, ExtendedOrganizationInfo::kDepartment},
    {u"AdditionalInfo", &ExtendedOrganizationInfo::AdditionalInfo, ExtendedOrganizationInfo::kAdditionalInfo},
    {u"OrganizationOrPersonInfo", &ExtendedOrganizationInfo::OrganizationOrPersonInfo,
     ExtendedOrganizationInfo::kOrganizationOrPersonInfo},
    {u"IndividualEntityRegistrationCertificate", &ExtendedOrganizationInfo::IndividualEntityRegistrationCertificate,
     ExtendedOrganizationInfo::kIndividualEntityRegistrationCertificate},
};

// Narrows each UTF-16 unit to one byte, so only ASCII survives intact; here it is used only on
// ASCII member names for traces and failure messages.
std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Pins the dispatch ids of a sample of members, from BoxId to the last one, including Address and
// Type, which are not in the text table.
TEST(ExtendedOrganizationInfo, MembersKeepTheirIds) {
  // Wrap returns a smart pointer whose raw interface (.p) goes to LateBoundObject, which calls
  // members by name; false makes the view writable.
  const LateBoundObject view(CExtendedOrganizationInfo::Wrap(std::make_shared<ExtendedOrganizationInfo>(), false).p);
  const std::pair<const char16_t*, DISPID> ids[] = {
      {u"BoxId", 0x60020000},   {u"Inn", 0x60020004},
      {u"Address", 0x60020008}, {u"FnsParticipantId", 0x60020009},
      {u"Type", 0x6002000B},    {u"IndividualEntityRegistrationCertificate", 0x60020025}};
  for (const auto& [member, expected] : ids) {
    DISPID id = 0;
    // IdOf resolves the name the way a late-bound caller does before invoking it; S_OK means the
    // view knows the name.
    EXPECT_EQ(view.IdOf(member, &id), S_OK);
    EXPECT_EQ(id, expected) << Utf8(member);
  }
}

// Walks all eighteen texts on one model, checking that each starts empty, that a put raises its
// bit and that a Cyrillic value survives the UTF-16 to UTF-8 round trip.
TEST(ExtendedOrganizationInfo, TextsRoundTripAndRaiseTheirBits) {
  auto model = std::make_shared<ExtendedOrganizationInfo>();
  const LateBoundObject view(CExtendedOrganizationInfo::Wrap(model, false).p);
  for (const ExtendedText& text : kExtendedTexts) {
    SCOPED_TRACE(Utf8(text.member));
    EXPECT_EQ(view.Get(text.member).Text(), u"");
    ASSERT_TRUE(view.Put(text.member, u"").ok());
    EXPECT_NE(model->presence & text.bit, 0u);  // an empty text is present too
    // Appending the member name makes each value unique, so Name's model field can later be
    // checked for exactly its own text.
    const std::u16string value = std::u16string(u"ООО «Ромашка» ") + text.member;
    ASSERT_TRUE(view.Put(text.member, value).ok());
    EXPECT_EQ(view.Get(text.member).Text(), value);
  }
  EXPECT_EQ(model->Name, "ООО «Ромашка» Name");
  // Putting every text leaves Type's bit down; only a put of Type itself raises it.
  EXPECT_EQ(model->presence & ExtendedOrganizationInfo::kType, 0u);
}

// Type converts between names and the model's integer by exact, case-sensitive match.
TEST(ExtendedOrganizationInfo, TypeByExactName) {
  auto model = std::make_shared<ExtendedOrganizationInfo>();
  const LateBoundObject view(CExtendedOrganizationInfo::Wrap(model, false).p);
  EXPECT_EQ(view.Get(u"Type").Text(), u"IndividualEntity");  // the model's start, its bit down
  ASSERT_TRUE(view.Put(u"Type", u"LegalEntity").ok());
  // LegalEntity maps to 1 in the model, and the put raises the Type bit.
  EXPECT_EQ(model->Type, 1);
  EXPECT_NE(model->presence & ExtendedOrganizationInfo::kType, 0u);

  // A value that differs only in case is refused; the error names the member as its source and
  // carries the rejected text after a newline.
  const CallResult lower = view.Put(u"Type", u"legalentity");
  EXPECT_EQ(lower.error(), kUnsupportedEnumValue);
  EXPECT_EQ(lower.source, u"ExtendedOrganizationInfo.Type");
  EXPECT_EQ(lower.description, u"Неверное значение перечисления\nlegalentity");
  // With an empty value nothing follows the message, not even the newline.
  const CallResult empty = view.Put(u"Type", u"");
  EXPECT_EQ(empty.description, u"Неверное значение перечисления");
  ASSERT_TRUE(view.Put(u"Type", u"ForeignEntity").ok());
  EXPECT_EQ(view.Get(u"Type").Text(), u"ForeignEntity");
  // A number that no name maps to, written straight into the model, makes the getter return an
  // empty string instead of failing.
  model->Type = 7;
  EXPECT_EQ(view.Get(u"Type").Text(), u"");
}

// A read-only view checks its flag before it converts the value, so neither a text put nor an enum
// put reaches the model.
TEST(ExtendedOrganizationInfo, ReadOnlyRefusesEveryPutBeforeConverting) {
  auto model = std::make_shared<ExtendedOrganizationInfo>();
  model->Inn = "7701234567";
  const LateBoundObject view(CExtendedOrganizationInfo::Wrap(model, true).p);
  for (const ExtendedText& text : kExtendedTexts) {
    // The source joins the view and member names, for example ExtendedOrganizationInfo.Inn for the
    // Inn entry.
    const CallResult put = view.Put(text.member, u"x");
    EXPECT_EQ(put.error(), kReadOnly) << put;
    EXPECT_EQ(put.source, u"ExtendedOrganizationInfo." + std::u16string(text.member));
  }
  // An unknown name meets the flag first.
  const CallResult type = view.Put(u"Type", u"нет такого");
  EXPECT_EQ(type.error(), kReadOnly) << type;
  EXPECT_EQ(type.description, kReadOnlyText);
  EXPECT_EQ(type.source, u"ExtendedOrganizationInfo.Type");
  // No bit was raised, and Type kept the model's starting value 2, the value that a fresh model
  // reads back as IndividualEntity.
  EXPECT_EQ(model->presence, 0u);
  EXPECT_EQ(model->Type, 2);
  // Reads still work on a read-only view and return what was set on the model before wrapping.
  EXPECT_EQ(view.Get(u"Inn").Text(), u"7701234567");

  // The address is read-only with its owner.
  const LateBoundObject address = view.Get(u"Address").Object();
  EXPECT_EQ(address.Put(u"city", u"Тверь").error(), kReadOnly);
}

// The older plain record: eleven text fields, a sole-proprietor flag and an address object kept on
// the model.
TEST(ContentOrganizationInfo, FieldsRoundTripAndTheAddressIsShared) {
  auto model = std::make_shared<OrganizationInfo>();
  const LateBoundObject view(CContentOrganizationInfo::Wrap(model, false).p);
  // These are parallel arrays: fields[i] is the model member behind members[i], so both lists must
  // keep the same order.
  std::string OrganizationInfo::*const fields[] = {&OrganizationInfo::Name,
                                                   &OrganizationInfo::Inn,
                                                   &OrganizationInfo::Kpp,
                                                   &OrganizationInfo::BankAccountNumber,
                                                   &OrganizationInfo::BankName,
                                                   &OrganizationInfo::BankId,
                                                   &OrganizationInfo::Phone,
                                                   &OrganizationInfo::Fax,
                                                   &OrganizationInfo::Okopf,
                                                   &OrganizationInfo::Okpo,
                                                   &OrganizationInfo::FnsParticipantId};
  const char16_t* const members[] = {u"Name", u"Inn",   u"Kpp",  u"BankAccountNumber", u"BankName", u"BankId", u"Phone",
                                     u"Fax",  u"Okopf", u"Okpo", u"FnsParticipantId"};
  for (std::size_t i = 0; i < std::size(members); ++i) {
    SCOPED_TRACE(Utf8(members[i]));
    EXPECT_EQ(view.Get(members[i]).Text(), u"");
    const std::u16string value = std::u16string(u"Значение ") + members[i];
    ASSERT_TRUE(view.Put(members[i], value).ok());
    EXPECT_EQ(view.Get(members[i]).Text(), value);
    // Reading through the member pointer confirms that the view wrote the model itself, converted
    // to UTF-8.
    EXPECT_EQ(model.get()->*fields[i], "Значение " + Utf8(members[i]));
  }

  EXPECT_FALSE(view.Get(u"IsSoleProprietor").Bool());
  ASSERT_TRUE(view.Put(u"IsSoleProprietor", 2).ok());  // any non-zero value is true
  EXPECT_TRUE(model->IsSoleProprietor);
  // By default a true flag reads back as VARIANT_TRUE, which is -1 in boolVal.
  EXPECT_EQ(view.Get(u"IsSoleProprietor").value.boolVal, VARIANT_TRUE);
  {
    // With the host level set to 1 for the lifetime of this block, the same true flag reads back
    // as 1 instead.
    const ztest::HostLevelFor level(1);
    EXPECT_EQ(view.Get(u"IsSoleProprietor").value.boolVal, 1);
  }

  const LateBoundObject address = view.Get(u"Address").Object();
  // A second Get returns the same object pointer, so the view hands out one address object rather
  // than a new one each time.
  EXPECT_EQ(view.Get(u"Address").Object().get(), address.get());
  // The city put goes through the address view into model->Address, not into a copy.
  ASSERT_TRUE(address.Put(u"city", u"Тверь").ok());
  EXPECT_EQ(model->Address->city, "Тверь");
  // A fresh view over the same model sees the city, so the state lives in the model and not in the
  // first view.
  const LateBoundObject other(CContentOrganizationInfo::Wrap(model, false).p);
  EXPECT_EQ(other.Get(u"Address").Object().Get(u"city").Text(), u"Тверь");
}

// Text and flag puts are both refused, and each failure names ContentOrganizationInfo together
// with the member.
TEST(ContentOrganizationInfo, ReadOnlyRefusesEveryPut) {
  auto model = std::make_shared<OrganizationInfo>();
  model->Name = "Ромашка";
  const LateBoundObject view(CContentOrganizationInfo::Wrap(model, true).p);
  const CallResult name = view.Put(u"Name", u"x");
  EXPECT_EQ(name.error(), kReadOnly);
  EXPECT_EQ(name.source, u"ContentOrganizationInfo.Name");
  const CallResult flag = view.Put(u"IsSoleProprietor", true);
  EXPECT_EQ(flag.error(), kReadOnly);
  EXPECT_EQ(flag.source, u"ContentOrganizationInfo.IsSoleProprietor");
  EXPECT_EQ(view.Put(u"FnsParticipantId", u"x").error(), kReadOnly);
  // The stored name and the flag are both unchanged after the refused puts.
  EXPECT_EQ(view.Get(u"Name").Text(), u"Ромашка");
  EXPECT_FALSE(model->IsSoleProprietor);
  // The address handed out by a read-only record refuses puts as well.
  EXPECT_EQ(view.Get(u"Address").Object().Put(u"zipCode", u"1").error(), kReadOnly);
}

// The party forwards the organization's members to its inner OrganizationInfo and keeps only
// SameAsSellerOrBuyer as its own field.
TEST(ContentShipperOrConsignee, WritesTheInnerOrganizationAndItsOwnFlag) {
  auto model = std::make_shared<ShipperOrConsignee>();
  const LateBoundObject view(CContentShipperOrConsignee::Wrap(model, false).p);
  ASSERT_TRUE(view.Put(u"Name", u"Грузоотправитель").ok());
  ASSERT_TRUE(view.Put(u"IsSoleProprietor", true).ok());
  EXPECT_EQ(model->OrganizationInfo->Name, "Грузоотправитель");
  EXPECT_TRUE(model->OrganizationInfo->IsSoleProprietor);
  // Setting the inner organization's flag leaves the party's own flag false until it is put
  // itself.
  EXPECT_FALSE(model->SameAsSellerOrBuyer);
  ASSERT_TRUE(view.Put(u"SameAsSellerOrBuyer", true).ok());
  EXPECT_TRUE(model->SameAsSellerOrBuyer);
  EXPECT_TRUE(view.Get(u"SameAsSellerOrBuyer").Bool());
  EXPECT_EQ(view.Get(u"Name").Text(), u"Грузоотправитель");
  // The address reached through the party writes into the inner organization's address.
  ASSERT_TRUE(view.Get(u"Address").Object().Put(u"street", u"Ленина").ok());
  EXPECT_EQ(model->OrganizationInfo->Address->street, "Ленина");

  // A second, read-only view over the same model that the writable view has already filled.
  const LateBoundObject readOnly(CContentShipperOrConsignee::Wrap(model, true).p);
  for (const char16_t* member : {u"SameAsSellerOrBuyer", u"IsSoleProprietor"}) {
    const CallResult put = readOnly.Put(member, false);
    EXPECT_EQ(put.error(), kReadOnly);
    EXPECT_EQ(put.source, u"ContentShipperOrConsignee." + std::u16string(member));
  }
  // Name is forwarded to the inner organization, yet the refusal is reported under the party's own
  // context.
  EXPECT_EQ(readOnly.Put(u"Name", u"x").source, u"ContentShipperOrConsignee.Name");
  EXPECT_EQ(readOnly.Get(u"Name").Text(), u"Грузоотправитель");
  EXPECT_TRUE(model->SameAsSellerOrBuyer);
}

// Calls the interfaces directly instead of through late binding, to check the out-pointer guard on
// getters.
TEST(OrganizationViews, AddressGetWithANullOutPointer) {
  ATL::CComPtr<IExtendedOrganizationInfo> extended =
      CExtendedOrganizationInfo::Wrap(std::make_shared<ExtendedOrganizationInfo>(), false);
  ATL::CComPtr<IContentOrganizationInfo> plain =
      CContentOrganizationInfo::Wrap(std::make_shared<OrganizationInfo>(), false);
  ATL::CComPtr<IContentShipperOrConsignee> party =
      CContentShipperOrConsignee::Wrap(std::make_shared<ShipperOrConsignee>(), false);
  // A null out pointer is refused with E_POINTER rather than being written through; this holds for
  // object getters and for text and flag getters alike.
  EXPECT_EQ(extended->get_Address(nullptr), E_POINTER);
  EXPECT_EQ(plain->get_Address(nullptr), E_POINTER);
  EXPECT_EQ(party->get_Address(nullptr), E_POINTER);
  EXPECT_EQ(extended->get_Inn(nullptr), E_POINTER);
  EXPECT_EQ(plain->get_IsSoleProprietor(nullptr), E_POINTER);
}

}  // namespace

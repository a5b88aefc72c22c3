// The content address object, writable and read-only, used late-bound.

#include "objects/content/content_address.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/content/common/address.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"

namespace {

using core::zendra::content::common::Address;
using ztest::CallResult;
using ztest::LateBoundObject;

// Checks the address view over a shared Address model. It covers which id each member resolves to,
// how each put lands in its own model field, how the read-only flag refuses puts, and how
// GetAddressString builds its text from the domestic or the foreign parts depending on isForeign.
// Member names resolve without regard to case. kReadOnly is the error code every refused put must
// return.
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);

// The list is in id order: MembersKeepTheirIds walks it and expects each id to be 2 above the one
// before.
const char16_t* const kTextMembers[] = {u"zipCode",  u"regionCode", u"territory", u"city",        u"locality",
                                        u"street",   u"building",   u"block",     u"apartment",   u"CountryCode",
                                        u"AddressText", u"AddressCode"};

TEST(ContentAddress, MembersKeepTheirIds) {
  const LateBoundObject address(CContentAddress::Wrap(std::make_shared<Address>(), false).p);
  // Ids start at isForeign and step by 2. The twelve text members therefore run from 0x60020002 to
  // 0x60020018, and GETADDRESSSTRING gets 0x6002001A.
  DISPID expected = 0x60020000;
  DISPID id = 0;
  EXPECT_EQ(address.IdOf(u"isForeign", &id), S_OK);
  EXPECT_EQ(id, expected);
  for (const char16_t* member : kTextMembers) {
    expected += 2;  // a setter and a getter each
    EXPECT_EQ(address.IdOf(member, &id), S_OK);
    EXPECT_EQ(id, expected);
  }
  EXPECT_EQ(address.IdOf(u"GETADDRESSSTRING", &id), S_OK);
  EXPECT_EQ(id, expected + 2);
}

TEST(ContentAddress, EachPutChangesItsOwnField) {
  auto model = std::make_shared<Address>();
  const LateBoundObject address(CContentAddress::Wrap(model, false).p);
  for (const char16_t* member : kTextMembers) {
    const std::u16string value = std::u16string(u"значение ") + member;
    ASSERT_TRUE(address.Put(member, value).ok());
    EXPECT_EQ(address.Get(member).Text(), value);
  }
  EXPECT_FALSE(address.Get(u"isForeign").Bool());  // setting the foreign parts leaves the kind alone
  // Names resolve regardless of case, so IsForeign and isForeign are the same member.
  ASSERT_TRUE(address.Put(u"IsForeign", true).ok());
  EXPECT_TRUE(model->isForeign);
  EXPECT_EQ(model->city, "значение city");
  EXPECT_EQ(model->zipCode, "значение zipCode");

  // The model's free text wins over the foreign text on reading.
  model->FreeAddressText = "одной строкой";
  ASSERT_TRUE(address.Put(u"AddressText", u"другой текст").ok());
  EXPECT_EQ(address.Get(u"AddressText").Text(), u"одной строкой");
  // The put still stores its value in the model's AddressText field; only the read prefers the
  // free text.
  EXPECT_EQ(model->AddressText, "другой текст");
}

TEST(ContentAddress, ReadOnlyRefusesEveryPut) {
  auto model = std::make_shared<Address>();
  model->city = "Нижний Тагил";
  const LateBoundObject address(CContentAddress::Wrap(model, true).p);
  for (const char16_t* member : kTextMembers) {
    const CallResult put = address.Put(member, u"x");
    EXPECT_EQ(put.error(), kReadOnly) << put;
  }
  const CallResult put = address.Put(u"isForeign", true);
  EXPECT_EQ(put.error(), kReadOnly) << put;
  EXPECT_EQ(put.description, u"Объект доступен только для чтения");
  // The source uses the member's declared spelling, IsForeign, whatever case the caller used.
  EXPECT_EQ(put.source, u"ContentAddress.IsForeign");
  EXPECT_FALSE(model->isForeign);
  EXPECT_EQ(address.Get(u"city").Text(), u"Нижний Тагил");
}

TEST(ContentAddress, AddressStringFollowsTheKindAndIgnoresTheFlag) {
  auto model = std::make_shared<Address>();
  model->zipCode = "622000";
  model->regionCode = "66";
  model->city = "Нижний Тагил";
  model->building = "5";
  model->AddressCode = "код";
  const LateBoundObject address(CContentAddress::Wrap(model, true).p);
  // GetAddressString is a call, not a put, so the read-only view still answers it.
  const CallResult text = address.Call(u"GetAddressString");
  ASSERT_TRUE(text.ok()) << text;
  EXPECT_EQ(text.vt(), VT_BSTR);
  // The region code is rendered as a name and the building gets a "дом №" prefix. AddressCode
  // plays no part in the text.
  EXPECT_EQ(text.Text(), u"622000, Свердловская область, Нижний Тагил, дом № 5");

  // The foreign parts count only once the address is foreign.
  const LateBoundObject writable(CContentAddress::Wrap(model, false).p);
  ASSERT_TRUE(writable.Put(u"CountryCode", u"498").ok());
  ASSERT_TRUE(writable.Put(u"AddressText", u"Кишинев").ok());
  EXPECT_EQ(writable.Call(u"GetAddressString").Text(), u"622000, Свердловская область, Нижний Тагил, дом № 5");
  ASSERT_TRUE(writable.Put(u"isForeign", true).ok());
  // The read-only view shares the model, so it sees isForeign set through the writable one. The
  // foreign text is the country's name followed by AddressText, and the domestic parts are left
  // out.
  EXPECT_EQ(address.Call(u"getaddressstring").Text(), u"МОЛДОВА, РЕСПУБЛИКА, Кишинев");
}

}  // namespace

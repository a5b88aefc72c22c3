/*
 * Exposes a model address to the host as IContentAddress, with a readOnly flag and a shared_ptr to
 * the address, both set in Wrap. Most text fields go through PutText and GetText, which take a
 * pointer to an Address member, so one pair of helpers serves every field. The foreign flag, the
 * address text and the combined string have their own members.
 */
#include "objects/content/content_address.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/address.h"
#include "objects/content/read_only.h"

using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::common::Address;

ATL::CComPtr<IContentAddress> CContentAddress::Wrap(std::shared_ptr<Address> address, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->address = std::move(address);
  return itf;
}

// field points to a string member of Address and is applied to *address with .*. The read-only
// test runs before the write, and context names the member for RunMember.
HRESULT CContentAddress::PutText(Field field, BSTR value, const char16_t* context) {
  return RunMember<CContentAddress>(context, [&] {
    ThrowIfReadOnly(readOnly);
    (*address).*field = FromBstr(value);
    return S_OK;
  });
}

// Gets never test readOnly.
HRESULT CContentAddress::GetText(Field field, BSTR* value, const char16_t* context) {
  return RunMember<CContentAddress>(context, [&] { return ReturnText((*address).*field, value); });
}

STDMETHODIMP CContentAddress::put_isForeign(VARIANT_BOOL value) {
  // Tests readOnly itself instead of going through PutText, because this field is a bool, not
  // text.
  return RunMember<CContentAddress>(u"ContentAddress.IsForeign", [&] {
    ThrowIfReadOnly(readOnly);
    address->isForeign = FromVariantBool(value);
    return S_OK;
  });
}

STDMETHODIMP CContentAddress::get_isForeign(VARIANT_BOOL* value) {
  return RunMember<CContentAddress>(u"ContentAddress.IsForeign",
                                    [&] { return ReturnValue(ToVariantBool(address->isForeign), value); });
}

// Each line binds one host member to one Address field and one context name. The member and field
// names are given separately, although here they always match.
#define ZENDRA_ADDRESS_TEXT(member, field, context)                                                        \
  STDMETHODIMP CContentAddress::put_##member(BSTR value) { return PutText(&Address::field, value, context); } \
  STDMETHODIMP CContentAddress::get_##member(BSTR* value) { return GetText(&Address::field, value, context); }

ZENDRA_ADDRESS_TEXT(zipCode, zipCode, u"ContentAddress.ZipCode")
ZENDRA_ADDRESS_TEXT(regionCode, regionCode, u"ContentAddress.RegionCode")
ZENDRA_ADDRESS_TEXT(territory, territory, u"ContentAddress.Territory")
ZENDRA_ADDRESS_TEXT(city, city, u"ContentAddress.City")
ZENDRA_ADDRESS_TEXT(locality, locality, u"ContentAddress.Locality")
ZENDRA_ADDRESS_TEXT(street, street, u"ContentAddress.Street")
ZENDRA_ADDRESS_TEXT(building, building, u"ContentAddress.Building")
ZENDRA_ADDRESS_TEXT(block, block, u"ContentAddress.Block")
ZENDRA_ADDRESS_TEXT(apartment, apartment, u"ContentAddress.Apartment")
ZENDRA_ADDRESS_TEXT(CountryCode, CountryCode, u"ContentAddress.CountryCode")
ZENDRA_ADDRESS_TEXT(AddressCode, AddressCode, u"ContentAddress.AddressCode")

#undef ZENDRA_ADDRESS_TEXT

// The put replaces the foreign text; the get prefers the free text that the
// model fills when it reads an address given only as one text.
STDMETHODIMP CContentAddress::put_AddressText(BSTR value) {
  return PutText(&Address::AddressText, value, u"ContentAddress.AddressText");
}

STDMETHODIMP CContentAddress::get_AddressText(BSTR* value) {
  return RunMember<CContentAddress>(u"ContentAddress.AddressText", [&] {
    // Only AddressText is written by the put. While FreeAddressText is non-empty, a put followed
    // by a get therefore returns the free text, not the value just written.
    return ReturnText(address->FreeAddressText.empty() ? address->AddressText : address->FreeAddressText, value);
  });
}

STDMETHODIMP CContentAddress::GetAddressString(BSTR* result) {
  // The combined string comes from the model's GetAddressString; this view only converts it to a
  // BSTR.
  return RunMember<CContentAddress>(u"ContentAddress.GetAddressString",
                                    [&] { return ReturnText(address->GetAddressString(), result); });
}

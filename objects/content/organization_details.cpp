/*
 * Implements three organization views that read and write their model record in place. Each Wrap
 * moves in the shared record and the flag, then builds one address view over the organization's
 * address. The newer details go through getter and setter calls on the record, while the plain
 * record and the shipper or consignee assign public fields directly. Puts run through
 * RunContentPut with the flag and gets through RunMember, each under a member name such as
 * u"ContentOrganizationInfo.Inn".
 */
#include "objects/content/organization_details.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/extended_organization_info.h"
#include "core/content/common/organization_info.h"
#include "core/content/old/shipper_or_consignee.h"
#include "core/names/signer_names.h"
#include "objects/content/content_address.h"
#include "objects/content/content_conventions.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::old::part::ExtendedOrganizationInfo;
using core::zendra::content::old::part::OrganizationInfo;
using core::zendra::content::old::part::ShipperOrConsignee;

ATL::CComPtr<IExtendedOrganizationInfo> CExtendedOrganizationInfo::Wrap(std::shared_ptr<ExtendedOrganizationInfo> info,
                                                                        bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // Read through object->info because info was moved from. The address view takes this view's
  // flag, so a read-only details view gives a read-only address.
  object->address = CContentAddress::Wrap(object->info->GetAddress(), readOnly);
  return itf;
}

// The model's setter raises the field's presence bit, for an empty text too.
#define ZENDRA_EXTENDED_TEXT(Name)                                                                     \
  STDMETHODIMP CExtendedOrganizationInfo::get_##Name(BSTR* value) {                                    \
    return RunMember<CExtendedOrganizationInfo>(u"ExtendedOrganizationInfo." #Name,                    \
                                                [&] { return ReturnText(info->Get##Name(), value); }); \
  }                                                                                                    \
  STDMETHODIMP CExtendedOrganizationInfo::put_##Name(BSTR value) {                                     \
    return RunContentPut<CExtendedOrganizationInfo>(u"ExtendedOrganizationInfo." #Name, readOnly,      \
                                                    [&] { info->Set##Name(FromBstr(value)); });        \
  }

// For example, ZENDRA_EXTENDED_TEXT(Inn) defines get_Inn, returning info->GetInn(), and put_Inn,
// calling info->SetInn(FromBstr(value)), both named u"ExtendedOrganizationInfo.Inn".
ZENDRA_EXTENDED_TEXT(BoxId)
ZENDRA_EXTENDED_TEXT(Name)
ZENDRA_EXTENDED_TEXT(Inn)
ZENDRA_EXTENDED_TEXT(Kpp)
ZENDRA_EXTENDED_TEXT(FnsParticipantId)
ZENDRA_EXTENDED_TEXT(Okopf)
ZENDRA_EXTENDED_TEXT(Okpo)
ZENDRA_EXTENDED_TEXT(Okdp)
ZENDRA_EXTENDED_TEXT(Phone)
ZENDRA_EXTENDED_TEXT(Email)
ZENDRA_EXTENDED_TEXT(CorrespondentAccount)
ZENDRA_EXTENDED_TEXT(BankAccountNumber)
ZENDRA_EXTENDED_TEXT(BankName)
ZENDRA_EXTENDED_TEXT(BankId)
ZENDRA_EXTENDED_TEXT(Department)
ZENDRA_EXTENDED_TEXT(AdditionalInfo)
ZENDRA_EXTENDED_TEXT(OrganizationOrPersonInfo)
ZENDRA_EXTENDED_TEXT(IndividualEntityRegistrationCertificate)

#undef ZENDRA_EXTENDED_TEXT

STDMETHODIMP CExtendedOrganizationInfo::get_Address(IContentAddress** value) { return ReturnObject(address.p, value); }

STDMETHODIMP CExtendedOrganizationInfo::get_Type(BSTR* value) {
  return RunMember<CExtendedOrganizationInfo>(u"ExtendedOrganizationInfo.Type", [&] {
    // The record keeps the type as a number, and EnumToString<OrganizationType> turns it into the
    // name the host sees.
    return ReturnText(EnumToString<OrganizationType>(info->GetType()), value);
  });
}

// Names compare byte for byte: "legalentity" is refused.
STDMETHODIMP CExtendedOrganizationInfo::put_Type(BSTR value) {
  return RunContentPut<CExtendedOrganizationInfo>(u"ExtendedOrganizationInfo.Type", readOnly, [&] {
    // A name with no match throws inside EnumFromStringOrThrow before SetType runs, so the old
    // type stays. A match is cast to std::int32_t for the setter.
    info->SetType(static_cast<std::int32_t>(EnumFromStringOrThrow<OrganizationType>(FromBstr(value))));
  });
}

ATL::CComPtr<IContentOrganizationInfo> CContentOrganizationInfo::Wrap(std::shared_ptr<OrganizationInfo> info,
                                                                      bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->info = std::move(info);
  // The plain record exposes Address as a field rather than through a getter.
  object->address = CContentAddress::Wrap(object->info->Address, readOnly);
  return itf;
}

STDMETHODIMP CContentOrganizationInfo::put_IsSoleProprietor(VARIANT_BOOL value) {
  // FromVariantBool turns the host's VARIANT_BOOL into the field's value, and the get below turns
  // it back with ToVariantBool.
  return RunContentPut<CContentOrganizationInfo>(u"ContentOrganizationInfo.IsSoleProprietor", readOnly,
                                                 [&] { info->IsSoleProprietor = FromVariantBool(value); });
}

STDMETHODIMP CContentOrganizationInfo::get_IsSoleProprietor(VARIANT_BOOL* value) {
  return RunMember<CContentOrganizationInfo>(u"ContentOrganizationInfo.IsSoleProprietor",
                                             [&] { return ReturnValue(ToVariantBool(info->IsSoleProprietor), value); });
}

// Assigns the public field directly, with no setter between the host and the record. For example,
// ZENDRA_ORGANIZATION_TEXT(Fax) assigns info->Fax and reads it back under
// u"ContentOrganizationInfo.Fax".
#define ZENDRA_ORGANIZATION_TEXT(Name)                                                          \
  STDMETHODIMP CContentOrganizationInfo::put_##Name(BSTR value) {                               \
    return RunContentPut<CContentOrganizationInfo>(u"ContentOrganizationInfo." #Name, readOnly, \
                                                   [&] { info->Name = FromBstr(value); });      \
  }                                                                                             \
  STDMETHODIMP CContentOrganizationInfo::get_##Name(BSTR* value) {                              \
    return RunMember<CContentOrganizationInfo>(u"ContentOrganizationInfo." #Name,               \
                                               [&] { return ReturnText(info->Name, value); });  \
  }

ZENDRA_ORGANIZATION_TEXT(Name)
ZENDRA_ORGANIZATION_TEXT(Inn)
ZENDRA_ORGANIZATION_TEXT(Kpp)
ZENDRA_ORGANIZATION_TEXT(BankAccountNumber)
ZENDRA_ORGANIZATION_TEXT(BankName)
ZENDRA_ORGANIZATION_TEXT(BankId)
ZENDRA_ORGANIZATION_TEXT(Phone)
ZENDRA_ORGANIZATION_TEXT(Fax)
ZENDRA_ORGANIZATION_TEXT(Okopf)
ZENDRA_ORGANIZATION_TEXT(Okpo)
ZENDRA_ORGANIZATION_TEXT(FnsParticipantId)

#undef ZENDRA_ORGANIZATION_TEXT

STDMETHODIMP CContentOrganizationInfo::get_Address(IContentAddress** value) { return ReturnObject(address.p, value); }

ATL::CComPtr<IContentShipperOrConsignee> CContentShipperOrConsignee::Wrap(std::shared_ptr<ShipperOrConsignee> party,
                                                                          bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->party = std::move(party);
  // The address view shares the nested OrganizationInfo's Address, in the same record that Name
  // and IsSoleProprietor below write.
  object->address = CContentAddress::Wrap(object->party->OrganizationInfo->Address, readOnly);
  return itf;
}

STDMETHODIMP CContentShipperOrConsignee::put_SameAsSellerOrBuyer(VARIANT_BOOL value) {
  // SameAsSellerOrBuyer is the only field held on the party itself; every other member here
  // reaches through party->OrganizationInfo.
  return RunContentPut<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.SameAsSellerOrBuyer", readOnly,
                                                   [&] { party->SameAsSellerOrBuyer = FromVariantBool(value); });
}

STDMETHODIMP CContentShipperOrConsignee::get_SameAsSellerOrBuyer(VARIANT_BOOL* value) {
  return RunMember<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.SameAsSellerOrBuyer", [&] {
    return ReturnValue(ToVariantBool(party->SameAsSellerOrBuyer), value);
  });
}

STDMETHODIMP CContentShipperOrConsignee::put_IsSoleProprietor(VARIANT_BOOL value) {
  return RunContentPut<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.IsSoleProprietor", readOnly, [&] {
    party->OrganizationInfo->IsSoleProprietor = FromVariantBool(value);
  });
}

STDMETHODIMP CContentShipperOrConsignee::get_IsSoleProprietor(VARIANT_BOOL* value) {
  return RunMember<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.IsSoleProprietor", [&] {
    return ReturnValue(ToVariantBool(party->OrganizationInfo->IsSoleProprietor), value);
  });
}

STDMETHODIMP CContentShipperOrConsignee::put_Name(BSTR value) {
  // Only Name and IsSoleProprietor of the nested record have members on this view; its other
  // fields are not exposed.
  return RunContentPut<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.Name", readOnly,
                                                   [&] { party->OrganizationInfo->Name = FromBstr(value); });
}

STDMETHODIMP CContentShipperOrConsignee::get_Name(BSTR* value) {
  return RunMember<CContentShipperOrConsignee>(u"ContentShipperOrConsignee.Name",
                                               [&] { return ReturnText(party->OrganizationInfo->Name, value); });
}

STDMETHODIMP CContentShipperOrConsignee::get_Address(IContentAddress** value) { return ReturnObject(address.p, value); }

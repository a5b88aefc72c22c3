/*
 * Declares the three organization views as ComClassBase classes, each made by a static Wrap from a
 * shared model record and a read-only flag. Their members pass BSTR texts, VARIANT_BOOL flags and
 * an IContentAddress view. Each address getter hands out the view Wrap made, not a new one on each
 * call.
 */
#pragma once

// The host's views of an organization taking part in a title: the details of
// the newer titles, the plain record of the older ones, and the shipper or
// consignee of an invoice. Each shares its record with the title and keeps
// one address view over the organization's address, with its own flag.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
// Only declared here; the .cpp includes the model headers that define these types.
class ExtendedOrganizationInfo;
struct OrganizationInfo;
struct ShipperOrConsignee;
}  // namespace core::zendra::content::old::part

// Details of the newer titles: text fields, an organization type given by name, and the address.
class CExtendedOrganizationInfo : public ComClassBase<CExtendedOrganizationInfo, IExtendedOrganizationInfo> {
 public:
  static ATL::CComPtr<IExtendedOrganizationInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::ExtendedOrganizationInfo> info, bool readOnly);

  STDMETHOD(get_BoxId)(BSTR* value) override;
  STDMETHOD(put_BoxId)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(put_Inn)(BSTR value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(put_Kpp)(BSTR value) override;
  // Has no put, so the host reaches the address fields through the returned view.
  STDMETHOD(get_Address)(IContentAddress** value) override;
  STDMETHOD(get_FnsParticipantId)(BSTR* value) override;
  STDMETHOD(put_FnsParticipantId)(BSTR value) override;
  // The type is a name in both directions, while the record keeps its number.
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(put_Type)(BSTR value) override;
  STDMETHOD(get_Okopf)(BSTR* value) override;
  STDMETHOD(put_Okopf)(BSTR value) override;
  STDMETHOD(get_Okpo)(BSTR* value) override;
  STDMETHOD(put_Okpo)(BSTR value) override;
  STDMETHOD(get_Okdp)(BSTR* value) override;
  STDMETHOD(put_Okdp)(BSTR value) override;
  STDMETHOD(get_Phone)(BSTR* value) override;
  STDMETHOD(put_Phone)(BSTR value) override;
  STDMETHOD(get_Email)(BSTR* value) override;
  STDMETHOD(put_Email)(BSTR value) override;
  STDMETHOD(get_CorrespondentAccount)(BSTR* value) override;
  STDMETHOD(put_CorrespondentAccount)(BSTR value) override;
  STDMETHOD(get_BankAccountNumber)(BSTR* value) override;
  STDMETHOD(put_BankAccountNumber)(BSTR value) override;
  STDMETHOD(get_BankName)(BSTR* value) override;
  STDMETHOD(put_BankName)(BSTR value) override;
  STDMETHOD(get_BankId)(BSTR* value) override;
  STDMETHOD(put_BankId)(BSTR value) override;
  STDMETHOD(get_Department)(BSTR* value) override;
  STDMETHOD(put_Department)(BSTR value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;
  STDMETHOD(get_OrganizationOrPersonInfo)(BSTR* value) override;
  STDMETHOD(put_OrganizationOrPersonInfo)(BSTR value) override;
  STDMETHOD(get_IndividualEntityRegistrationCertificate)(BSTR* value) override;
  STDMETHOD(put_IndividualEntityRegistrationCertificate)(BSTR value) override;

 private:
  // Given to every put and to the address view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::ExtendedOrganizationInfo> info;
  // Made once by Wrap over the record's address.
  ATL::CComPtr<IContentAddress> address;
};

// The plain record: text fields, the sole proprietor flag and the address. It has no type or
// email, but it has a fax.
class CContentOrganizationInfo : public ComClassBase<CContentOrganizationInfo, IContentOrganizationInfo> {
 public:
  static ATL::CComPtr<IContentOrganizationInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::OrganizationInfo> info, bool readOnly);

  STDMETHOD(put_IsSoleProprietor)(VARIANT_BOOL value) override;
  STDMETHOD(get_IsSoleProprietor)(VARIANT_BOOL* value) override;
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Inn)(BSTR value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(put_Kpp)(BSTR value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Address)(IContentAddress** value) override;
  STDMETHOD(put_BankAccountNumber)(BSTR value) override;
  STDMETHOD(get_BankAccountNumber)(BSTR* value) override;
  STDMETHOD(put_BankName)(BSTR value) override;
  STDMETHOD(get_BankName)(BSTR* value) override;
  STDMETHOD(put_BankId)(BSTR value) override;
  STDMETHOD(get_BankId)(BSTR* value) override;
  STDMETHOD(put_Phone)(BSTR value) override;
  STDMETHOD(get_Phone)(BSTR* value) override;
  STDMETHOD(put_Fax)(BSTR value) override;
  STDMETHOD(get_Fax)(BSTR* value) override;
  STDMETHOD(put_Okopf)(BSTR value) override;
  STDMETHOD(get_Okopf)(BSTR* value) override;
  STDMETHOD(put_Okpo)(BSTR value) override;
  STDMETHOD(get_Okpo)(BSTR* value) override;
  STDMETHOD(put_FnsParticipantId)(BSTR value) override;
  STDMETHOD(get_FnsParticipantId)(BSTR* value) override;

 private:
  // Given to every put and to the address view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::OrganizationInfo> info;
  // Made once by Wrap over info->Address.
  ATL::CComPtr<IContentAddress> address;
};

// The shipper or consignee: a flag of its own, plus the name, sole proprietor flag and address of
// its nested organization record.
class CContentShipperOrConsignee : public ComClassBase<CContentShipperOrConsignee, IContentShipperOrConsignee> {
 public:
  static ATL::CComPtr<IContentShipperOrConsignee> Wrap(
      std::shared_ptr<core::zendra::content::old::part::ShipperOrConsignee> party, bool readOnly);

  STDMETHOD(put_SameAsSellerOrBuyer)(VARIANT_BOOL value) override;
  STDMETHOD(get_SameAsSellerOrBuyer)(VARIANT_BOOL* value) override;
  STDMETHOD(put_IsSoleProprietor)(VARIANT_BOOL value) override;
  STDMETHOD(get_IsSoleProprietor)(VARIANT_BOOL* value) override;
  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Address)(IContentAddress** value) override;

 private:
  // Given to every put and to the address view.
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::ShipperOrConsignee> party;
  // Made once by Wrap over party->OrganizationInfo->Address.
  ATL::CComPtr<IContentAddress> address;
};

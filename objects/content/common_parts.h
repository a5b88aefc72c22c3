#pragma once

// The host's views of parts that several newer titles share: the other
// issuer, a payment document, the shipper of a transfer document and one
// pair of structured additional information. Each shares its record with
// the title; a read-only view refuses every put.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
class OtherIssuer;
struct PaymentDocument;
class Shipper;
struct StructedAdditionalInfo;
}  // namespace core::zendra::content::old::part

class COtherIssuer : public ComClassBase<COtherIssuer, IOtherIssuer> {
 public:
  static ATL::CComPtr<IOtherIssuer> Wrap(std::shared_ptr<core::zendra::content::old::part::OtherIssuer> issuer,
                                         bool readOnly);

  STDMETHOD(get_EmployeePosition)(BSTR* value) override;
  STDMETHOD(put_EmployeePosition)(BSTR value) override;
  STDMETHOD(get_EmployeeInfo)(BSTR* value) override;
  STDMETHOD(put_EmployeeInfo)(BSTR value) override;
  STDMETHOD(get_OrganizationName)(BSTR* value) override;
  STDMETHOD(put_OrganizationName)(BSTR value) override;
  STDMETHOD(get_OrganizationBase)(BSTR* value) override;
  STDMETHOD(put_OrganizationBase)(BSTR value) override;
  STDMETHOD(get_EmployeeBase)(BSTR* value) override;
  STDMETHOD(put_EmployeeBase)(BSTR value) override;
  STDMETHOD(get_Surname)(BSTR* value) override;
  STDMETHOD(put_Surname)(BSTR value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(put_FirstName)(BSTR value) override;
  STDMETHOD(get_Patronymic)(BSTR* value) override;
  STDMETHOD(put_Patronymic)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::OtherIssuer> issuer;
};

class CPaymentDocument : public ComClassBase<CPaymentDocument, IPaymentDocument> {
 public:
  static ATL::CComPtr<IPaymentDocument> Wrap(
      std::shared_ptr<core::zendra::content::old::part::PaymentDocument> document, bool readOnly);
  // An owner's collection element: VT_DISPATCH of a new view.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::PaymentDocument> document,
                                        bool readOnly);
  // A new view of a document just added to the owner's list, appended to
  // the owner's collection.
  static ATL::CComPtr<IPaymentDocument> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::PaymentDocument> document,
      bool readOnly);

  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::PaymentDocument> document;
};

class CShipper : public ComClassBase<CShipper, IShipper> {
 public:
  // The organization's view is made here, with the same flag, and kept.
  static ATL::CComPtr<IShipper> Wrap(std::shared_ptr<core::zendra::content::old::part::Shipper> shipper, bool readOnly);

  STDMETHOD(get_SameAsSeller)(VARIANT_BOOL* value) override;
  STDMETHOD(put_SameAsSeller)(VARIANT_BOOL value) override;
  STDMETHOD(get_OrganizationInfo)(IExtendedOrganizationInfo** value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Shipper> shipper;
  ATL::CComPtr<IExtendedOrganizationInfo> organizationInfo;
};

class CStructedAdditionalInfo : public ComClassBase<CStructedAdditionalInfo, IStructedAdditionalInfo> {
 public:
  static ATL::CComPtr<IStructedAdditionalInfo> Wrap(
      std::shared_ptr<core::zendra::content::old::part::StructedAdditionalInfo> info, bool readOnly);
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::StructedAdditionalInfo> info,
                                        bool readOnly);
  static ATL::CComPtr<IStructedAdditionalInfo> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::old::part::StructedAdditionalInfo> info,
      bool readOnly);

  STDMETHOD(put_Key)(BSTR value) override;
  STDMETHOD(get_Key)(BSTR* value) override;
  STDMETHOD(put_Value)(BSTR value) override;
  STDMETHOD(get_Value)(BSTR* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::StructedAdditionalInfo> info;
};

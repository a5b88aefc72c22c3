#pragma once

// The host's views of three small parts that several titles share: the
// identifier of an informational file with its structured additional
// information, the increase or decrease of one correction line's amounts,
// and the power of attorney under which someone signed or accepted a title.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
class AdditionalInfoId;
struct AmountsDiff;
class Attorney;
}  // namespace core::zendra::content::old::part

class CAdditionalInfoId : public ComClassBase<CAdditionalInfoId, IAdditionalInfoId> {
 public:
  // The collection of the part's structured information is made here, each
  // element with the same flag.
  static ATL::CComPtr<IAdditionalInfoId> Wrap(std::shared_ptr<core::zendra::content::old::part::AdditionalInfoId> id,
                                              bool readOnly);

  STDMETHOD(get_InfoFileId)(BSTR* value) override;
  STDMETHOD(put_InfoFileId)(BSTR value) override;
  STDMETHOD(get_StructedAdditionalInfos)(IValueCollection** value) override;
  STDMETHOD(AddStructedAdditionalInfo)(IStructedAdditionalInfo** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::AdditionalInfoId> id;
  ATL::CComPtr<IValueCollection> structedAdditionalInfos;
};

// Every amount is a number that also takes its text.
class CAmountsDiff : public ComClassBase<CAmountsDiff, IAmountsDiff> {
 public:
  static ATL::CComPtr<IAmountsDiff> Wrap(std::shared_ptr<core::zendra::content::old::part::AmountsDiff> diff,
                                         bool readOnly);

  STDMETHOD(put_Excise)(BSTR value) override;
  STDMETHOD(get_Excise)(BSTR* value) override;
  STDMETHOD(put_TotalWithVatExcluded)(VARIANT value) override;
  STDMETHOD(get_TotalWithVatExcluded)(VARIANT* value) override;
  STDMETHOD(put_Vat)(VARIANT value) override;
  STDMETHOD(get_Vat)(VARIANT* value) override;
  STDMETHOD(put_Total)(VARIANT value) override;
  STDMETHOD(get_Total)(VARIANT* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::AmountsDiff> diff;
};

class CAttorney : public ComClassBase<CAttorney, IAttorney> {
 public:
  // The issuer's and the recipient's views are made here, with the same
  // flag, and kept.
  static ATL::CComPtr<IAttorney> Wrap(std::shared_ptr<core::zendra::content::old::part::Attorney> attorney,
                                      bool readOnly);

  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(get_Issuer)(IOfficial** value) override;
  STDMETHOD(put_IssuerAdditionalInfo)(BSTR value) override;
  STDMETHOD(get_IssuerAdditionalInfo)(BSTR* value) override;
  STDMETHOD(put_IssuerOrganizationName)(BSTR value) override;
  STDMETHOD(get_IssuerOrganizationName)(BSTR* value) override;
  STDMETHOD(get_Recipient)(IOfficial** value) override;
  STDMETHOD(put_RecipientAdditionalInfo)(BSTR value) override;
  STDMETHOD(get_RecipientAdditionalInfo)(BSTR* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Attorney> attorney;
  ATL::CComPtr<IOfficial> issuer;
  ATL::CComPtr<IOfficial> recipient;
};

#pragma once

// The host's views of extended signers and their details: a signer of a
// title, patch or task; its full details; and the part of the details that a
// box posts to the service. Each wraps a core record shared with its owner,
// so a change through the view is a change of the owner's record. A
// read-only view refuses every put.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::common {
class ExtendedSigner;
class ExtendedSignerDetails;
}  // namespace core::zendra::content::common

class CValueCollection;

class CExtendedSignerDetails : public ComClassBase<CExtendedSignerDetails, IExtendedSignerDetails> {
 public:
  static ATL::CComPtr<IExtendedSignerDetails> Wrap(
      std::shared_ptr<core::zendra::content::common::ExtendedSignerDetails> details, bool readOnly);

  STDMETHOD(get_Surname)(BSTR* value) override;
  STDMETHOD(put_Surname)(BSTR value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(put_FirstName)(BSTR value) override;
  STDMETHOD(get_Patronymic)(BSTR* value) override;
  STDMETHOD(put_Patronymic)(BSTR value) override;
  STDMETHOD(get_JobTitle)(BSTR* value) override;
  STDMETHOD(put_JobTitle)(BSTR value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(put_Inn)(BSTR value) override;
  STDMETHOD(get_RegistrationCertificate)(BSTR* value) override;
  STDMETHOD(put_RegistrationCertificate)(BSTR value) override;
  STDMETHOD(get_SignerType)(BSTR* value) override;
  STDMETHOD(put_SignerType)(BSTR value) override;
  STDMETHOD(get_OrganizationName)(BSTR* value) override;
  STDMETHOD(put_OrganizationName)(BSTR value) override;
  STDMETHOD(get_SignerInfo)(BSTR* value) override;
  STDMETHOD(put_SignerInfo)(BSTR value) override;
  STDMETHOD(get_Powers)(BSTR* value) override;
  STDMETHOD(put_Powers)(BSTR value) override;
  STDMETHOD(get_Status)(BSTR* value) override;
  STDMETHOD(put_Status)(BSTR value) override;
  STDMETHOD(get_PowersBase)(BSTR* value) override;
  STDMETHOD(put_PowersBase)(BSTR value) override;
  STDMETHOD(get_OrganizationPowersBase)(BSTR* value) override;
  STDMETHOD(put_OrganizationPowersBase)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::ExtendedSignerDetails> details;
};

class CExtendedSignerDetailsToPost
    : public ComClassBase<CExtendedSignerDetailsToPost, IExtendedSignerDetailsToPost> {
 public:
  static ATL::CComPtr<IExtendedSignerDetailsToPost> Wrap(
      std::shared_ptr<core::zendra::content::common::ExtendedSignerDetails> details, bool readOnly);

  STDMETHOD(get_JobTitle)(BSTR* value) override;
  STDMETHOD(put_JobTitle)(BSTR value) override;
  STDMETHOD(get_RegistrationCertificate)(BSTR* value) override;
  STDMETHOD(put_RegistrationCertificate)(BSTR value) override;
  STDMETHOD(get_SignerType)(BSTR* value) override;
  STDMETHOD(put_SignerType)(BSTR value) override;
  STDMETHOD(get_SignerInfo)(BSTR* value) override;
  STDMETHOD(put_SignerInfo)(BSTR value) override;
  STDMETHOD(get_Powers)(BSTR* value) override;
  STDMETHOD(put_Powers)(BSTR value) override;
  STDMETHOD(get_Status)(BSTR* value) override;
  STDMETHOD(put_Status)(BSTR value) override;
  STDMETHOD(get_PowersBase)(BSTR* value) override;
  STDMETHOD(put_PowersBase)(BSTR value) override;
  STDMETHOD(get_OrganizationPowersBase)(BSTR* value) override;
  STDMETHOD(put_OrganizationPowersBase)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::ExtendedSignerDetails> details;
};

class CExtendedSigner : public ComClassBase<CExtendedSigner, IExtendedSigner> {
 public:
  // The signer's details view is made here, with the same flag, and kept.
  static ATL::CComPtr<IExtendedSigner> Wrap(std::shared_ptr<core::zendra::content::common::ExtendedSigner> signer,
                                            bool readOnly);
  // A writable view of the signer, appended to `collection` and returned.
  static ATL::CComPtr<IExtendedSigner> WrapIntoCollection(
      CValueCollection& collection, std::shared_ptr<core::zendra::content::common::ExtendedSigner> signer);
  // An owner's collection element: VT_DISPATCH of a new view with the flag.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::common::ExtendedSigner> signer,
                                        bool readOnly);
  // A new view of a signer just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IExtendedSigner> WrapAndAppend(
      IValueCollection* collection, std::shared_ptr<core::zendra::content::common::ExtendedSigner> signer,
      bool readOnly);

  STDMETHOD(get_BoxId)(BSTR* value) override;
  STDMETHOD(put_BoxId)(BSTR value) override;
  STDMETHOD(get_CertificateThumbprint)(BSTR* value) override;
  STDMETHOD(put_CertificateThumbprint)(BSTR value) override;
  STDMETHOD(get_SignerDetails)(IExtendedSignerDetails** value) override;

  const std::shared_ptr<core::zendra::content::common::ExtendedSigner>& Record() const { return signer; }

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::ExtendedSigner> signer;
  ATL::CComPtr<IExtendedSignerDetails> signerDetails;
};

#pragma once

// Views of X.509 certificates: a certificate as the system holds it, the same
// with the service's verdict, and the date of that verdict. Each answers its
// own interface only; a verified view does not answer ICertificateInfo,
// though its interface extends it.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/domain/certificate/verified_certificate.h"
#include "foundation/core/utils/datetime.h"

namespace core::utils::crypto {
class Certificate;
}

// The members both certificate views share, over the certificate that
// CertificateRecord() gives; OwnerType and IsQualifiedElectronicSignature are
// left to each view.
template <class CX, class IX>
class CertificateViewBase : public ComClassBase<CX, IX> {
 public:
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_JobTitle)(BSTR* value) override;
  STDMETHOD(get_OrganizationName)(BSTR* value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_IssuerName)(BSTR* value) override;
  STDMETHOD(get_BeginDate)(DATE* value) override;
  STDMETHOD(get_EndDate)(DATE* value) override;
  STDMETHOD(get_Thumbprint)(BSTR* value) override;
  STDMETHOD(get_SerialNumber)(BSTR* value) override;
  STDMETHOD(get_CanEncrypt)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Algorithm)(BSTR* value) override;
  STDMETHOD(get_AlgorithmOID)(BSTR* value) override;
  STDMETHOD(get_IsBrisel)(VARIANT_BOOL* value) override;
  STDMETHOD(SetPin)(BSTR pin) override;

 protected:
  const core::utils::crypto::Certificate& Record() const { return *static_cast<const CX*>(this)->CertificateRecord(); }
  HRESULT OwnerTypeName(int ownerType, BSTR* value);
};

class CCertificateInfo : public CertificateViewBase<CCertificateInfo, ICertificateInfo> {
 public:
  // Raises E_COM_CREATE_APP_DISPATCH for an empty pointer.
  static ATL::CComPtr<ICertificateInfo> Wrap(const std::shared_ptr<core::utils::crypto::Certificate>& certificate);
  // The certificate (the same record) behind a certificate view of this
  // component that the host passes back, following a by-reference VARIANT.
  // A null object raises the ComException of E_POINTER, anything else
  // E_INTERFACE_CAST.
  static std::shared_ptr<core::utils::crypto::Certificate> FromVariant(const VARIANT& value);

  STDMETHOD(get_OwnerType)(BSTR* value) override;
  STDMETHOD(get_IsQualifiedElectronicSignature)(VARIANT_BOOL* value) override;

  const std::shared_ptr<core::utils::crypto::Certificate>& CertificateRecord() const { return certificate; }

 private:
  std::shared_ptr<core::utils::crypto::Certificate> certificate;
};

// The verdict's date, as the service gave it (UTC); the verdict's flag and
// owner type are shown by the verified certificate's own members.
class CVerificationInfo : public ComClassBase<CVerificationInfo, IVerificationInfo> {
 public:
  static ATL::CComPtr<IVerificationInfo> Wrap(const core::utils::DateTime& verificationDate);

  STDMETHOD(get_VerificationDate)(DATE* value) override;

 private:
  core::utils::DateTime verificationDate;
};

class CVerifiedCertificateInfo : public CertificateViewBase<CVerifiedCertificateInfo, IVerifiedCertificateInfo> {
 public:
  // As CCertificateInfo::Wrap, also for a verdict without a certificate.
  static ATL::CComPtr<IVerifiedCertificateInfo> Wrap(
      std::shared_ptr<core::zendra::certificate::VerifiedCertificate> verified);

  STDMETHOD(get_OwnerType)(BSTR* value) override;
  STDMETHOD(get_IsQualifiedElectronicSignature)(VARIANT_BOOL* value) override;
  STDMETHOD(get_VerificationInfo)(IVerificationInfo** value) override;

  const std::shared_ptr<core::utils::crypto::Certificate>& GetCertificate() const;
  const std::shared_ptr<core::utils::crypto::Certificate>& CertificateRecord() const { return GetCertificate(); }

 private:
  std::shared_ptr<core::zendra::certificate::VerifiedCertificate> verified;
  ATL::CComPtr<IVerificationInfo> verificationInfo;
};

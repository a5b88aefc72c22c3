/*
 * Host-facing views over a certificate record. Each getter in the shared template reads through
 * Record(), which casts to the concrete view and dereferences its CertificateRecord(): a plain
 * view keeps the certificate itself, and a verified view takes it from its verdict. The two views
 * differ only in where the owner type and the qualified flag come from, the certificate or the
 * verdict. FromVariant takes a view the host passes back to the record behind it, and SetPin
 * writes into that same record.
 */
#include "objects/session/certificate_info.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "core/names/settings_names.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::utils::crypto::Certificate;

// Every getter passes its own member name to RunMember and reads the record again on each call, so
// nothing is cached in the view.
template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_Name(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.Name", [&] { return ReturnText(Record().GetSubject().Name, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_JobTitle(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.JobTitle", [&] { return ReturnText(Record().GetSubject().JobTitle, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_OrganizationName(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.OrganizationName",
                       [&] { return ReturnText(Record().GetSubject().OrganizationName, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_Inn(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.INN", [&] { return ReturnText(Record().GetSubject().Inn, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_Kpp(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.KPP", [&] { return ReturnText(Record().GetSubject().Kpp, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_IssuerName(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.IssuerName", [&] { return ReturnText(Record().GetIssuer().Name, value); });
}

// Both validity dates are moved to local time before they become a DATE; the verification date
// below is not.
template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_BeginDate(DATE* value) {
  return RunMember<CX>(u"CertificateInfo.BeginDate",
                       [&] { return ReturnValue(ToVariantTime(Record().GetBeginDate().ToLocalTime()), value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_EndDate(DATE* value) {
  return RunMember<CX>(u"CertificateInfo.EndDate",
                       [&] { return ReturnValue(ToVariantTime(Record().GetEndDate().ToLocalTime()), value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_Thumbprint(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.Thumbprint", [&] { return ReturnText(Record().GetThumbprint(), value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_SerialNumber(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.SerialNumber",
                       [&] { return ReturnText(Record().GetSerialNumber(), value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_CanEncrypt(VARIANT_BOOL* value) {
  return RunMember<CX>(u"CertificateInfo.CanEncrypt",
                       [&] { return ReturnValue(ToVariantBool(Record().CanEncrypt()), value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_Algorithm(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.Algorithm", [&] { return ReturnText(Record().GetAlgorithm().name, value); });
}

template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_AlgorithmOID(BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.AlgorithmOID", [&] { return ReturnText(Record().GetAlgorithm().oid, value); });
}

// Answers true for every certificate; the record is never read.
template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::get_IsBrisel(VARIANT_BOOL* value) {
  return RunMember<CX>(u"CertificateInfo.IsBrisel", [&] { return ReturnValue(ToVariantBool(true), value); });
}

// The record is shared: the PIN reaches every signing and decryption with it.
template <class CX, class IX>
STDMETHODIMP CertificateViewBase<CX, IX>::SetPin(BSTR pin) {
  return RunMember<CX>(u"CertificateInfo.SetPin", [&] {
    std::string text = FromBstr(pin);
    static_cast<CX*>(this)->CertificateRecord()->SetPin(text);
    // Overwrites the local copy with as many zero characters as it held, so the PIN text is not
    // left in that copy.
    text.assign(text.size(), '\0');
    return S_OK;
  });
}

// Both views share this name lookup and feed it different numbers: the certificate's own owner
// type, or the verdict's result code.
template <class CX, class IX>
HRESULT CertificateViewBase<CX, IX>::OwnerTypeName(int ownerType, BSTR* value) {
  return RunMember<CX>(u"CertificateInfo.OwnerType",
                       [&] { return ReturnText(EnumToString<CertificateOwnerType>(ownerType), value); });
}

// The template's members are defined only in this file, so only the two views listed here get
// them; a third view needs its own line here or it fails to link.
template class CertificateViewBase<CCertificateInfo, ICertificateInfo>;
template class CertificateViewBase<CVerifiedCertificateInfo, IVerifiedCertificateInfo>;

// Throws before any instance is made, so no view ever holds an empty pointer.
ATL::CComPtr<ICertificateInfo> CCertificateInfo::Wrap(const std::shared_ptr<Certificate>& certificate) {
  if (!certificate) throw core::utils::exception::Exception(addin::errors::E_COM_CREATE_APP_DISPATCH);
  // CreateInstance returns both the interface that is handed out and the object whose fields are
  // filled in before it is returned.
  auto [itf, object] = CreateInstance();
  object->certificate = certificate;
  return itf;
}

std::shared_ptr<Certificate> CCertificateInfo::FromVariant(const VARIANT& value) {
  // Only views made by this component: the object behind the interface is
  // confirmed to be ours before its record is read.
  ATL::CComVariant plain = DerefVariant(value);
  // A dispatch VARIANT holding null gets E_POINTER, which keeps it apart from a value of the wrong
  // kind.
  if (plain.vt == VT_DISPATCH && plain.pdispVal == nullptr) {
    addin::details::errors::ThrowComException(E_POINTER, addin::errors::E_COM_ERROR);
  }
  // Anything that is not a dispatch, such as a string or a number, falls through to
  // E_INTERFACE_CAST.
  if (plain.vt == VT_DISPATCH) {
    // The plain view is tried first, then the verified one; either way the shared record is
    // returned, so a PIN set on the view is already in it.
    if (auto* view = OwnObject<CCertificateInfo>(plain.pdispVal)) return view->certificate;
    if (auto* view = OwnObject<CVerifiedCertificateInfo>(plain.pdispVal)) return view->GetCertificate();
  }
  throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
}

// The member name for errors comes from OwnerTypeName, which runs under
// "CertificateInfo.OwnerType".
STDMETHODIMP CCertificateInfo::get_OwnerType(BSTR* value) { return OwnerTypeName(certificate->GetOwnerType(), value); }

// The qualified flag is read from the certificate itself, not from any verdict.
STDMETHODIMP CCertificateInfo::get_IsQualifiedElectronicSignature(VARIANT_BOOL* value) {
  return RunMember<CCertificateInfo>(u"CertificateInfo.IsQualifiedElectronicSignature",
                                     [&] { return ReturnValue(ToVariantBool(certificate->IsQualified()), value); });
}

// Keeps the date exactly as it is given; no conversion is done here.
ATL::CComPtr<IVerificationInfo> CVerificationInfo::Wrap(const core::utils::DateTime& verificationDate) {
  auto [itf, object] = CreateInstance();
  object->verificationDate = verificationDate;
  return itf;
}

// Converted without ToLocalTime, so the host sees the date in the time zone the service gave it.
STDMETHODIMP CVerificationInfo::get_VerificationDate(DATE* value) {
  return RunMember<CVerificationInfo>(u"VerificationInfo.VerificationDate",
                                      [&] { return ReturnValue(ToVariantTime(verificationDate), value); });
}

// Rejects both an empty verdict and a verdict with no certificate, because every shared getter
// dereferences the certificate.
ATL::CComPtr<IVerifiedCertificateInfo> CVerifiedCertificateInfo::Wrap(
    std::shared_ptr<core::zendra::certificate::VerifiedCertificate> verified) {
  if (!verified || !verified->GetCertificate()) {
    throw core::utils::exception::Exception(addin::errors::E_COM_CREATE_APP_DISPATCH);
  }
  auto [itf, object] = CreateInstance();
  object->verified = std::move(verified);
  // The verification child is built once here, so every read of VerificationInfo returns that same
  // object.
  object->verificationInfo = CVerificationInfo::Wrap(object->verified->GetVerificationDate());
  return itf;
}

// The reference points into the verdict and stays valid only while the verdict held in `verified`
// is alive.
const std::shared_ptr<Certificate>& CVerifiedCertificateInfo::GetCertificate() const {
  return verified->GetCertificate();
}

// The owner type shown is the verdict's result code, not the certificate's own owner type.
STDMETHODIMP CVerifiedCertificateInfo::get_OwnerType(BSTR* value) {
  return OwnerTypeName(verified->GetResultCode(), value);
}

// The qualified flag is the verdict's result flag, not the certificate's own IsQualified.
STDMETHODIMP CVerifiedCertificateInfo::get_IsQualifiedElectronicSignature(VARIANT_BOOL* value) {
  return RunMember<CVerifiedCertificateInfo>(u"CertificateInfo.IsQualifiedElectronicSignature",
                                             [&] { return ReturnValue(ToVariantBool(verified->GetResultFlag()), value); });
}

// Not wrapped in RunMember: it only hands out the child made in Wrap.
STDMETHODIMP CVerifiedCertificateInfo::get_VerificationInfo(IVerificationInfo** value) {
  return ReturnObject(verificationInfo.p, value);
}

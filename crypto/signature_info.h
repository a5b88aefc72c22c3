#pragma once

// The signer, signing time and time-stamp time of a detached CMS signature,
// read with the system's own ASN.1 library. Nothing is verified here.

#include <cstddef>
#include <memory>
#include <optional>

#include "crypto/certificate.h"

namespace asn1::pkcs7 {
class Attribute;
class SignedData;
}  // namespace asn1::pkcs7

namespace asn1::pkix {
template <class T>
class ToBeSigned;
namespace cert {
class CertificateInfo;
}
}  // namespace asn1::pkix

namespace asn1 {
template <class T>
class SetOf;
}

namespace core::utils::crypto {

class SignatureInfo {
 public:
  explicit SignatureInfo(std::shared_ptr<Certificate> certificate) : signerCertificate(std::move(certificate)) {}

  // The time-stamp time in local time, for the document objects.
  core::utils::DateTime GetTimeStampTime() const { return timeStampTime.ToLocalTime(); }

  std::shared_ptr<Certificate> signerCertificate;  // empty when the signature does not carry it
  core::utils::DateTime signingTime;
  core::utils::DateTime timeStampTime;
};

// Empty when the outer decode is incomplete or there is no signer; an
// encoding that the decoders reject throws asn1::Asn1Exception.
std::optional<SignatureInfo> ParseSignature(std::size_t size, const std::byte* data);
std::shared_ptr<Certificate> FindSignerCertificate(const asn1::pkcs7::SignedData& signedData);
core::utils::DateTime GetSigningTime(const asn1::SetOf<asn1::pkcs7::Attribute>& signedAttributes);
core::utils::DateTime GetTimeStampTime(const asn1::SetOf<asn1::pkcs7::Attribute>& unsignedAttributes);
std::shared_ptr<Certificate> MakeCertificate(asn1::pkix::ToBeSigned<asn1::pkix::cert::CertificateInfo>& certificate);

}  // namespace core::utils::crypto

/*
 * Decodes a CMS ContentInfo holding SignedData and reports on its first signer only. The signer's
 * certificate is searched by serial number, first among the embedded certificates and then in a
 * certificate-values unsigned attribute. A match is re-encoded with the BER encoder to build a
 * Certificate. The signing time comes from a signed attribute, and the time-stamp time from the
 * TSTInfo inside a time-stamp token. A missing time becomes a default asn1::Time read as UTC.
 */
#include "crypto/signature_info.h"

#include "crypto/asn1/encoder.h"
#include "crypto/asn1/io/writer.h"
#include "crypto/asn1/pkcs7/signed_data.h"

namespace core::utils::crypto {

namespace {

constexpr const char* kSigningTime = "1.2.840.113549.1.9.5";
constexpr const char* kTimeStampToken = "1.2.840.113549.1.9.16.2.14";
constexpr const char* kCertificateValues = "1.2.840.113549.1.9.16.2.23";

core::utils::DateTime ToDateTime(const asn1::Time& time) { return core::utils::DateTime(time, core::utils::DateTime::kUtc); }

asn1::Time DecodeTime(const asn1::Any& value) {
  return asn1::decode_value<asn1::Time, asn1::TimeDecoder>(asn1::any_tag, value.bytes.data(), value.bytes.size());
}

// A decoded ContentInfo of SignedData, when the whole value was there.
std::optional<asn1::pkcs7::ContentInfo<asn1::pkcs7::SignedData>> DecodeSignedData(const std::uint8_t* data,
                                                                                   std::size_t size) {
  asn1::ValueEventHandler<asn1::pkcs7::ContentInfo<asn1::pkcs7::SignedData>> handler;
  asn1::pkcs7::SignedDataContentInfoDecoder decoder(asn1::tags::sequence, &handler);
  decoder.decode(data, size);
  if (!decoder.is_complete()) return std::nullopt;
  return std::move(handler.value);
}

}  // namespace

std::shared_ptr<Certificate> MakeCertificate(asn1::pkix::ToBeSigned<asn1::pkix::cert::CertificateInfo>& certificate) {
  asn1::BerEncoder encoder;
  asn1::io::BufferedWriter writer;
  // The to-be-signed certificate is encoded back into bytes, which are then copied into the new
  // Certificate.
  certificate.encode(encoder, writer);
  const auto* bytes = reinterpret_cast<const std::byte*>(writer.buffer.data());
  return std::make_shared<Certificate>(std::vector<std::byte>(bytes, bytes + writer.buffer.size()));
}

std::shared_ptr<Certificate> FindSignerCertificate(const asn1::pkcs7::SignedData& constSignedData) {
  // The encoder needs mutable values; the certificates are encoded as they were decoded.
  auto& signedData = const_cast<asn1::pkcs7::SignedData&>(constSignedData);
  if (signedData.signerInfos.elements.empty()) return nullptr;
  const auto& signer = signedData.signerInfos.elements.front();
  if (signer.version.to_int64() != 1) return nullptr;  // not identified by issuer and serial number
  // Matching uses only the serial number as a 64-bit integer, not the issuer, and the first
  // certificate with that serial wins.
  const std::int64_t serial = signer.sid.serialNumber.to_int64();
  if (signedData.certificates) {
    for (auto& certificate : signedData.certificates->elements)
      if (certificate.tbs.serialNumber.to_int64() == serial) return MakeCertificate(certificate);
  }
  if (signer.unsignedAttrs) {
    for (const auto& attribute : signer.unsignedAttrs->elements) {
      if (attribute.attrType.to_string() != kCertificateValues) continue;
      for (const auto& value : attribute.attrValues.elements) {
        auto certificates =
            asn1::decode_value<asn1::SequenceOf<asn1::pkix::cert::Certificate>,
                               asn1::SequenceOfDecoder<asn1::pkix::cert::CertificateDecoder, asn1::pkix::cert::Certificate>>(
                asn1::tags::sequence, value.bytes.data(), value.bytes.size());
        for (auto& certificate : certificates.elements)
          if (certificate.tbs.serialNumber.to_int64() == serial) return MakeCertificate(certificate);
      }
      // Only the first certificate-values attribute is examined; later ones are never reached.
      break;
    }
  }
  return nullptr;
}

core::utils::DateTime GetSigningTime(const asn1::SetOf<asn1::pkcs7::Attribute>& signedAttributes) {
  for (const auto& attribute : signedAttributes.elements) {
    if (attribute.attrType.to_string() == kSigningTime && !attribute.attrValues.elements.empty())
      return ToDateTime(DecodeTime(attribute.attrValues.elements.front()));
  }
  return ToDateTime(asn1::Time());
}

core::utils::DateTime GetTimeStampTime(const asn1::SetOf<asn1::pkcs7::Attribute>& unsignedAttributes) {
  for (const auto& attribute : unsignedAttributes.elements) {
    if (attribute.attrType.to_string() != kTimeStampToken || attribute.attrValues.elements.empty()) continue;
    const auto& token = attribute.attrValues.elements.front().bytes;
    const auto decoded = DecodeSignedData(token.data(), token.size());
    // A token that does not decode, or that has no encapsulated content, is skipped, and the next
    // attribute is tried.
    if (!decoded || !decoded->content || !decoded->content->encapContentInfo.eContent) continue;
    const auto& tstInfo = decoded->content->encapContentInfo.eContent->bytes;
    const auto fields = asn1::decode_value<asn1::SequenceOf<asn1::Any>, asn1::SequenceOfDecoder<asn1::AnyDecoder, asn1::Any>>(
        asn1::tags::sequence, tstInfo.data(), tstInfo.size());
    // In the TSTInfo sequence of RFC 3161, the fifth field is genTime, the time the token was
    // issued.
    if (fields.elements.size() > 4) return ToDateTime(DecodeTime(fields.elements[4]));
  }
  return ToDateTime(asn1::Time());
}

std::optional<SignatureInfo> ParseSignature(std::size_t size, const std::byte* data) {
  auto decoded = DecodeSignedData(reinterpret_cast<const std::uint8_t*>(data), size);
  // A failed decode, missing content or an empty signer list gives no result. A missing signer
  // certificate does not: the result then holds a null certificate.
  if (!decoded || !decoded->content) return std::nullopt;
  const auto& signedData = *decoded->content;
  if (signedData.signerInfos.elements.empty()) return std::nullopt;
  SignatureInfo info(FindSignerCertificate(signedData));
  const auto& signer = signedData.signerInfos.elements.front();
  // Each time is set only when its attribute set exists; otherwise it keeps whatever
  // SignatureInfo's constructor gave it.
  if (signer.signedAttrs) info.signingTime = GetSigningTime(*signer.signedAttrs);
  if (signer.unsignedAttrs) info.timeStampTime = GetTimeStampTime(*signer.unsignedAttrs);
  return info;
}

}  // namespace core::utils::crypto

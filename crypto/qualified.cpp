// Whether a certificate is a qualified electronic-signature certificate,
// judged from the certificate alone: the subject attributes its owner type
// requires and the extensions of the qualified profile.

#include "crypto/asn1/pkix/cert/extension_values.h"
#include "crypto/asn1/primitive_decoders.h"
#include "crypto/certificate.h"

namespace core::utils::crypto {

namespace {

// Subject attribute OIDs in dotted text; the same strings serve as keys of the subject's
// attributes map.
constexpr const char* kCommonName = "2.5.4.3";
constexpr const char* kOrganization = "2.5.4.10";
constexpr const char* kState = "2.5.4.8";
constexpr const char* kCountry = "2.5.4.6";
constexpr const char* kGivenName = "2.5.4.42";
constexpr const char* kSurname = "2.5.4.4";
constexpr const char* kOgrn = "1.2.643.100.1";
constexpr const char* kSnils = "1.2.643.100.3";
// Extension OIDs, looked up as ExtensionMap keys through FindValue. kQualifiedPolicy is not an
// extension: it is matched against policy identifiers found inside certificatePolicies.
constexpr const char* kAuthorityKeyIdentifier = "2.5.29.35";
constexpr const char* kCertificatePolicies = "2.5.29.32";
constexpr const char* kCrlDistributionPoints = "2.5.29.31";
constexpr const char* kKeyUsage = "2.5.29.15";
constexpr const char* kSubjectSignTool = "1.2.643.100.111";
constexpr const char* kIssuerSignTools = "1.2.643.100.112";
constexpr const char* kQualifiedPolicy = "1.2.643.100.113.1";
constexpr const char* kIdentificationKind = "1.2.643.100.114";

// Short names for the RdnOptionality values passed to CheckAttribute.
constexpr int kRequired = RdnOptionality::Required;
constexpr int kAbsent = RdnOptionality::Absent;

// UTF-8 code points of raw bytes: the bytes that do not continue a sequence.
std::size_t CodePoints(const unsigned char* data, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i)
    if ((data[i] & 0xC0) != 0x80) ++count;
  return count;
}

std::size_t CodePoints(const std::string& text) {
  return CodePoints(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

bool IsQualified(const Certificate& certificate) {
  // The subject check runs first, and the extension check is skipped when it fails.
  return HasQualifiedSubject(certificate) && HasQualifiedExtensions(certificate);
}

bool HasQualifiedSubject(const Certificate& certificate) {
  // With neither of the two low flag bits set, the certificate is never qualified, whatever its
  // owner type; HasQualifiedExtensions tests the same bits one at a time.
  if ((certificate.GetIssuePeriodFlags() & 3) == 0) return false;
  // Individual entities and physical persons share one subject check; any other owner type is not
  // qualified.
  switch (certificate.GetOwnerType()) {
    case CertificateOwnerType::LegalEntity:
      return IsQualifiedLegalEntitySubject(certificate.GetSubject());
    case CertificateOwnerType::IndividualEntity:
    case CertificateOwnerType::PhysicalPerson:
      return IsQualifiedPersonSubject(certificate.GetSubject());
    default:
      return false;
  }
}

bool IsQualifiedLegalEntitySubject(const CertificateOwnerInfo& subject) {
  // All five organisation attributes must pass before the person-related ones are looked at.
  if (!subject.CheckAttribute(kCommonName, kRequired, true, 0) || !subject.CheckAttribute(kOgrn, kRequired, false, 13) ||
      !subject.CheckAttribute(kOrganization, kRequired, true, 0) || !subject.CheckAttribute(kState, kRequired, true, 0) ||
      !subject.CheckAttribute(kCountry, kRequired, true, 0))
    return false;
  // A given name marks an organisation subject that also names a person, so surname and kSnils
  // become required as well.
  if (subject.CheckAttribute(kGivenName, kRequired, true, 0))
    return subject.CheckAttribute(kSurname, kRequired, true, 0) && subject.CheckAttribute(kSnils, kRequired, false, 11);
  // Without a given name, surname and kSnils must be absent, and the common name must equal the
  // organisation value exactly.
  return subject.CheckAttribute(kSurname, kAbsent, true, 0) && subject.CheckAttribute(kSnils, kAbsent, true, 0) &&
         subject.attributes.at(kCommonName) == subject.attributes.at(kOrganization);
}

bool IsQualifiedPersonSubject(const CertificateOwnerInfo& subject) {
  return subject.CheckAttribute(kCommonName, kRequired, true, 0) && subject.CheckAttribute(kSnils, kRequired, false, 11) &&
         subject.CheckAttribute(kGivenName, kRequired, true, 0) && subject.CheckAttribute(kSurname, kRequired, true, 0) &&
         subject.CheckAttribute(kOgrn, kAbsent, true, 0);
}

bool HasQualifiedPolicy(const ExtensionMap& extensions) {
  const auto extension = core::utils::FindValue(extensions, kCertificatePolicies);
  if (!extension) return false;
  asn1::ValueEventHandler<asn1::pkix::cert::CertificatePolicies> handler;
  asn1::SequenceOfDecoder<asn1::pkix::cert::PolicyInformationDecoder, asn1::pkix::cert::PolicyInformation> decoder(
      asn1::tags::sequence, &handler);
  decoder.decode((*extension)->Value.pbData, (*extension)->Value.cbData);
  // A partial decode of certificatePolicies counts as having no qualified policy.
  if (!decoder.is_complete()) return false;
  for (const auto& policy : handler.value.elements)
    if (policy.policyIdentifier.to_string() == kQualifiedPolicy) return true;
  return false;
}

bool HasValidIssuerSignTool(const ExtensionMap& extensions) {
  const auto extension = core::utils::FindValue(extensions, kIssuerSignTools);
  if (!extension) return false;
  // Each element is the whole DER of its item, so the code-point limits below also count its tag
  // and length bytes.
  const std::vector<std::string> elements = DecodeSequenceOfAny((*extension)->Value);
  static constexpr std::size_t kLimits[] = {200, 200, 100, 100};
  // There must be exactly four elements. Each must be non-empty and within its own limit: 200,
  // 200, 100 and 100 code points, in that order.
  if (elements.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (elements[i].empty() || CodePoints(elements[i]) > kLimits[i]) return false;
  return true;
}

bool HasValidIdentificationKind(const ExtensionMap& extensions) {
  const auto extension = core::utils::FindValue(extensions, kIdentificationKind);
  if (!extension) return false;
  asn1::ValueEventHandler<asn1::Integer> handler;
  asn1::IntegerDecoder decoder(&handler);
  const asn1::DecodeResult result = decoder.decode((*extension)->Value.pbData, (*extension)->Value.cbData);
  // An incomplete decode throws rather than returning false; HasQualifiedExtensions catches the
  // exception and turns it into false.
  if (result.status != asn1::DecodeStatus::Complete) throw asn1::Asn1Exception(asn1::errors::decode_failed);
  const std::int64_t kind = handler.value.to_int64();
  // Only kinds 0 to 3 pass, so a kind of 4 or -1 fails.
  return kind >= 0 && kind <= 3;
}

bool HasQualifiedExtensions(const Certificate& certificate) {
  const ExtensionMap& extensions = certificate.GetExtensions();
  // Any Asn1Exception from the decoders below makes the certificate non-qualified rather than
  // reaching the caller.
  try {
    const auto authority = core::utils::FindValue(extensions, kAuthorityKeyIdentifier);
    // The authority key identifier must be present and must not be marked critical.
    if (!authority || (*authority)->fCritical) return false;
    asn1::ValueEventHandler<asn1::pkix::cert::AuthorityKeyIdentifier> handler;
    asn1::pkix::cert::AuthorityKeyIdentifierDecoder decoder(asn1::tags::sequence, &handler);
    decoder.decode((*authority)->Value.pbData, (*authority)->Value.cbData);
    // The authority key identifier must decode completely and must carry the issuer certificate's
    // serial number.
    if (!decoder.is_complete() || !handler.value.authorityCertSerialNumber) return false;

    if (!HasQualifiedPolicy(extensions)) return false;
    if (!core::utils::FindValue(extensions, kCrlDistributionPoints)) return false;
    if (!HasValidIssuerSignTool(extensions)) return false;

    const auto keyUsage = core::utils::FindValue(extensions, kKeyUsage);
    // The key usage value needs at least four raw bytes, with bit 0x40 of the fourth byte set; the
    // length test comes first, so pbData[3] is only read when it exists.
    if (!keyUsage || (*keyUsage)->Value.cbData < 4 || ((*keyUsage)->Value.pbData[3] & 0x40) == 0) return false;

    const auto signTool = core::utils::FindValue(extensions, kSubjectSignTool);
    if (!signTool) return false;
    // The limit of 1 to 200 code points is counted over the raw extension value, including its DER
    // header bytes.
    const std::size_t length = CodePoints((*signTool)->Value.pbData, (*signTool)->Value.cbData);
    if (length == 0 || length > 200) return false;

    // Flag bit 1 takes precedence: when it is set, the identification-kind extension decides and
    // bit 2 is not consulted. With only bit 2 set, passing the checks above is enough.
    if ((certificate.GetIssuePeriodFlags() & 1) != 0) return HasValidIdentificationKind(extensions);
    return (certificate.GetIssuePeriodFlags() & 2) != 0;
  } catch (const asn1::Asn1Exception&) {
    return false;
  }
}

}  // namespace core::utils::crypto

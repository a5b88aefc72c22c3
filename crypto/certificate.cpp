/*
 * Wraps a CryptoAPI certificate context built from DER bytes, a text buffer or an owned context.
 * ParseCertInfo pulls out the serial number, thumbprint, validity dates, issuer and subject owner
 * info, an extension map and the key algorithm name. Each owner info keeps the first attribute of
 * every RDN keyed by OID and derives its name, INN and KPP from them. The owner type is chosen by
 * testing the subject's INN-related attributes against rule sets; issuePeriodFlags, computed from
 * NotBefore against two fixed bounds, decides which sets apply. The PIN is kept under a mutex and
 * zeroed before its memory is released.
 */
#include "crypto/certificate.h"

#include <array>

#include "crypto/bytes_to_hex.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/core/utils/string/split.h"
#include "foundation/errors/errors.h"

namespace core::utils::crypto {

namespace {

using core::utils::exception::CryptoException;

// Pairs a public-key algorithm OID with the display name that ParseCertInfo reports for it.
struct AlgorithmRow {
  std::string_view oid;
  std::string_view name;
};

// Searched in this order; string literals, so every OID is zero-terminated.
constexpr std::array<AlgorithmRow, 20> kAlgorithms = {{
    {"1.2.643.2.2.19", "ГОСТ Р 34.10-2001"},
    {"1.2.643.2.2.20", "ГОСТ Р 34.10-94"},
    {"1.2.643.7.1.1.1.1", "ГОСТ Р 34.10-2012 с длиной ключа 256 бит"},
    {"1.2.643.7.1.1.1.2", "ГОСТ Р 34.10-2012 с длиной ключа 512 бит"},
    {"1.2.840.113549.1.1.1", "RSA"},
    {"1.2.840.10040.4.1", "DSA"},
    {"1.2.840.10046.2.1", "DH"},
    {"1.2.840.113549.1.1.10", "RSASSA-PSS"},
    {"1.3.14.3.2.12", "DSA"},
    {"1.2.840.113549.1.3.1", "DH"},
    {"1.3.14.3.2.22", "RSA_KEYX"},
    {"2.16.840.1.101.2.1.1.20", "mosaicKMandUpdSig"},
    {"1.2.840.113549.1.9.16.3.5", "ESDH"},
    {"1.3.6.1.5.5.7.6.2", "NO_SIGN"},
    {"1.2.840.10045.2.1", "ECC"},
    {"1.2.840.10045.3.1.7", "ECDSA_P256"},
    {"1.3.132.0.34", "ECDSA_P384"},
    {"1.3.132.0.35", "ECDSA_P521"},
    {"1.2.840.113549.1.1.7", "RSAES_OAEP"},
    {"1.3.133.16.840.63.0.2", "ECDH_STD_SHA1_KDF"},
}};

constexpr const char* kUnstructuredName = "1.2.840.113549.1.9.2";
constexpr const char* kGivenName = "2.5.4.42";
constexpr const char* kSurname = "2.5.4.4";
constexpr const char* kTitle = "2.5.4.12";
constexpr const char* kOrganization = "2.5.4.10";
constexpr const char* kInnLegalEntity = "1.2.643.100.4";
constexpr const char* kOgrnip = "1.2.643.100.5";
constexpr const char* kInn = "1.2.643.3.131.1.1";
constexpr const char* kKeyUsage = "2.5.29.15";

// The function-local static is built on first call, which avoids static-initialization order
// problems; this bound and IssuePeriodEnd are compared against NotBefore to set the bits of
// issuePeriodFlags.
const core::utils::DateTime& IssuePeriodStart() {
  static const core::utils::DateTime start(SYSTEMTIME{2021, 8, 2, 31, 12, 0, 0, 0}, core::utils::DateTime::kUtc);
  return start;
}

const core::utils::DateTime& IssuePeriodEnd() {
  static const core::utils::DateTime end(SYSTEMTIME{2021, 9, 4, 30, 22, 0, 0, 0}, core::utils::DateTime::kUtc);
  return end;
}

// Overwrites a secret before its memory goes back to the heap.
void Wipe(std::string& text) {
  // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
  // about to be freed.
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// A Base64 or PEM buffer becomes DER; 0x1E-led bytes stay as they are.
std::vector<std::byte> BufferBytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::byte*>(data);
  if (size > 0 && std::to_integer<unsigned>(bytes[0]) == 0x1E) return std::vector<std::byte>(bytes, bytes + size);
  if (size == 0) return StringToBinary(std::string_view(""));
  return StringToBinary(std::string_view(static_cast<const char*>(data), size));
}

bool IsDigitsOnly(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CertificateOwnerInfo::CertificateOwnerInfo(const CERT_NAME_BLOB& name, PCCERT_CONTEXT context, DWORD nameFlags,
                                           std::uint8_t flags) {
  const std::vector<std::byte> decoded = DecodeObject(X509_NAME, name);
  // info points into decoded, which lives until the end of the constructor.
  const auto* info = reinterpret_cast<const CERT_NAME_INFO*>(decoded.data());
  for (DWORD i = 0; i < info->cRDN; ++i) {
    // Empty RDNs are skipped, and for a multi-valued RDN only its first attribute is taken.
    if (info->rgRDN[i].cRDNAttr == 0) continue;
    auto pair = RdnAttributeToPair(info->rgRDN[i].rgRDNAttr[0]);
    attributes.emplace(std::move(pair.first), std::move(pair.second));  // the first occurrence wins
  }
  displayName = GetCertNameString(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, nameFlags, nullptr);
  // The unstructured name is split on '-'; its first part is the last-resort INN and its second
  // the KPP.
  unstructuredNameParts =
      core::utils::string::Split(GetCertNameString(context, CERT_NAME_ATTR_TYPE, nameFlags, kUnstructuredName), "-");
  issuePeriodFlags = flags;

  const auto givenName = core::utils::FindValue(attributes, kGivenName);
  const auto surname = core::utils::FindValue(attributes, kSurname);
  // With both a given name and a surname, Name becomes "surname given"; without a given name, it
  // is the display name.
  if (!givenName)
    Name = displayName;
  else if (surname)
    Name = *surname + " " + *givenName;

  JobTitle = core::utils::FindValue(attributes, kTitle).value_or("");

  const auto innLegalEntity = core::utils::FindValue(attributes, kInnLegalEntity);
  const auto inn = core::utils::FindValue(attributes, kInn);
  // The INN is picked in this order: the legal-entity INN, only when bit 1 of flags is set and it
  // is neither empty nor ten zeros; then the personal INN unless it is empty or twelve zeros; then
  // the first unstructured-name part.
  if ((flags & 1) != 0 && innLegalEntity && !innLegalEntity->empty() && *innLegalEntity != "0000000000")
    Inn = *innLegalEntity;
  else if (inn && !inn->empty() && *inn != "000000000000")
    Inn = *inn;
  else if (!unstructuredNameParts.empty())
    Inn = unstructuredNameParts[0];

  if (unstructuredNameParts.size() >= 2) Kpp = unstructuredNameParts[1];
  OrganizationName = core::utils::FindValue(attributes, kOrganization).value_or("");
}

bool CertificateOwnerInfo::CheckAttribute(const std::string& oid, int optionality, bool lettersAllowed,
                                          std::size_t length) const {
  return CheckRdnAttribute(core::utils::FindValue(attributes, oid), optionality, lettersAllowed, length);
}

Certificate::Certificate(const std::vector<std::byte>& der)
    : context(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                           reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()))) {
  // CertCreateCertificateContext returns null for bytes it cannot parse; the fields then stay
  // unparsed and GetContext throws.
  if (!!context) ParseCertInfo(context.get()->pCertInfo);
}

Certificate::Certificate(const void* data, std::size_t size) : Certificate(BufferBytes(data, size)) {}

Certificate::Certificate(CertContextPtr owned) : context(std::move(owned)) {
  if (!!context) ParseCertInfo(context.get()->pCertInfo);
}

Certificate::~Certificate() { Wipe(pin); }

void Certificate::ParseCertInfo(const CERT_INFO* info) {
  if (info == nullptr) throw CryptoException(addin::errors::E_CRYPTO_CERT_PROPERTY);
  const std::vector<std::byte> serial = IntegerBlobToBigEndian(info->SerialNumber);
  serialNumber = core::utils::BytesToHex(serial.data(), serial.size());
  const std::vector<std::byte> hash = GetContextProperty(context.get(), CERT_SHA1_HASH_PROP_ID);
  thumbprint = core::utils::BytesToHex(hash.data(), hash.size());
  beginDate = core::utils::DateTime(info->NotBefore, core::utils::DateTime::kUtc);
  endDate = core::utils::DateTime(info->NotAfter, core::utils::DateTime::kUtc);
  // Bit 1 means NotBefore is at or after the start bound, and bit 2 means it is at or before the
  // end bound. Inside the window both bits are set, so ComputeOwnerType tries both rule sets.
  issuePeriodFlags = 0;
  if (beginDate >= IssuePeriodStart()) issuePeriodFlags |= 1;
  if (beginDate <= IssuePeriodEnd()) issuePeriodFlags |= 2;
  // issuePeriodFlags must be set before this point, because the owner infos use bit 1 when
  // choosing the INN.
  issuer = CertificateOwnerInfo(info->Issuer, context.get(), CERT_NAME_ISSUER_FLAG, issuePeriodFlags);
  subject = CertificateOwnerInfo(info->Subject, context.get(), 0, issuePeriodFlags);
  // Stores pointers into the context's CERT_INFO, valid only while context holds it; a repeated
  // OID keeps the last entry.
  for (DWORD i = 0; i < info->cExtension; ++i) extensions[info->rgExtension[i].pszObjId] = &info->rgExtension[i];
  const char* keyOid = info->SubjectPublicKeyInfo.Algorithm.pszObjId;
  // A null OID becomes empty text. The first matching table row supplies the name, and an OID not
  // in the table keeps an empty name.
  algorithm = CertificateAlgorithm{keyOid != nullptr ? keyOid : "", {}};
  for (const auto& row : kAlgorithms) {
    if (row.oid == algorithm.oid) {
      algorithm = CertificateAlgorithm{row.oid, row.name};
      break;
    }
  }
  // Runs last because ComputeOwnerType reads subject and issuePeriodFlags back through this
  // object.
  ownerType = ComputeOwnerType(*this);
}

PCCERT_CONTEXT Certificate::GetContext() const {
  if (!context) {
    throw CryptoException(addin::errors::E_CRYPTO_CERT_PROPERTY);
  }
  return context.get();
}

std::vector<std::byte> Certificate::GetRawData() const {
  PCCERT_CONTEXT certificate = GetContext();
  const auto* bytes = reinterpret_cast<const std::byte*>(certificate->pbCertEncoded);
  return std::vector<std::byte>(bytes, bytes + certificate->cbCertEncoded);
}

SecretText::~SecretText() { Wipe(text); }

void Certificate::SetPin(const std::string& value) {
  const std::lock_guard<std::mutex> guard(pinLock);
  // Guards self-assignment, since wiping pin first would also erase value when both are the same
  // string.
  if (&value == &pin) return;
  Wipe(pin);
  pin = value;
}

SecretText Certificate::GetPin() const {
  const std::lock_guard<std::mutex> guard(pinLock);
  // Copies under the lock; SecretText wipes the copy when it is destroyed.
  return SecretText(pin);
}

bool Certificate::CanEncrypt() const { return HasKeyUsage(extensions, 0xF0); }

bool Certificate::IsQualified() const { return crypto::IsQualified(*this); }

bool HasKeyUsage(const ExtensionMap& extensions, std::uint8_t mask) {
  const auto extension = core::utils::FindValue(extensions, kKeyUsage);
  if (!extension) return false;
  // The first octet of bits; a value too short for it has no bits set.
  const CRYPT_OBJID_BLOB& value = (*extension)->Value;
  // Reads the fourth octet of the extension's raw encoded value, and every bit of mask must be set
  // there: mask 0xF0 passes with octet 0xF8 but fails with 0xE0.
  const std::uint8_t bits = value.cbData >= 4 ? value.pbData[3] : 0;
  return (bits & mask) == mask;
}

bool CheckRdnAttribute(const std::optional<std::string>& value, int optionality, bool lettersAllowed,
                       std::size_t length) {
  // Absent passes only when the value is missing, and any optionality other than the three known
  // ones throws.
  if (optionality == RdnOptionality::Absent) return !value;
  if (optionality != RdnOptionality::Required && optionality != RdnOptionality::Optional)
    throw core::utils::exception::Exception(addin::errors::E_CRYPTO_UNK_RDN_OPTIONALITY);
  if (!value) return optionality == RdnOptionality::Optional;
  // Digits-only and exact-length tests apply only to a present value: "12345678901A" with letters
  // disallowed fails, and length 0 accepts any length.
  if (!lettersAllowed && !IsDigitsOnly(*value)) return false;
  return length == 0 || value->size() == length;
}

bool IsZeroPrefixedInn(const std::string& inn) {
  // True for text that starts with "00" and is not all zeros: "001234567890" is true, while
  // "000000000000" and "123" are false.
  return inn.starts_with("00") && inn.find_first_not_of('0') != std::string::npos;
}

namespace {
using Value = std::optional<std::string>;
constexpr int kRequired = RdnOptionality::Required;
constexpr int kOptional = RdnOptionality::Optional;
constexpr int kAbsent = RdnOptionality::Absent;
}  // namespace

bool IsLegalEntityOwnerNewRules(const Value& innLegalEntity, const Value& ogrnip, const Value& inn) {
  // The INN is optional here, so it is dereferenced only when present.
  return CheckRdnAttribute(innLegalEntity, kRequired, false, 10) && CheckRdnAttribute(ogrnip, kAbsent, false, 0) &&
         CheckRdnAttribute(inn, kOptional, false, 12) && (!inn || !IsZeroPrefixedInn(*inn));
}

bool IsIndividualEntityOwnerNewRules(const Value& innLegalEntity, const Value& ogrnip, const Value& inn) {
  // *inn is reached only after the Required check has confirmed that inn holds a value.
  return CheckRdnAttribute(innLegalEntity, kAbsent, false, 0) && CheckRdnAttribute(ogrnip, kRequired, false, 15) &&
         CheckRdnAttribute(inn, kRequired, false, 12) && !IsZeroPrefixedInn(*inn);
}

bool IsPhysicalPersonOwnerNewRules(const Value& innLegalEntity, const Value& ogrnip, const Value& inn) {
  return CheckRdnAttribute(innLegalEntity, kAbsent, false, 0) && CheckRdnAttribute(ogrnip, kAbsent, false, 0) &&
         CheckRdnAttribute(inn, kRequired, false, 12) && !IsZeroPrefixedInn(*inn);
}

bool IsLegalEntityOwnerOldRules(const Value& ogrnip, const Value& inn) {
  // The old rules do not read the legal-entity INN, so a legal entity is recognized by a 12-digit
  // INN with a "00" prefix.
  return CheckRdnAttribute(ogrnip, kAbsent, false, 0) && CheckRdnAttribute(inn, kRequired, false, 12) &&
         IsZeroPrefixedInn(*inn);
}

bool IsIndividualEntityOwnerOldRules(const Value& ogrnip, const Value& inn) {
  return CheckRdnAttribute(ogrnip, kRequired, false, 15) && CheckRdnAttribute(inn, kRequired, false, 12) &&
         !IsZeroPrefixedInn(*inn);
}

bool IsPhysicalPersonOwnerOldRules(const Value& ogrnip, const Value& inn) {
  return CheckRdnAttribute(ogrnip, kAbsent, false, 0) && CheckRdnAttribute(inn, kRequired, false, 12) &&
         !IsZeroPrefixedInn(*inn);
}

int ComputeOwnerType(const Certificate& certificate) {
  const auto& attributes = certificate.GetSubject().attributes;
  const Value innLegalEntity = core::utils::FindValue(attributes, kInnLegalEntity);
  const Value ogrnip = core::utils::FindValue(attributes, kOgrnip);
  const Value inn = core::utils::FindValue(attributes, kInn);
  const std::uint8_t flags = certificate.GetIssuePeriodFlags();
  // New rules are tried first when bit 1 is set; if none fits and bit 2 is set, the old rules
  // follow, and with no match the result is UNDEFINED.
  if ((flags & 1) != 0) {
    if (IsLegalEntityOwnerNewRules(innLegalEntity, ogrnip, inn)) return CertificateOwnerType::LegalEntity;
    if (IsIndividualEntityOwnerNewRules(innLegalEntity, ogrnip, inn)) return CertificateOwnerType::IndividualEntity;
    if (IsPhysicalPersonOwnerNewRules(innLegalEntity, ogrnip, inn)) return CertificateOwnerType::PhysicalPerson;
  }
  if ((flags & 2) != 0) {
    if (IsLegalEntityOwnerOldRules(ogrnip, inn)) return CertificateOwnerType::LegalEntity;
    if (IsIndividualEntityOwnerOldRules(ogrnip, inn)) return CertificateOwnerType::IndividualEntity;
    if (IsPhysicalPersonOwnerOldRules(ogrnip, inn)) return CertificateOwnerType::PhysicalPerson;
  }
  return CertificateOwnerType::UNDEFINED;
}

}  // namespace core::utils::crypto

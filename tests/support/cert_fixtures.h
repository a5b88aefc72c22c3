#pragma once

// Certificates made at test time: a test CA, personal certificates with the
// subject attributes, extensions and keys a test asks for, and their
// placement in the platform home's certificate stores (the directory that
// ZENDRA_PLATFORM_HOME names; see platform_home.h).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztest {

using Der = std::vector<std::uint8_t>;

// Subject attribute OIDs of Russian qualified certificates.
namespace oid {
inline constexpr const char* kCommonName = "2.5.4.3";
inline constexpr const char* kSurname = "2.5.4.4";
inline constexpr const char* kCountry = "2.5.4.6";
inline constexpr const char* kState = "2.5.4.8";
inline constexpr const char* kLocality = "2.5.4.7";
inline constexpr const char* kOrganization = "2.5.4.10";
inline constexpr const char* kTitle = "2.5.4.12";
inline constexpr const char* kGivenName = "2.5.4.42";
inline constexpr const char* kUnstructuredName = "1.2.840.113549.1.9.2";
inline constexpr const char* kOgrn = "1.2.643.100.1";
inline constexpr const char* kSnils = "1.2.643.100.3";
inline constexpr const char* kInnLegalEntity = "1.2.643.100.4";
inline constexpr const char* kOgrnip = "1.2.643.100.5";
inline constexpr const char* kInn = "1.2.643.3.131.1.1";
}  // namespace oid

// ASN.1 string types of attribute values.
enum class StringType { Utf8, Numeric, Printable, Ia5, Bmp };

struct NameAttribute {
  std::string oid;
  std::string value;  // UTF-8
  StringType type = StringType::Utf8;
  bool sameRdn = false;  // joins the previous attribute's RDN
};

struct Extension {
  std::string oid;
  Der value;  // the DER that the extension's OCTET STRING holds
  bool critical = false;
};

enum class KeyKind { Ec, Rsa, Ed25519, Gost2012_256, Gost2012_512 };

// Which private component of an RSA-2048 key, if any, is short: its DER
// integer (sign octet included) shorter than a full one, which is as long as
// half the modulus (dp, dq, qinv) or the modulus (d). About one random key in
// 150 has a short dp, dq or qinv.
enum class RsaComponents { Full, ShortDp, ShortDq, ShortQinv, ShortD };

struct CertificateOrder {
  std::vector<NameAttribute> subject;
  KeyKind key = KeyKind::Ec;
  // For an RSA key. Full by default, so that a test's key never depends on
  // chance: wine's PFXImportCertStore reports success for a key with a short
  // dp, dq or qinv but builds its container wrongly from that component on,
  // and every decryption with it then fails (NTE_BAD_DATA).
  RsaComponents rsa = RsaComponents::Full;
  std::string pin;                 // empty: the key file is not encrypted
  std::optional<Der> serial;       // contents octets, big-endian; default: 8 random octets
  std::string notBefore = "20240101000000Z";  // UTCTime/GeneralizedTime text
  std::string notAfter = "20390101000000Z";
  std::vector<Extension> extensions;  // in this order
};

// A order of a subject, a key kind and a PIN, the rest as defaults.
inline CertificateOrder Order(std::vector<NameAttribute> subject, KeyKind key = KeyKind::Ec, std::string pin = {}) {
  CertificateOrder order;
  order.subject = std::move(subject);
  order.key = key;
  order.pin = std::move(pin);
  return order;
}

struct IssuedCertificate {
  Der der;
  std::string pem;
  std::string thumbprint;  // lower-case hexadecimal
  std::string serial;      // lower-case hexadecimal of the contents octets
  std::string keyPem;      // PKCS#8, encrypted with the PIN when there is one
  std::string pin;
};

// Small DER builders for extension values.
namespace der {
Der Tlv(std::uint8_t tag, const Der& content);
Der Sequence(std::initializer_list<Der> items);
Der Oid(std::string_view dotted);
Der Utf8(std::string_view text);
Der Integer(std::int64_t value);
Der Concat(std::initializer_list<Der> items);
}  // namespace der

// Extension values.
Extension KeyUsage(std::uint8_t firstOctet, bool critical = false);  // 0x80 digitalSignature ... 0x10 dataEncipherment
Extension Policies(std::initializer_list<std::string_view> oids);
Extension CrlDistributionPoint(std::string_view url);
Extension SubjectSignTool(std::string_view text);                     // 1.2.643.100.111
Extension IssuerSignTools(std::initializer_list<std::string_view> texts);  // 1.2.643.100.112
Extension IdentificationKind(std::int64_t kind);                      // 1.2.643.100.114

// True when OpenSSL's gost engine loads in this process.
bool GostAvailable();

class TestCa {
 public:
  TestCa();  // an EC P-256 CA, self-signed
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  const IssuedCertificate& certificate() const { return self_; }
  IssuedCertificate Issue(const CertificateOrder& order) const;
  // Authority key identifier of this CA: its key identifier, and when asked
  // its name and serial number too.
  Extension AuthorityKeyId(bool withIssuerSerial = true, bool critical = false) const;

 private:
  struct Key;
  Key* key_;
  IssuedCertificate self_;
};

enum class StoreLocation { User, Machine };

// Writes the certificate (DER, or PEM when asked) into a store of the current
// platform home, and its key file beside it when asked.
void Install(const IssuedCertificate& certificate, StoreLocation location, std::string_view store = "MY",
             bool withKey = true, bool pem = false);

// The certificate and its key in a PKCS #12 file under the password, as a
// user imports them into a Windows store.
Der Pkcs12For(const IssuedCertificate& certificate, const std::string& password);

// CMS made with OpenSSL directly, for the tests of our own CMS code.
Der EnvelopeFor(const Der& content, std::initializer_list<const IssuedCertificate*> recipients);
// An envelope for one RSA recipient (PKCS #1 v1.5 key transport) whose
// content is encrypted with 3DES-CBC under this initialization vector.
Der EnvelopeWithIv(const Der& content, const IssuedCertificate& recipient, const Der& iv);
Der SignedByAll(const Der& content, std::initializer_list<const IssuedCertificate*> signers, bool detached = true);
Der SignedWithoutSigners(const Der& content);

// An unsigned attribute: its type and the DER of its one value.
struct RawAttribute {
  std::string oid;
  Der value;
};

// A detached signature by one signer whose SignedData carries exactly the
// given certificates (none: no certificates field), with these unsigned
// attributes added to the signer.
Der SignedWith(const Der& content, const IssuedCertificate& signer,
               const std::vector<const IssuedCertificate*>& certificates,
               const std::vector<RawAttribute>& unsignedAttributes);
// A SignedData ContentInfo encapsulating the content as the given content
// type (a time-stamp token when the type is id-ct-TSTInfo).
Der SignedContent(const Der& content, std::string_view contentType, const IssuedCertificate& signer);

}  // namespace ztest

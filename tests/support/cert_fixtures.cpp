// Builds certificates, keys and CMS messages for tests with OpenSSL, plus a small DER writer for
// structures OpenSSL will not produce. TestCa makes one self-signed EC CA when constructed and
// signs each certificate that Issue makes from a CertificateOrder. Describe returns every
// certificate as an IssuedCertificate holding DER, PEM, thumbprint, serial and a PKCS#8 key PEM,
// encrypted when a pin is given. The helpers after Install read those fields back through
// ReadCertificate and ReadKey to build PKCS #12 files, envelopes and signatures. Install writes
// certificates into a store directory under ZENDRA_PLATFORM_HOME. GOST keys need GostAvailable,
// which loads the engine once per process, and the define silences warnings about the deprecated
// ENGINE interface.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "support/cert_fixtures.h"

#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/core_names.h>
#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ztest {

namespace {

// Prints OpenSSL's queued errors to stderr before throwing, so a failure shows the library's
// reason next to the step named in `what`.
[[noreturn]] void Die(const char* what) {
  ERR_print_errors_fp(stderr);
  throw std::runtime_error(std::string("certificate fixture: ") + what);
}

// Lets unique_ptr call the matching OpenSSL free function; each alias below pairs a handle type
// with its own free function.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

// Lowercase, two digits per octet; for example, {0x0A, 0xFF} gives "0aff".
std::string HexOf(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 0xF]);
  }
  return text;
}

// Copies the memory BIO's content; the BIO keeps ownership of its buffer.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

using Bn = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using BnCtx = std::unique_ptr<BN_CTX, Deleter<BN_CTX, BN_CTX_free>>;

Bn NewBn() {
  Bn value(BN_new());
  if (!value) Die("BN_new");
  return value;
}

constexpr int kRsaBits = 2048;
constexpr int kPrimeBits = kRsaBits / 2;
// 65537 is the conventional RSA public exponent.
constexpr unsigned long kPublicExponent = 65537;

// Whether the value's DER integer, sign octet included, is at least `octets`
// long: 0x00 followed by an octet below 0x80 is already one octet short.
bool FullLength(const BIGNUM* value, int octets) { return BN_num_bits(value) >= 8 * (octets - 1); }

// A random prime of kPrimeBits that is `remainder` modulo `modulus` (any
// prime when there is no modulus).
Bn Prime(unsigned long modulus, unsigned long remainder, BN_CTX* context) {
  Bn prime = NewBn();
  Bn add;
  Bn rem;
  // With a modulus, BN_generate_prime_ex2 only returns primes for which prime mod add equals rem;
  // null add and rem leave it unrestricted.
  if (modulus != 0) {
    add = NewBn();
    rem = NewBn();
    BN_set_word(add.get(), modulus);
    BN_set_word(rem.get(), remainder);
  }
  if (BN_generate_prime_ex2(prime.get(), kPrimeBits, 0, add.get(), rem.get(), nullptr, context) != 1)
    Die("prime generation");
  return prime;
}

// A prime q of kPrimeBits whose inverse modulo p is short: the inverse of a
// random short number.
Bn PrimeWithShortInverse(const BIGNUM* p, BN_CTX* context) {
  Bn shortOne = NewBn();
  for (int attempt = 0; attempt < 100000; ++attempt) {
    // The candidate is odd and at most 1008 bits long. q is its inverse modulo p, so qinv, the
    // inverse of q modulo p that RsaKey computes, equals this candidate. That keeps qinv below the
    // 1016 bits FullLength asks of a full 128-octet value.
    if (BN_rand(shortOne.get(), kPrimeBits - 16, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ODD) != 1) Die("BN_rand");
    Bn q(BN_mod_inverse(nullptr, shortOne.get(), p, context));
    // Tries again when no inverse exists, when q is not exactly 1024 bits (which n needs in order
    // to reach 2048 bits), or when q is not prime.
    if (q && BN_num_bits(q.get()) == kPrimeBits && BN_check_prime(q.get(), context, nullptr) == 1) return q;
  }
  Die("no prime with a short inverse");
}

// An RSA-2048 key (e = 65537) whose private components have the lengths
// asked for. The primes are chosen so that the asked component comes out
// short: p = (e + 1) / 2 modulo e gives dp = (2p - 1) / e, about 2^1009;
// p = q = 1 modulo 1024 makes lcm(p - 1, q - 1), and so d, at most 2^2038.
// Whatever else comes out short by chance is made again.
Pkey RsaKey(RsaComponents wanted) {
  BnCtx context(BN_CTX_new());
  if (!context) Die("BN_CTX_new");
  Bn e = NewBn();
  BN_set_word(e.get(), kPublicExponent);
  const unsigned long halfUp = (kPublicExponent + 1) / 2;  // odd, so that it stays so modulo 2e
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The ShortQinv q is derived from p, so p must be made first.
    Bn p = wanted == RsaComponents::ShortDp  ? Prime(2 * kPublicExponent, halfUp, context.get())
           : wanted == RsaComponents::ShortD ? Prime(1024, 1, context.get())
                                             : Prime(0, 0, context.get());
    Bn q = wanted == RsaComponents::ShortDq    ? Prime(2 * kPublicExponent, halfUp, context.get())
           : wanted == RsaComponents::ShortD   ? Prime(1024, 1, context.get())
           : wanted == RsaComponents::ShortQinv ? PrimeWithShortInverse(p.get(), context.get())
                                                : Prime(0, 0, context.get());
    Bn n = NewBn(), p1 = NewBn(), q1 = NewBn(), gcd = NewBn(), lambda = NewBn();
    // Equal primes, or a product that is not exactly 2048 bits, send the loop to the next attempt.
    if (BN_cmp(p.get(), q.get()) == 0 || BN_mul(n.get(), p.get(), q.get(), context.get()) != 1 ||
        BN_num_bits(n.get()) != kRsaBits)
      continue;
    BN_sub(p1.get(), p.get(), BN_value_one());
    BN_sub(q1.get(), q.get(), BN_value_one());
    // lambda = (p - 1)(q - 1) / gcd(p - 1, q - 1), the least common multiple; for example, p = 5
    // and q = 7 give 4 * 6 / 2 = 12.
    BN_gcd(gcd.get(), p1.get(), q1.get(), context.get());
    BN_mul(lambda.get(), p1.get(), q1.get(), context.get());
    BN_div(lambda.get(), nullptr, lambda.get(), gcd.get(), context.get());
    Bn d(BN_mod_inverse(nullptr, e.get(), lambda.get(), context.get()));
    if (!d) continue;  // e divides p - 1 or q - 1
    Bn dp = NewBn(), dq = NewBn();
    // The CRT exponents dp and dq are d reduced modulo p - 1 and modulo q - 1.
    BN_mod(dp.get(), d.get(), p1.get(), context.get());
    BN_mod(dq.get(), d.get(), q1.get(), context.get());
    // The coefficient qinv is q's inverse modulo p.
    Bn qinv(BN_mod_inverse(nullptr, q.get(), p.get(), context.get()));
    if (!qinv) continue;

    // Each component is paired with the shape that asks for it to be short and with its full DER
    // length in octets.
    const struct {
      const BIGNUM* value;
      RsaComponents whenShort;
      int octets;
    } parts[] = {{dp.get(), RsaComponents::ShortDp, kPrimeBits / 8},
                 {dq.get(), RsaComponents::ShortDq, kPrimeBits / 8},
                 {qinv.get(), RsaComponents::ShortQinv, kPrimeBits / 8},
                 {d.get(), RsaComponents::ShortD, kRsaBits / 8}};
    bool shaped = true;
    // Each component must be full length exactly when it is not the one asked for. For Full, all
    // four must be full. For ShortD, d must stay below 2040 bits while dp, dq and qinv reach 1016.
    for (const auto& part : parts) shaped = shaped && FullLength(part.value, part.octets) != (part.whenShort == wanted);
    if (!shaped) continue;

    // The key is imported from explicit components, so OpenSSL keeps the short values instead of
    // deriving its own.
    std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>> build(OSSL_PARAM_BLD_new());
    if (!build || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get()) != 1)
      Die("RSA key parameters");
    std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> made(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    // EVP_PKEY_KEYPAIR imports both the public and private halves.
    if (!params || !made || EVP_PKEY_fromdata_init(made.get()) != 1 ||
        EVP_PKEY_fromdata(made.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1)
      Die("making an RSA key");
    return Pkey(raw);
  }
  Die("no RSA key of the asked shape");
}

// `rsa` only matters for KeyKind::Rsa.
Pkey GenerateKey(KeyKind kind, RsaComponents rsa = RsaComponents::Full) {
  Pkey key;
  switch (kind) {
    case KeyKind::Ec:
      key.reset(EVP_EC_gen("P-256"));
      break;
    case KeyKind::Rsa:
      key = RsaKey(rsa);
      break;
    case KeyKind::Ed25519:
      key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
      break;
    case KeyKind::Gost2012_256:
    case KeyKind::Gost2012_512: {
      // The GOST algorithms exist only through the engine, so their NIDs resolve only after
      // GostAvailable has loaded it.
      if (!GostAvailable()) Die("the gost engine is not available");
      const bool large = kind == KeyKind::Gost2012_512;
      EVP_PKEY_CTX* context =
          EVP_PKEY_CTX_new_id(large ? NID_id_GostR3410_2012_512 : NID_id_GostR3410_2012_256, nullptr);
      EVP_PKEY* raw = nullptr;
      if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 ||
          EVP_PKEY_CTX_ctrl_str(context, "paramset", "A") <= 0 || EVP_PKEY_keygen(context, &raw) != 1)
        Die("GOST key generation");
      EVP_PKEY_CTX_free(context);
      key.reset(raw);
      break;
    }
  }
  if (!key) Die("key generation");
  return key;
}

Pkey ReadKey(const IssuedCertificate& certificate) {
  Bio bio(BIO_new_mem_buf(certificate.keyPem.data(), static_cast<int>(certificate.keyPem.size())));
  // An empty pin means Describe wrote the key unencrypted, so it is read without a passphrase; the
  // cast only fits the API's non-const parameter.
  Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr,
                                   certificate.pin.empty() ? nullptr : const_cast<char*>(certificate.pin.c_str())));
  if (!key) Die("reading a key");
  return key;
}

// The DER of an OpenSSL object through its i2d function.
template <typename T, typename Encoder>
Der Encoded(T* object, Encoder encode) {
  unsigned char* bytes = nullptr;
  // Passing a pointer to a null pointer makes the i2d function allocate the output, which is
  // copied and then freed.
  const int size = encode(object, &bytes);
  if (size <= 0) Die("encoding");
  Der out(bytes, bytes + size);
  OPENSSL_free(bytes);
  return out;
}

Cert ReadCertificate(const Der& der) {
  const unsigned char* cursor = der.data();
  // d2i_X509 reads the first certificate and advances the cursor; any bytes after it are ignored.
  Cert certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (!certificate) Die("reading a certificate");
  return certificate;
}

int Asn1Type(StringType type) {
  switch (type) {
    case StringType::Numeric: return V_ASN1_NUMERICSTRING;
    case StringType::Printable: return V_ASN1_PRINTABLESTRING;
    case StringType::Ia5: return V_ASN1_IA5STRING;
    case StringType::Bmp: return V_ASN1_BMPSTRING;
    // Every other string type is written as UTF8String.
    default: return V_ASN1_UTF8STRING;
  }
}

void AddAttribute(X509_NAME* name, const NameAttribute& attribute) {
  // The flag 1 makes OBJ_txt2obj accept only the dotted numeric form.
  ASN1_OBJECT* object = OBJ_txt2obj(attribute.oid.c_str(), 1);
  if (object == nullptr) Die("attribute OID");
  int ok;
  if (attribute.type == StringType::Bmp) {
    // OpenSSL takes BMP values as UTF-8 only through MBSTRING_UTF8 with a mask.
    X509_NAME_ENTRY* entry = X509_NAME_ENTRY_create_by_OBJ(nullptr, object, MBSTRING_UTF8,
                                                           reinterpret_cast<const unsigned char*>(attribute.value.data()),
                                                           static_cast<int>(attribute.value.size()));
    // The entry is first created from UTF-8, then its data is replaced by the BMPString conversion
    // with the BMP type.
    ASN1_STRING* bmp = nullptr;
    ASN1_mbstring_copy(&bmp, reinterpret_cast<const unsigned char*>(attribute.value.data()),
                       static_cast<int>(attribute.value.size()), MBSTRING_UTF8, B_ASN1_BMPSTRING);
    X509_NAME_ENTRY_set_data(entry, V_ASN1_BMPSTRING, ASN1_STRING_get0_data(bmp), ASN1_STRING_length(bmp));
    // A set value of -1 joins the previous RDN, making it multi-valued, and 0 starts a new RDN;
    // loc -1 appends at the end.
    ok = X509_NAME_add_entry(name, entry, -1, attribute.sameRdn ? -1 : 0);
    ASN1_STRING_free(bmp);
    X509_NAME_ENTRY_free(entry);
  } else {
    ok = X509_NAME_add_entry_by_OBJ(name, object, Asn1Type(attribute.type),
                                    reinterpret_cast<const unsigned char*>(attribute.value.data()),
                                    static_cast<int>(attribute.value.size()), -1, attribute.sameRdn ? -1 : 0);
  }
  ASN1_OBJECT_free(object);
  if (ok != 1) Die("adding an attribute");
}

// extension.value is the extension's DER value, which is wrapped in an OCTET STRING and appended
// after any existing extensions.
void AddExtension(X509* certificate, const Extension& extension) {
  ASN1_OBJECT* object = OBJ_txt2obj(extension.oid.c_str(), 1);
  ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(value, extension.value.data(), static_cast<int>(extension.value.size()));
  X509_EXTENSION* created = X509_EXTENSION_create_by_OBJ(nullptr, object, extension.critical ? 1 : 0, value);
  if (created == nullptr || X509_add_ext(certificate, created, -1) != 1) Die("adding an extension");
  X509_EXTENSION_free(created);
  ASN1_OCTET_STRING_free(value);
  ASN1_OBJECT_free(object);
}

IssuedCertificate Describe(X509* certificate, EVP_PKEY* key, const std::string& pin) {
  IssuedCertificate result;
  unsigned char* der = nullptr;
  const int size = i2d_X509(certificate, &der);
  if (size <= 0) Die("encoding a certificate");
  result.der.assign(der, der + size);
  OPENSSL_free(der);
  unsigned char sha1[20];
  unsigned int sha1Size = 0;
  EVP_Digest(result.der.data(), result.der.size(), sha1, &sha1Size, EVP_sha1(), nullptr);
  // The thumbprint is the lowercase hex SHA-1 of the certificate DER, 40 characters long.
  result.thumbprint = HexOf(sha1, sha1Size);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  unsigned char* serialDer = nullptr;
  const int serialSize = i2d_ASN1_INTEGER(serial, &serialDer);
  // For example, serial 0x1001 encodes as 02 02 10 01, giving "1001"; a leading 00 sign octet
  // would stay in the text.
  result.serial = HexOf(serialDer + 2, static_cast<std::size_t>(serialSize - 2));  // serials stay below 128 octets
  OPENSSL_free(serialDer);
  Bio pem(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(pem.get(), certificate);
  result.pem = BioText(pem.get());
  Bio keyPem(BIO_new(BIO_s_mem()));
  // PKCS#8 PEM, plain when the pin is empty and otherwise encrypted with AES-256-CBC using the pin
  // as passphrase.
  const int written =
      pin.empty() ? PEM_write_bio_PKCS8PrivateKey(keyPem.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                  : PEM_write_bio_PKCS8PrivateKey(keyPem.get(), key, EVP_aes_256_cbc(), pin.data(),
                                                  static_cast<int>(pin.size()), nullptr, nullptr);
  if (written != 1) Die("writing a key");
  result.keyPem = BioText(keyPem.get());
  result.pin = pin;
  return result;
}

}  // namespace

namespace der {

Der Tlv(std::uint8_t tag, const Der& content) {
  Der out{tag};
  const std::size_t size = content.size();
  // The short form holds lengths up to 127 in one octet. The long form gives a count octet, then
  // big-endian length octets; for example, 300 becomes 82 01 2C.
  if (size < 0x80) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else {
    Der length;
    for (std::size_t s = size; s > 0; s >>= 8) length.insert(length.begin(), static_cast<std::uint8_t>(s));
    out.push_back(static_cast<std::uint8_t>(0x80 | length.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Der Concat(std::initializer_list<Der> items) {
  Der out;
  for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
  return out;
}

Der Sequence(std::initializer_list<Der> items) { return Tlv(0x30, Concat(items)); }

// Returns the whole TLV with tag 06, not just the content octets.
Der Oid(std::string_view dotted) {
  ASN1_OBJECT* object = OBJ_txt2obj(std::string(dotted).c_str(), 1);
  if (object == nullptr) Die("OID");
  unsigned char* encoded = nullptr;
  const int size = i2d_ASN1_OBJECT(object, &encoded);
  Der out(encoded, encoded + size);
  OPENSSL_free(encoded);
  ASN1_OBJECT_free(object);
  return out;
}

// The text's bytes are copied as given under tag 0x0C.
Der Utf8(std::string_view text) { return Tlv(0x0C, Der(text.begin(), text.end())); }

Der Integer(std::int64_t value) {
  Der content;
  // Writes all eight octets big-endian, then drops leading 00 or FF octets that only repeat the
  // sign. For example, 0x1001 gives 02 02 10 01, 128 gives 02 02 00 80, and -1 gives 02 01 FF.
  for (int shift = 56; shift >= 0; shift -= 8) content.push_back(static_cast<std::uint8_t>(value >> shift));
  while (content.size() > 1 && ((content[0] == 0x00 && (content[1] & 0x80) == 0) ||
                                (content[0] == 0xFF && (content[1] & 0x80) != 0)))
    content.erase(content.begin());
  return Tlv(0x02, content);
}

}  // namespace der

// The unused-bit count is the number of trailing zero bits; for example, 0xA0 gives 5 and the
// value 03 02 05 A0. A zero octet counts as 7 unused bits.
Extension KeyUsage(std::uint8_t firstOctet, bool critical) {
  std::uint8_t unused = 0;
  if (firstOctet == 0) {
    unused = 7;
  } else {
    while (((firstOctet >> unused) & 1) == 0) ++unused;
  }
  return {"2.5.29.15", der::Tlv(0x03, Der{unused, firstOctet}), critical};
}

Extension Policies(std::initializer_list<std::string_view> oids) {
  Der content;
  for (const auto& oid : oids) {
    // Each policy becomes a PolicyInformation holding only its OID, with no qualifiers; an empty
    // list gives 30 00.
    const Der policy = der::Sequence({der::Oid(oid)});
    content.insert(content.end(), policy.begin(), policy.end());
  }
  return {"2.5.29.32", der::Tlv(0x30, content), false};
}

Extension CrlDistributionPoint(std::string_view url) {
  // DistributionPoint { distributionPoint [0] { fullName [0] { uniformResourceIdentifier [6] url } } }
  const Der uri = der::Tlv(0x86, Der(url.begin(), url.end()));
  // 0xA0 is the constructed context tag [0], used both for distributionPoint and for fullName.
  return {"2.5.29.31", der::Sequence({der::Sequence({der::Tlv(0xA0, der::Tlv(0xA0, uri))})}), false};
}

Extension SubjectSignTool(std::string_view text) { return {"1.2.643.100.111", der::Utf8(text), false}; }

// Writes a SEQUENCE of UTF8Strings in the given order.
Extension IssuerSignTools(std::initializer_list<std::string_view> texts) {
  Der content;
  for (const auto& text : texts) {
    const Der item = der::Utf8(text);
    content.insert(content.end(), item.begin(), item.end());
  }
  return {"1.2.643.100.112", der::Tlv(0x30, content), false};
}

Extension IdentificationKind(std::int64_t kind) { return {"1.2.643.100.114", der::Integer(kind), false}; }

bool GostAvailable() {
  static std::once_flag once;
  static bool available = false;
  // The result is computed once per process and cached, whatever thread asks first.
  std::call_once(once, [] {
    // The platform layer loads the engine the same way; whichever comes
    // first puts it in OpenSSL's list, and the other finds it there.
    ENGINE* engine = ENGINE_by_id("gost");
    if (engine == nullptr) {
      // The error is cleared so that a later Die does not print this expected miss.
      ERR_clear_error();
      return;
    }
    ENGINE_add(engine);
    if (ENGINE_init(engine) == 1) {
      // The engine becomes the default for every method except random numbers, and availability
      // depends on that step succeeding.
      available = ENGINE_set_default(engine, ENGINE_METHOD_ALL & ~ENGINE_METHOD_RAND) == 1;
      ENGINE_finish(engine);
    }
    // Releases the references taken by ENGINE_by_id and ENGINE_init; the engine stays in OpenSSL's
    // list, where ENGINE_add put it.
    ENGINE_free(engine);
    ERR_clear_error();
  });
  return available;
}

// Holds the CA key and certificate in OpenSSL types; key_ owns it and the destructor deletes it.
struct TestCa::Key {
  Pkey key;
  Cert certificate;
};

TestCa::TestCa() : key_(new Key) {
  key_->key = GenerateKey(KeyKind::Ec);
  Cert certificate(X509_new());
  X509_set_version(certificate.get(), 2);
  // AuthorityKeyId repeats this serial, so the two must change together.
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 0x1001);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  AddAttribute(name, {oid::kCountry, "RU", StringType::Printable});
  AddAttribute(name, {oid::kOrganization, "Zendra Test"});
  AddAttribute(name, {oid::kCommonName, "Zendra Test CA"});
  // A self-signed certificate has the same issuer as subject.
  X509_set_issuer_name(certificate.get(), name);
  ASN1_TIME_set_string_X509(X509_getm_notBefore(certificate.get()), "20200101000000Z");
  ASN1_TIME_set_string_X509(X509_getm_notAfter(certificate.get()), "20491231000000Z");
  // The public key must be set before the extensions, because subjectKeyIdentifier "hash" hashes
  // it and AuthorityKeyId later reads that identifier.
  X509_set_pubkey(certificate.get(), key_->key.get());
  X509V3_CTX context;
  // The certificate acts as both issuer and subject in the extension context.
  X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
  for (const auto& [name, value] : {std::pair{"basicConstraints", "critical,CA:TRUE"},
                                    std::pair{"keyUsage", "critical,keyCertSign,cRLSign"},
                                    std::pair{"subjectKeyIdentifier", "hash"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf(nullptr, &context, name, value);
    X509_add_ext(certificate.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (X509_sign(certificate.get(), key_->key.get(), EVP_sha256()) <= 0) Die("signing the CA");
  // With an empty pin, the CA's key PEM is written unencrypted.
  self_ = Describe(certificate.get(), key_->key.get(), {});
  key_->certificate = std::move(certificate);
}

TestCa::~TestCa() { delete key_; }

IssuedCertificate TestCa::Issue(const CertificateOrder& order) const {
  Pkey key = GenerateKey(order.key, order.rsa);
  Cert certificate(X509_new());
  X509_set_version(certificate.get(), 2);
  // Without a given serial, eight zero octets are filled with random bytes.
  Der serial = order.serial.value_or(Der(8));
  if (!order.serial) {
    RAND_bytes(serial.data(), static_cast<int>(serial.size()));
    // Clearing the top bit keeps the serial positive, and setting the low bit makes the first
    // octet nonzero, so the DER INTEGER stays exactly eight octets; for example, 0x00 becomes 0x01
    // and 0xFF becomes 0x7F.
    serial[0] = static_cast<std::uint8_t>((serial[0] & 0x7F) | 0x01);
  }
  // The bytes are stored verbatim as the INTEGER's content, so a serial from the order is used
  // unchanged.
  ASN1_STRING_set(X509_get_serialNumber(certificate.get()), serial.data(), static_cast<int>(serial.size()));
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(key_->certificate.get()));
  X509_NAME* name = X509_get_subject_name(certificate.get());
  for (const auto& attribute : order.subject) AddAttribute(name, attribute);
  // Times use the same string form as the CA's, for example "20200101000000Z"; a malformed time
  // throws.
  if (ASN1_TIME_set_string_X509(X509_getm_notBefore(certificate.get()), order.notBefore.c_str()) != 1 ||
      ASN1_TIME_set_string_X509(X509_getm_notAfter(certificate.get()), order.notAfter.c_str()) != 1)
    Die("validity");
  X509_set_pubkey(certificate.get(), key.get());
  // Only the order's extensions are added, in their given order, and none are added automatically.
  for (const auto& extension : order.extensions) AddExtension(certificate.get(), extension);
  // Every certificate is signed by the CA's EC key with SHA-256, whatever kind of key the subject
  // has.
  if (X509_sign(certificate.get(), key_->key.get(), EVP_sha256()) <= 0) Die("signing a certificate");
  return Describe(certificate.get(), key.get(), order.pin);
}

Extension TestCa::AuthorityKeyId(bool withIssuerSerial, bool critical) const {
  const ASN1_OCTET_STRING* keyId = X509_get0_subject_key_id(key_->certificate.get());
  // 0x80 marks keyIdentifier, the implicit [0], holding the CA's subjectKeyIdentifier.
  Der content = der::Tlv(0x80, Der(keyId->data, keyId->data + keyId->length));
  if (withIssuerSerial) {
    unsigned char* name = nullptr;
    const int nameSize = i2d_X509_NAME(X509_get_subject_name(key_->certificate.get()), &name);
    // [4] directoryName is explicit, so it wraps the whole Name encoding; [1] authorityCertIssuer
    // then holds it as GeneralNames.
    const Der directoryName = der::Tlv(0xA4, Der(name, name + nameSize));
    OPENSSL_free(name);
    const Der issuer = der::Tlv(0xA1, directoryName);
    Der serial = der::Integer(0x1001);
    // Retags the INTEGER 02 02 10 01 as context [2], giving 82 02 10 01 for
    // authorityCertSerialNumber.
    serial[0] = 0x82;
    content = der::Concat({content, issuer, serial});
  }
  return {"2.5.29.35", der::Tlv(0x30, content), critical};
}

void Install(const IssuedCertificate& certificate, StoreLocation location, std::string_view store, bool withKey,
             bool pem) {
  const char* home = std::getenv("ZENDRA_PLATFORM_HOME");
  if (home == nullptr) throw std::runtime_error("certificate fixture: ZENDRA_PLATFORM_HOME is not set");
  // The path is $ZENDRA_PLATFORM_HOME/certstore/user or machine, then the store name.
  const auto directory = std::filesystem::path(home) / "certstore" /
                         (location == StoreLocation::User ? "user" : "machine") / std::string(store);
  std::filesystem::create_directories(directory);
  {
    // The stream closes at the end of the block, before any key file is written; an existing file
    // of the same name is truncated.
    std::ofstream out(directory / (certificate.thumbprint + (pem ? ".pem" : ".cer")), std::ios::binary);
    if (pem)
      out << certificate.pem;
    else
      out.write(reinterpret_cast<const char*>(certificate.der.data()), static_cast<std::streamsize>(certificate.der.size()));
  }
  if (withKey) {
    // The key file holds keyPem exactly as Describe wrote it, so it is encrypted when the
    // certificate has a pin.
    std::ofstream out(directory / (certificate.thumbprint + ".key"), std::ios::binary);
    out << certificate.keyPem;
  }
}

namespace {

// OpenSSL refuses the null buffer of empty content.
Bio ContentBio(const Der& content) {
  // The static byte gives BIO_new_mem_buf a non-null pointer even for empty content.
  static const std::uint8_t kNothing = 0;
  return Bio(BIO_new_mem_buf(content.empty() ? &kNothing : content.data(), static_cast<int>(content.size())));
}

Der CmsBytes(CMS_ContentInfo* cms) { return Encoded(cms, i2d_CMS_ContentInfo); }

}  // namespace

Der Pkcs12For(const IssuedCertificate& certificate, const std::string& password) {
  Cert x509 = ReadCertificate(certificate.der);
  // The key is decrypted with the certificate's own pin; the password only protects the PKCS #12
  // file.
  Pkey key = ReadKey(certificate);
  std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>> p12(
      PKCS12_create(password.c_str(), nullptr, key.get(), x509.get(), nullptr, 0, 0, 0, 0, 0));
  if (!p12) Die("making a PKCS #12 file");
  return Encoded(p12.get(), i2d_PKCS12);
}

Der EnvelopeFor(const Der& content, std::initializer_list<const IssuedCertificate*> recipients) {
  STACK_OF(X509)* list = sk_X509_new_null();
  // release hands each certificate to the stack, and sk_X509_pop_free frees them after encryption.
  for (const auto* recipient : recipients) sk_X509_push(list, ReadCertificate(recipient->der).release());
  Bio data = ContentBio(content);
  // CMS_BINARY keeps the content bytes as they are, with no text conversion.
  Cms cms(CMS_encrypt(list, data.get(), EVP_aes_256_cbc(), CMS_BINARY));
  sk_X509_pop_free(list, X509_free);
  if (!cms) Die("making an envelope");
  return CmsBytes(cms.get());
}

Der EnvelopeWithIv(const Der& content, const IssuedCertificate& recipient, const Der& iv) {
  Cert certificate = ReadCertificate(recipient.der);
  // 24 octets form a three-key Triple DES key.
  Der key(24);
  // The IV must be eight octets, one Triple DES block.
  if (iv.size() != 8 || RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) Die("a content key");

  std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>> transport(
      EVP_PKEY_CTX_new(X509_get0_pubkey(certificate.get()), nullptr));
  std::size_t wrappedSize = 0;
  if (!transport || EVP_PKEY_encrypt_init(transport.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(transport.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_encrypt(transport.get(), nullptr, &wrappedSize, key.data(), key.size()) != 1)
    Die("key transport");
  Der wrapped(wrappedSize);
  if (EVP_PKEY_encrypt(transport.get(), wrapped.data(), &wrappedSize, key.data(), key.size()) != 1)
    Die("key transport");
  wrapped.resize(wrappedSize);

  std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>> cipher(EVP_CIPHER_CTX_new());
  // Padding adds one to eight octets; for example, 16 octets of content encrypt to 24.
  Der encrypted(content.size() + 8);
  int written = 0;
  int last = 0;
  if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_des_ede3_cbc(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_EncryptUpdate(cipher.get(), encrypted.data(), &written, content.data(), static_cast<int>(content.size())) !=
          1 ||
      EVP_EncryptFinal_ex(cipher.get(), encrypted.data() + written, &last) != 1)
    Die("content encryption");
  encrypted.resize(static_cast<std::size_t>(written + last));

  const Der issuer = Encoded(X509_get_issuer_name(certificate.get()), i2d_X509_NAME);
  const Der serial = Encoded(X509_get0_serialNumber(certificate.get()), i2d_ASN1_INTEGER);
  using namespace der;
  // KeyTransRecipientInfo: version 0, issuer and serial, rsaEncryption with NULL parameters, then
  // the wrapped key.
  const Der recipientInfo = Sequence({Integer(0), Sequence({issuer, serial}),
                                      Sequence({Oid("1.2.840.113549.1.1.1"), Der{0x05, 0x00}}), Tlv(0x04, wrapped)});
  // EncryptedContentInfo carries the Triple DES IV as the algorithm's OCTET STRING parameter; 0x80
  // is the implicit [0] encryptedContent.
  const Der contentInfo = Sequence({Oid("1.2.840.113549.1.7.1"), Sequence({Oid("1.2.840.113549.3.7"), Tlv(0x04, iv)}),
                                    Tlv(0x80, encrypted)});
  // The outer ContentInfo has an explicit [0] EnvelopedData with version 0 and a one-element
  // recipientInfos SET.
  return Sequence({Oid("1.2.840.113549.1.7.3"),
                   Tlv(0xA0, Sequence({Integer(0), Tlv(0x31, recipientInfo), contentInfo}))});
}

Der SignedByAll(const Der& content, std::initializer_list<const IssuedCertificate*> signers, bool detached) {
  // CMS_PARTIAL leaves the structure open for signers to be added before CMS_final, and
  // CMS_DETACHED leaves the content out.
  const unsigned flags = CMS_BINARY | CMS_PARTIAL | (detached ? CMS_DETACHED : 0u);
  Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  for (const auto* signer : signers) {
    Cert certificate = ReadCertificate(signer->der);
    Pkey key = ReadKey(*signer);
    // Each signer signs with SHA-256.
    if (CMS_add1_signer(cms.get(), certificate.get(), key.get(), EVP_sha256(), CMS_BINARY) == nullptr)
      Die("adding a signer");
  }
  Bio data = ContentBio(content);
  // CMS_final reads the content and computes every signature.
  if (CMS_final(cms.get(), data.get(), nullptr, flags) != 1) Die("signing");
  return CmsBytes(cms.get());
}

Der SignedWith(const Der& content, const IssuedCertificate& signer,
               const std::vector<const IssuedCertificate*>& certificates,
               const std::vector<RawAttribute>& unsignedAttributes) {
  // CMS_NOCERTS keeps the signer's certificate out, so only the listed certificates are embedded.
  const unsigned flags = CMS_BINARY | CMS_PARTIAL | CMS_DETACHED | CMS_NOCERTS;
  Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  Cert certificate = ReadCertificate(signer.der);
  Pkey key = ReadKey(signer);
  CMS_SignerInfo* info = CMS_add1_signer(cms.get(), certificate.get(), key.get(), EVP_sha256(), flags);
  if (info == nullptr) Die("adding a signer");
  for (const auto* extra : certificates) {
    Cert added = ReadCertificate(extra->der);
    if (CMS_add1_cert(cms.get(), added.get()) != 1) Die("adding a certificate");
  }
  // Unsigned attributes are attached to the single signer before CMS_final.
  for (const auto& attribute : unsignedAttributes) {
    // A SEQUENCE-typed value is stored as its whole encoding.
    if (CMS_unsigned_add1_attr_by_txt(info, attribute.oid.c_str(), V_ASN1_SEQUENCE, attribute.value.data(),
                                      static_cast<int>(attribute.value.size())) != 1)
      Die("adding an unsigned attribute");
  }
  Bio data = ContentBio(content);
  if (CMS_final(cms.get(), data.get(), nullptr, flags) != 1) Die("signing");
  return CmsBytes(cms.get());
}

Der SignedContent(const Der& content, std::string_view contentType, const IssuedCertificate& signer) {
  const unsigned flags = CMS_BINARY | CMS_PARTIAL;
  Cert certificate = ReadCertificate(signer.der);
  Pkey key = ReadKey(signer);
  // CMS_PARTIAL delays signing, so the content type can still be changed; without CMS_DETACHED the
  // content is embedded.
  Cms cms(CMS_sign(certificate.get(), key.get(), nullptr, nullptr, flags));
  if (!cms) Die("starting a signature");
  ASN1_OBJECT* type = OBJ_txt2obj(std::string(contentType).c_str(), 1);
  // A name that is not a dotted OID leaves `set` at 0 and throws.
  const int set = type != nullptr ? CMS_set1_eContentType(cms.get(), type) : 0;
  ASN1_OBJECT_free(type);
  if (set != 1) Die("setting the content type");
  Bio data = ContentBio(content);
  if (CMS_final(cms.get(), data.get(), nullptr, flags) != 1) Die("signing");
  return CmsBytes(cms.get());
}

Der SignedWithoutSigners(const Der&) {
  // OpenSSL will not finish a SignedData without signers: written by hand.
  using namespace der;
  // version 1, an empty digestAlgorithms SET, encapContentInfo of type data with no content, and
  // an empty signerInfos SET; the content argument is not used.
  const Der signedData = Sequence({Integer(1), Tlv(0x31, {}), Sequence({Oid("1.2.840.113549.1.7.1")}), Tlv(0x31, {})});
  return Sequence({Oid("1.2.840.113549.1.7.2"), Tlv(0xA0, signedData)});
}

}  // namespace ztest

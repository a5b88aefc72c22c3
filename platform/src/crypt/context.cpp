// Certificate contexts, their properties and names, decoding of names and
// sequences, and Base64 text to bytes.

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <algorithm>
#include <ctime>

#include "../system/utf16.h"
#include "crypt_internal.h"
#include "der.h"

namespace zplatform::crypt {

namespace {

// Produces the dotted numeric form, since the last argument forbids names. OBJ_obj2txt returns the
// full length even when it truncates, so a longer OID is written again into a buffer of exactly
// that size. A failure gives an empty string.
std::string OidText(const ASN1_OBJECT* object) {
  char buffer[128];
  const int length = OBJ_obj2txt(buffer, sizeof(buffer), object, 1);
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < sizeof(buffer)) return std::string(buffer, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  OBJ_obj2txt(text.data(), length + 1, object, 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The AlgorithmIdentifier's OID text and the DER of its parameters.
bool SplitAlgorithm(const X509_ALGOR* algorithm, std::string& oid, Bytes& parameters) {
  unsigned char* der = nullptr;
  // Re-encodes the whole AlgorithmIdentifier and slices it. The parameters are whatever DER
  // follows the OID inside the SEQUENCE, so absent parameters give an empty vector and an explicit
  // NULL gives its two-byte encoding.
  const int size = i2d_X509_ALGOR(algorithm, &der);
  if (size <= 0) return false;
  // Frees the DER on every return path.
  std::unique_ptr<unsigned char, void (*)(void*)> owner(der, [](void* p) { OPENSSL_free(p); });
  DerElement sequence, identifier;
  if (!ReadDerElement(der, static_cast<std::size_t>(size), sequence)) return false;
  if (!ReadDerElement(sequence.content(), sequence.contentSize, identifier)) return false;
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  oid = OidText(object);
  parameters.assign(identifier.start + identifier.size(), sequence.content() + sequence.contentSize);
  return true;
}

// Day number relative to 1970-01-01, with the year counted from March so the leap day falls last.
// It is computed in 64 bits so distant years cannot overflow.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// FILETIME counts 100-nanosecond ticks from 1601-01-01, and a time that fails to parse or falls
// before 1601 gives zero. One day and one second after that start is 86401 seconds, or
// 864010000000 ticks, split into low and high 32-bit halves.
FILETIME ToFileTime(const ASN1_TIME* time) {
  FILETIME result{0, 0};
  std::tm fields{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &fields) != 1) return result;
  const std::int64_t days = DaysFromCivil(fields.tm_year + 1900, static_cast<unsigned>(fields.tm_mon + 1),
                                          static_cast<unsigned>(fields.tm_mday)) -
                            DaysFromCivil(1601, 1, 1);
  if (days < 0) return result;
  const std::uint64_t seconds = static_cast<std::uint64_t>(days) * 86400u +
                                static_cast<std::uint64_t>(fields.tm_hour) * 3600u +
                                static_cast<std::uint64_t>(fields.tm_min) * 60u + static_cast<std::uint64_t>(fields.tm_sec);
  const std::uint64_t ticks = seconds * 10000000u;
  result.dwLowDateTime = static_cast<DWORD>(ticks);
  result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return result;
}

// The contents octets of a DER INTEGER, reversed.
Bytes SerialLittleEndian(const ASN1_INTEGER* serial) {
  // The content octets keep the leading 0x00 that DER adds to a positive value with the top bit
  // set, so serial 0x80 (encoded 00 80) comes out as 80 00. An encoding failure gives an empty
  // vector.
  unsigned char* der = nullptr;
  const int size = i2d_ASN1_INTEGER(serial, &der);
  Bytes result;
  if (size <= 0) return result;
  DerElement element;
  if (ReadDerElement(der, static_cast<std::size_t>(size), element))
    result.assign(element.content(), element.content() + element.contentSize);
  OPENSSL_free(der);
  std::reverse(result.begin(), result.end());
  return result;
}

// Returns the name exactly as encoded, so issuer and subject comparisons are bytewise.
Bytes NameDer(const X509_NAME* name) {
  const unsigned char* der = nullptr;
  std::size_t size = 0;
  if (X509_NAME_get0_der(name, &der, &size) != 1) return {};
  return Bytes(der, der + size);
}

// Points the CERT_INFO and context fields into CertBody's own strings and vectors, so it must run
// after they reach their final contents. Any later change that reallocates one of them leaves
// dangling pointers. The resize keeps the size NewCertificate already set, so the fCritical values
// survive.
void FillPointers(CertObject& object) {
  CertBody& b = *object.body;
  CERT_INFO& info = b.info;
  auto blob = [](Bytes& bytes) { return CRYPT_INTEGER_BLOB{static_cast<DWORD>(bytes.size()), bytes.data()}; };
  info.SerialNumber = blob(b.serial);
  info.SignatureAlgorithm.pszObjId = b.signatureOid.data();
  info.SignatureAlgorithm.Parameters = blob(b.signatureParameters);
  info.Issuer = blob(b.issuer);
  info.Subject = blob(b.subject);
  info.SubjectPublicKeyInfo.Algorithm.pszObjId = b.keyOid.data();
  info.SubjectPublicKeyInfo.Algorithm.Parameters = blob(b.keyParameters);
  info.SubjectPublicKeyInfo.PublicKey = CRYPT_BIT_BLOB{static_cast<DWORD>(b.publicKey.size()), b.publicKey.data(), 0};
  b.extensions.resize(b.extensionOids.size());
  for (std::size_t i = 0; i < b.extensions.size(); ++i) {
    b.extensions[i].pszObjId = b.extensionOids[i].data();
    b.extensions[i].Value = blob(b.extensionValues[i]);
  }
  info.cExtension = static_cast<DWORD>(b.extensions.size());
  info.rgExtension = b.extensions.empty() ? nullptr : b.extensions.data();
  object.context.dwCertEncodingType = X509_ASN_ENCODING;
  object.context.pbCertEncoded = b.encoded.data();
  object.context.cbCertEncoded = static_cast<DWORD>(b.encoded.size());
  object.context.pCertInfo = &info;
  object.context.hCertStore = nullptr;
}

}  // namespace

// Implements the size protocol shared by the query calls. A null buffer only reports the size and
// returns TRUE. A short buffer gets the needed size with ERROR_MORE_DATA and FALSE. A size beyond
// 32 bits fails. Null data with a large enough buffer writes nothing but still reports the size.
BOOL CopyOut(const void* data, std::size_t size, void* buffer, DWORD* bufferSize) {
  if (bufferSize == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  if (size > 0xFFFFFFFFu) return Fail(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
  if (buffer == nullptr) {
    *bufferSize = static_cast<DWORD>(size);
    return TRUE;
  }
  if (*bufferSize < size) {
    *bufferSize = static_cast<DWORD>(size);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  if (size > 0 && data != nullptr) std::memcpy(buffer, data, size);
  *bufferSize = static_cast<DWORD>(size);
  return TRUE;
}

// The length limit lets the size fit in the long that d2i_X509 takes.
CertObject* NewCertificate(const BYTE* der, std::size_t size) {
  if (der == nullptr || size == 0 || size > 0x7FFFFFFF) {
    Fail(CRYPT_E_ASN1_EOD);
    return nullptr;
  }
  const unsigned char* cursor = der;
  OsslPtr<X509> x509(d2i_X509(nullptr, &cursor, static_cast<long>(size)));
  if (!x509) {
    // Parse errors are cleared from OpenSSL's per-thread error queue so they do not surface in
    // later, unrelated calls.
    ERR_clear_error();
    Fail(CRYPT_E_ASN1_BADTAG);
    return nullptr;
  }
  auto body = std::make_unique<CertBody>();
  // d2i_X509 advances cursor past what it parsed, so encoded holds only the certificate: 1000
  // input bytes holding a 900-byte certificate keep 900.
  body->encoded.assign(der, cursor);
  // X509_get_version is zero-based, giving 2 for a v3 certificate, which matches the field it
  // fills.
  body->info.dwVersion = static_cast<DWORD>(X509_get_version(x509.get()));
  body->serial = SerialLittleEndian(X509_get0_serialNumber(x509.get()));
  if (!SplitAlgorithm(X509_get0_tbs_sigalg(x509.get()), body->signatureOid, body->signatureParameters)) {
    ERR_clear_error();
    Fail(CRYPT_E_ASN1_CORRUPT);
    return nullptr;
  }
  body->issuer = NameDer(X509_get_issuer_name(x509.get()));
  body->subject = NameDer(X509_get_subject_name(x509.get()));
  body->info.NotBefore = ToFileTime(X509_get0_notBefore(x509.get()));
  body->info.NotAfter = ToFileTime(X509_get0_notAfter(x509.get()));
  X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(x509.get());
  const unsigned char* keyBits = nullptr;
  int keyBitsSize = 0;
  X509_ALGOR* keyAlgorithm = nullptr;
  if (publicKey == nullptr || X509_PUBKEY_get0_param(nullptr, &keyBits, &keyBitsSize, &keyAlgorithm, publicKey) != 1 ||
      !SplitAlgorithm(keyAlgorithm, body->keyOid, body->keyParameters)) {
    ERR_clear_error();
    Fail(CRYPT_E_ASN1_CORRUPT);
    return nullptr;
  }
  body->publicKey.assign(keyBits, keyBits + keyBitsSize);
  const int extensionCount = X509_get_ext_count(x509.get());
  for (int i = 0; i < extensionCount; ++i) {
    X509_EXTENSION* extension = X509_get_ext(x509.get(), i);
    const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
    body->extensionOids.push_back(OidText(X509_EXTENSION_get_object(extension)));
    // Stores the content of the extension's OCTET STRING, which is the extension value's own DER
    // without the wrapper.
    body->extensionValues.emplace_back(value->data, value->data + value->length);
  }
  body->extensions.resize(body->extensionOids.size());
  // Criticality is set after the resize, and FillPointers' later resize to the same size keeps it.
  for (int i = 0; i < extensionCount; ++i)
    body->extensions[static_cast<std::size_t>(i)].fCritical =
        X509_EXTENSION_get_critical(X509_get_ext(x509.get(), i)) > 0 ? TRUE : FALSE;
  unsigned int hashSize = 0;
  // The SHA-1 of the stored encoding is what CERT_SHA1_HASH_PROP_ID returns.
  EVP_Digest(body->encoded.data(), body->encoded.size(), body->sha1, &hashSize, EVP_sha1(), nullptr);
  ERR_clear_error();

  auto* object = new CertObject{};
  // The object takes the body from the unique_ptr; from here on only Release frees it.
  object->body = body.release();
  FillPointers(*object);
  return object;
}

void AddReference(CertObject* object) { object->body->references.fetch_add(1, std::memory_order_relaxed); }

void Release(CertObject* object) {
  // Only the call that drops the last reference frees anything. acq_rel makes earlier writes by
  // other holders visible before the deletion.
  if (object->body->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Store* store = object->body->store;
  delete object->body;
  delete object;
  // The store pointer is read before the body is deleted, and its memory is released only after
  // the certificate is gone.
  if (store != nullptr) ReleaseStoreMemory(store);
}

OsslPtr<X509> ToX509(PCCERT_CONTEXT context) {
  CertBody& body = *ObjectOf(context)->body;
  // The encoding is parsed once per body, even with concurrent callers, and the result is kept.
  // Each call then takes its own reference, so the returned OsslPtr frees only that one. A failed
  // parse gives null on every call.
  std::call_once(body.parsedOnce, [&] {
    const unsigned char* cursor = context->pbCertEncoded;
    body.parsed.reset(d2i_X509(nullptr, &cursor, static_cast<long>(context->cbCertEncoded)));
  });
  if (!body.parsed || X509_up_ref(body.parsed.get()) != 1) return nullptr;
  return OsslPtr<X509>(body.parsed.get());
}

namespace {

// An INTEGER's little-endian contents without the octets that only extend its sign.
std::pair<const BYTE*, std::size_t> TrimInteger(const BYTE* le, std::size_t size) {
  // Works on a little-endian two's complement value, dropping the top octets while they only
  // repeat the sign of the octet below. 05 00 00 becomes 05, FF FF becomes FF, and 80 00 stays as
  // it is because 0x80 alone would read as negative. Empty input stays empty.
  if (size == 0) return {le, 0};
  const bool negative = (le[size - 1] & 0x80) != 0;
  const BYTE extension = negative ? 0xFF : 0x00;
  while (size > 1 && le[size - 1] == extension && ((le[size - 2] & 0x80) != 0) == negative) --size;
  return {le, size};
}

}  // namespace

bool MatchesIssuerAndSerial(const CertBody& body, const BYTE* issuer, std::size_t issuerSize, const BYTE* serialLe,
                            std::size_t serialSize) {
  // Issuers compare as exact DER. Serials compare after trimming, so a caller's serial with extra
  // sign octets still matches.
  if (issuerSize != body.issuer.size() || (issuerSize > 0 && std::memcmp(issuer, body.issuer.data(), issuerSize) != 0))
    return false;
  const auto [a, aSize] = TrimInteger(serialLe, serialSize);
  const auto [b, bSize] = TrimInteger(body.serial.data(), body.serial.size());
  return aSize == bSize && (aSize == 0 || std::memcmp(a, b, aSize) == 0);
}

// Names: what CryptDecodeObject(X509_NAME) and CertGetNameString read.
namespace {

// One attribute of a decoded name: its dotted OID, its CERT_RDN_* type, and its value bytes in the
// form CryptDecodeObject hands out.
struct RdnValue {
  std::string oid;
  DWORD type = CERT_RDN_ANY_TYPE;
  Bytes value;  // as CERT_RDN_ATTR holds it
};
using DecodedName = std::vector<std::vector<RdnValue>>;

// Any ASN.1 type not listed becomes CERT_RDN_ENCODED_BLOB, whose value ToRdnValue rebuilds as full
// DER.
DWORD RdnTypeOf(int asn1Type) {
  switch (asn1Type) {
    case V_ASN1_OCTET_STRING: return CERT_RDN_OCTET_STRING;
    case V_ASN1_NUMERICSTRING: return CERT_RDN_NUMERIC_STRING;
    case V_ASN1_PRINTABLESTRING: return CERT_RDN_PRINTABLE_STRING;
    case V_ASN1_T61STRING: return CERT_RDN_TELETEX_STRING;
    case V_ASN1_VIDEOTEXSTRING: return CERT_RDN_VIDEOTEX_STRING;
    case V_ASN1_IA5STRING: return CERT_RDN_IA5_STRING;
    case V_ASN1_GRAPHICSTRING: return CERT_RDN_GRAPHIC_STRING;
    case V_ASN1_VISIBLESTRING: return CERT_RDN_VISIBLE_STRING;
    case V_ASN1_GENERALSTRING: return CERT_RDN_GENERAL_STRING;
    case V_ASN1_UNIVERSALSTRING: return CERT_RDN_UNIVERSAL_STRING;
    case V_ASN1_BMPSTRING: return CERT_RDN_BMP_STRING;
    case V_ASN1_UTF8STRING: return CERT_RDN_UTF8_STRING;
    default: return CERT_RDN_ENCODED_BLOB;
  }
}

// Writes the low byte first, so width 2 turns 0x0041 into 41 00.
void AppendUnit(Bytes& out, std::uint32_t unit, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<BYTE>(unit >> (8 * i)));  // host order is little-endian
}

RdnValue ToRdnValue(std::string oid, const ASN1_STRING* data) {
  RdnValue result;
  result.oid = std::move(oid);
  const int asn1Type = ASN1_STRING_type(data);
  const BYTE* bytes = ASN1_STRING_get0_data(data);
  const std::size_t size = static_cast<std::size_t>(ASN1_STRING_length(data));
  result.type = RdnTypeOf(asn1Type);
  switch (result.type) {
    case CERT_RDN_UTF8_STRING: {
      // UTF-8 text is converted to UTF-16 and stored as little-endian units, while the type stays
      // CERT_RDN_UTF8_STRING; RdnValueText reads it back in that form.
      const std::u16string text = ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), size));
      for (char16_t c : text) AppendUnit(result.value, c, 2);
      break;
    }
    case CERT_RDN_BMP_STRING:
      // BMP pairs arrive big-endian and are stored little-endian. An odd trailing byte is dropped.
      for (std::size_t i = 0; i + 1 < size; i += 2) AppendUnit(result.value, (bytes[i] << 8) | bytes[i + 1], 2);
      break;
    case CERT_RDN_UNIVERSAL_STRING:
      // Universal characters are four big-endian bytes, stored little-endian. A partial trailing
      // group is dropped.
      for (std::size_t i = 0; i + 3 < size; i += 4)
        AppendUnit(result.value,
                   (std::uint32_t{bytes[i]} << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) | bytes[i + 3], 4);
      break;
    case CERT_RDN_ENCODED_BLOB:  // the whole element, as it was encoded
      // The header is rebuilt from the content length and the low five bits of the type as the tag
      // number, and then the content follows.
      result.value.resize(DerHeaderSize(size));
      WriteDerHeader(static_cast<BYTE>(asn1Type & 0x1F), size, result.value.data());
      result.value.insert(result.value.end(), bytes, bytes + size);
      break;
    default:
      result.value.assign(bytes, bytes + size);
  }
  return result;
}

// Null, empty or over-long input gives nullopt, as does a parse failure. A name with no entries
// gives an empty list.
std::optional<DecodedName> DecodeName(const BYTE* der, std::size_t size) {
  if (der == nullptr || size == 0 || size > 0x7FFFFFFF) return std::nullopt;
  const unsigned char* cursor = der;
  OsslPtr<X509_NAME> name(d2i_X509_NAME(nullptr, &cursor, static_cast<long>(size)));
  if (!name) {
    ERR_clear_error();
    return std::nullopt;
  }
  DecodedName result;
  int lastSet = -1;
  const int count = X509_NAME_entry_count(name.get());
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name.get(), i);
    const int set = X509_NAME_ENTRY_set(entry);
    // X509_NAME_ENTRY_set numbers the RDN each entry belongs to, and a change of number starts a
    // new RDN. Sets 0, 1, 1, 2 make three RDNs of 1, 2 and 1 attributes.
    if (result.empty() || set != lastSet) result.emplace_back();
    lastSet = set;
    result.back().push_back(
        ToRdnValue(OidText(X509_NAME_ENTRY_get_object(entry)), X509_NAME_ENTRY_get_data(entry)));
  }
  return result;
}

// Reads values in the stored form that ToRdnValue produces.
std::u16string RdnValueText(DWORD type, const BYTE* data, std::size_t size) {
  std::u16string text;
  switch (type) {
    case CERT_RDN_NUMERIC_STRING:
    case CERT_RDN_PRINTABLE_STRING:
    case CERT_RDN_TELETEX_STRING:
    case CERT_RDN_VIDEOTEX_STRING:
    case CERT_RDN_IA5_STRING:
    case CERT_RDN_GRAPHIC_STRING:
    case CERT_RDN_VISIBLE_STRING:
    case CERT_RDN_GENERAL_STRING:
      // Single-byte string types map each byte to the code point of the same value.
      for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
      break;
    case CERT_RDN_UTF8_STRING:
    case CERT_RDN_BMP_STRING:
      // UTF-8 and BMP values are already little-endian UTF-16 units. An odd trailing byte is
      // ignored.
      for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
      break;
    case CERT_RDN_UNIVERSAL_STRING:
      for (std::size_t i = 0; i + 3 < size; i += 4) {
        const char32_t c = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (char32_t{data[i + 3]} << 24);
        // Code points above 0x10FFFF cannot be encoded in UTF-16, so they become U+FFFD.
        zplatform::AppendUtf16(text, c <= 0x10FFFF ? c : U'\uFFFD');
      }
      break;
    default: {  // other values as hexadecimal digits
      static constexpr char16_t kDigits[] = u"0123456789abcdef";
      for (std::size_t i = 0; i < size; ++i) {
        // Writes two lower-case digits per byte, high nibble first, so bytes 0C A0 give "0ca0". An
        // encoded blob shows its whole DER this way.
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0xF]);
      }
    }
  }
  return text;
}

// The character-count protocol of the name calls: the count written or
// needed, the NUL included; a given buffer always ends in NUL.
DWORD CopyText(const std::u16string& text, LPWSTR buffer, DWORD count) {
  // Text "abc" with count 2 writes "a" and a NUL and returns 2. With no buffer or a count of 0 it
  // returns 4. A truncated write returns count, the same as a text that fits exactly.
  if (buffer == nullptr || count == 0) return static_cast<DWORD>(text.size() + 1);
  const std::size_t n = std::min<std::size_t>(text.size(), count - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = u'\0';
  return static_cast<DWORD>(n + 1);
}

// The first match wins, searching in RDN order and then attribute order, so later duplicates are
// never seen.
const RdnValue* FindAttribute(const DecodedName& name, std::string_view oid) {
  for (const auto& rdn : name)
    for (const auto& attribute : rdn)
      if (attribute.oid == oid) return &attribute;
  return nullptr;
}

// Rounds up to a multiple of 8: 13 becomes 16 and 16 stays 16.
constexpr std::size_t Align(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

// Makes two passes over the decoded name. The first sizes a single block. The second lays out
// CERT_NAME_INFO, the CERT_RDN array and the CERT_RDN_ATTR array, then each OID string and value,
// every part 8-byte aligned. All pointers written point into the caller's buffer, so the buffer
// must not move after decoding.
BOOL DecodeNameStructure(const BYTE* der, DWORD size, void* out, DWORD* outSize) {
  const auto name = DecodeName(der, size);
  if (!name) return Fail(CRYPT_E_ASN1_BADTAG);
  std::size_t rdnCount = name->size(), attributeCount = 0, dataSize = 0;
  for (const auto& rdn : *name) {
    attributeCount += rdn.size();
    // Each value gets two spare bytes, left zero by the memset, so UTF-16 text is NUL-terminated.
    // An attribute with a 7-character OID and a 10-byte value takes Align(8) + Align(12) = 8 + 16
    // = 24 data bytes.
    for (const auto& attribute : rdn) dataSize += Align(attribute.oid.size() + 1) + Align(attribute.value.size() + 2);
  }
  const std::size_t total = Align(sizeof(CERT_NAME_INFO)) + Align(rdnCount * sizeof(CERT_RDN)) +
                            Align(attributeCount * sizeof(CERT_RDN_ATTR)) + dataSize;
  // A size query, a missing size or a buffer too small: CopyOut's answer.
  if (outSize == nullptr || out == nullptr || *outSize < total) return CopyOut(nullptr, total, out, outSize);
  auto* base = static_cast<BYTE*>(out);
  std::memset(base, 0, total);
  auto* info = reinterpret_cast<CERT_NAME_INFO*>(base);
  auto* rdns = reinterpret_cast<CERT_RDN*>(base + Align(sizeof(CERT_NAME_INFO)));
  auto* attributes = reinterpret_cast<CERT_RDN_ATTR*>(reinterpret_cast<BYTE*>(rdns) + Align(rdnCount * sizeof(CERT_RDN)));
  BYTE* data = reinterpret_cast<BYTE*>(attributes) + Align(attributeCount * sizeof(CERT_RDN_ATTR));
  info->cRDN = static_cast<DWORD>(rdnCount);
  info->rgRDN = rdnCount == 0 ? nullptr : rdns;
  CERT_RDN_ATTR* next = attributes;
  for (std::size_t r = 0; r < rdnCount; ++r) {
    rdns[r].cRDNAttr = static_cast<DWORD>((*name)[r].size());
    // The attributes of all RDNs sit in one array. Each RDN points at its own run, and next moves
    // through the array.
    rdns[r].rgRDNAttr = next;
    for (const auto& attribute : (*name)[r]) {
      std::memcpy(data, attribute.oid.c_str(), attribute.oid.size() + 1);
      next->pszObjId = reinterpret_cast<LPSTR>(data);
      data += Align(attribute.oid.size() + 1);
      next->dwValueType = attribute.type;
      if (!attribute.value.empty()) std::memcpy(data, attribute.value.data(), attribute.value.size());
      next->Value = CERT_RDN_VALUE_BLOB{static_cast<DWORD>(attribute.value.size()), data};
      data += Align(attribute.value.size() + 2);
      ++next;
    }
  }
  *outSize = static_cast<DWORD>(total);
  return TRUE;
}

BOOL DecodeSequenceOfAny(const BYTE* der, DWORD size, void* out, DWORD* outSize) {
  DerElement sequence;
  // A null pointer, or an outer element that cannot be read, counts as running out of data.
  if (der == nullptr || !ReadDerElement(der, size, sequence)) return Fail(CRYPT_E_ASN1_EOD);
  // 0x30 is the universal constructed SEQUENCE tag, so a SET or any other outer element is
  // refused.
  if (sequence.firstOctet != 0x30) return Fail(CRYPT_E_ASN1_BADTAG);
  std::vector<DerElement> elements;
  for (std::size_t pos = 0; pos < sequence.contentSize;) {
    DerElement element;
    // Each element is taken whole, header included, and pos advances by its total size. An element
    // that runs past the sequence's content fails the whole decode.
    if (!ReadDerElement(sequence.content() + pos, sequence.contentSize - pos, element)) return Fail(CRYPT_E_ASN1_CORRUPT);
    elements.push_back(element);
    pos += element.size();
  }
  std::size_t dataSize = 0;
  for (const auto& element : elements) dataSize += Align(element.size());
  const std::size_t total = Align(sizeof(CRYPT_SEQUENCE_OF_ANY)) + Align(elements.size() * sizeof(CRYPT_DER_BLOB)) + dataSize;
  // A size query, a missing size or a buffer too small: CopyOut's answer.
  if (outSize == nullptr || out == nullptr || *outSize < total) return CopyOut(nullptr, total, out, outSize);
  auto* base = static_cast<BYTE*>(out);
  auto* info = reinterpret_cast<CRYPT_SEQUENCE_OF_ANY*>(base);
  auto* blobs = reinterpret_cast<CRYPT_DER_BLOB*>(base + Align(sizeof(CRYPT_SEQUENCE_OF_ANY)));
  // Uses the same layout as names: the header, the blob array, then each element's DER at 8-byte
  // steps, all inside the caller's buffer.
  BYTE* data = reinterpret_cast<BYTE*>(blobs) + Align(elements.size() * sizeof(CRYPT_DER_BLOB));
  info->cValue = static_cast<DWORD>(elements.size());
  info->rgValue = elements.empty() ? nullptr : blobs;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::memcpy(data, elements[i].start, elements[i].size());
    blobs[i] = CRYPT_DER_BLOB{static_cast<DWORD>(elements[i].size()), data};
    data += Align(elements[i].size());
  }
  *outSize = static_cast<DWORD>(total);
  return TRUE;
}

// Base64 without line structure: white space is skipped, anything else
// outside the alphabet fails, '=' only as padding at the end.
bool DecodeBase64(const char* text, std::size_t size, Bytes& out) {
  // Each symbol shifts six bits into buffer, and a byte is emitted whenever eight or more are
  // pending. For "TWE=", T and W give 12 bits and emit the top 8 (M); E brings 10 pending bits and
  // emits a (97); the last 2 bits drop; and '=' counts as the fourth symbol. At most 13 bits are
  // ever pending, so bits shifted past 32 are never needed.
  out.clear();
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t padding = 0, symbols = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    } else
      return false;
    // A data symbol after '=' fails, so padding can only close the text.
    if (padding > 0) return false;
    ++symbols;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<BYTE>(buffer >> bits));
    }
  }
  // The symbol count, padding included, must be a positive multiple of 4, with at most two '='.
  return symbols > 0 && symbols % 4 == 0 && padding <= 2;
}

// The text between a "-----BEGIN ...-----" line and the "-----END" that follows.
bool FindPemBody(const char* text, std::size_t size, std::size_t& begin, std::size_t& end) {
  const std::string_view view(text, size);
  // 11 is the length of "-----BEGIN ". The label after it ends at the next five dashes, and the
  // body starts right after them.
  const std::size_t header = view.find("-----BEGIN ");
  if (header == std::string_view::npos) return false;
  const std::size_t headerEnd = view.find("-----", header + 11);
  if (headerEnd == std::string_view::npos) return false;
  begin = headerEnd + 5;
  // The body keeps its line breaks, which DecodeBase64 skips. The END label is not compared with
  // the BEGIN label.
  end = view.find("-----END", begin);
  return end != std::string_view::npos;
}

}  // namespace

}  // namespace zplatform::crypt

using namespace zplatform::crypt;

ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertCreateCertificateContext(DWORD dwCertEncodingType,
                                                                                   const BYTE* pbCertEncoded,
                                                                                   DWORD cbCertEncoded) {
  // Any encoding value with the X509 bit set is accepted.
  if ((dwCertEncodingType & X509_ASN_ENCODING) == 0) {
    Fail(E_INVALIDARG);
    return nullptr;
  }
  CertObject* object = NewCertificate(pbCertEncoded, cbCertEncoded);
  // The context handed out is a member of the CertObject; the other calls recover the object from
  // it with ObjectOf.
  return object == nullptr ? nullptr : &object->context;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API PCCERT_CONTEXT WINAPI CertDuplicateCertificateContext(PCCERT_CONTEXT pCertContext) {
  // Returns the same pointer with one more reference, and each copy needs its own
  // CertFreeCertificateContext.
  if (pCertContext != nullptr) AddReference(ObjectOf(pCertContext));
  return pCertContext;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertFreeCertificateContext(PCCERT_CONTEXT pCertContext) {
  // Null is ignored and the result is always TRUE.
  if (pCertContext != nullptr) Release(ObjectOf(pCertContext));
  return TRUE;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CertGetCertificateContextProperty(PCCERT_CONTEXT pCertContext,
                                                                              DWORD dwPropId, void* pvData,
                                                                              DWORD* pcbData) {
  if (pCertContext == nullptr || pcbData == nullptr) return Fail(E_INVALIDARG);
  const CertBody& body = *ObjectOf(pCertContext)->body;
  switch (dwPropId) {
    case CERT_SHA1_HASH_PROP_ID:
      // Only two property ids are handled; any other id fails with CRYPT_E_NOT_FOUND.
      return CopyOut(body.sha1, sizeof(body.sha1), pvData, pcbData);
    case CERT_KEY_PROV_INFO_PROP_ID: {
      // A certificate without a key file has no key provider information.
      if (body.keyFile.empty()) return Fail(CRYPT_E_NOT_FOUND);
      const std::u16string container = zplatform::ToUtf16(body.keyFile.string());
      const std::u16string provider = u"Zendra Platform Key Store";
      const std::size_t head = Align(sizeof(CRYPT_KEY_PROV_INFO));
      const std::size_t containerBytes = (container.size() + 1) * sizeof(char16_t);
      // The block holds the struct, then the container name at an 8-byte boundary, then the
      // provider name, each with its NUL. The memset leaves the terminators in place after the
      // copies.
      const std::size_t total = head + Align(containerBytes) + (provider.size() + 1) * sizeof(char16_t);
      if (pvData == nullptr || *pcbData < total) return CopyOut(nullptr, total, pvData, pcbData);
      auto* base = static_cast<BYTE*>(pvData);
      std::memset(base, 0, total);
      auto* info = reinterpret_cast<CRYPT_KEY_PROV_INFO*>(base);
      auto* containerText = reinterpret_cast<char16_t*>(base + head);
      auto* providerText = reinterpret_cast<char16_t*>(base + head + Align(containerBytes));
      std::copy(container.begin(), container.end(), containerText);
      std::copy(provider.begin(), provider.end(), providerText);
      info->pwszContainerName = containerText;
      info->pwszProvName = providerText;
      // The three listed key OIDs map to the provider types beside them; any other key algorithm
      // reports PROV_RSA_AES.
      info->dwProvType = body.keyOid == "1.2.643.7.1.1.1.1"   ? PROV_GOST_2012_256
                         : body.keyOid == "1.2.643.7.1.1.1.2" ? PROV_GOST_2012_512
                         : body.keyOid == "1.2.643.2.2.19"    ? PROV_GOST_2001_DH
                                                              : PROV_RSA_AES;
      info->dwKeySpec = AT_KEYEXCHANGE;
      *pcbData = static_cast<DWORD>(total);
      return TRUE;
    }
    default:
      return Fail(CRYPT_E_NOT_FOUND);
  }
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI CertGetNameStringW(PCCERT_CONTEXT pCertContext, DWORD dwType,
                                                                DWORD dwFlags, void* pvTypePara, LPWSTR pszNameString,
                                                                DWORD cchNameString) {
  std::u16string text;
  if (pCertContext != nullptr && pCertContext->pCertInfo != nullptr) {
    // The issuer is read only when CERT_NAME_ISSUER_FLAG is set; any other flags are ignored.
    const CERT_NAME_BLOB& blob =
        (dwFlags & CERT_NAME_ISSUER_FLAG) != 0 ? pCertContext->pCertInfo->Issuer : pCertContext->pCertInfo->Subject;
    if (const auto name = DecodeName(blob.pbData, blob.cbData)) {
      const RdnValue* found = nullptr;
      switch (dwType) {
        case CERT_NAME_SIMPLE_DISPLAY_TYPE:
        case CERT_NAME_FRIENDLY_DISPLAY_TYPE:
          // The display types take the first of these OIDs present, in this order. The last one is
          // also the OID the email type looks up.
          for (const char* oid : {"2.5.4.3", "2.5.4.11", "2.5.4.10", "1.2.840.113549.1.9.1"})
            if ((found = FindAttribute(*name, oid)) != nullptr) break;
          break;
        case CERT_NAME_EMAIL_TYPE:
          found = FindAttribute(*name, "1.2.840.113549.1.9.1");
          break;
        case CERT_NAME_ATTR_TYPE:
          // For CERT_NAME_ATTR_TYPE, pvTypePara is the dotted OID string.
          if (pvTypePara != nullptr) found = FindAttribute(*name, static_cast<const char*>(pvTypePara));
          break;
        default:
          break;
      }
      if (found != nullptr) text = RdnValueText(found->type, found->value.data(), found->value.size());
    }
  }
  // A missing name, a decoding failure or an unknown type all produce an empty string: the call
  // returns 1 and writes a lone NUL when a buffer is given.
  return CopyText(text, pszNameString, cchNameString);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI CertRDNValueToStrW(DWORD dwValueType, PCERT_RDN_VALUE_BLOB pValue,
                                                                LPWSTR psz, DWORD csz) {
  std::u16string text;
  // The value must be in the form CryptDecodeObject stores. A missing value gives an empty string.
  if (pValue != nullptr && pValue->pbData != nullptr) text = RdnValueText(dwValueType, pValue->pbData, pValue->cbData);
  return CopyText(text, psz, csz);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptDecodeObject(DWORD dwCertEncodingType, LPCSTR lpszStructType,
                                                              const BYTE* pbEncoded, DWORD cbEncoded, DWORD,
                                                              void* pvStructInfo, DWORD* pcbStructInfo) {
  // The unnamed DWORD argument is not used.
  if ((dwCertEncodingType & X509_ASN_ENCODING) == 0) return Fail(E_INVALIDARG);
  // The structure type is compared as a number, never read as a string.
  const auto type = reinterpret_cast<std::uintptr_t>(lpszStructType);
  if (type == kX509NameStruct) return DecodeNameStructure(pbEncoded, cbEncoded, pvStructInfo, pcbStructInfo);
  if (type == kSequenceOfAnyStruct) return DecodeSequenceOfAny(pbEncoded, cbEncoded, pvStructInfo, pcbStructInfo);
  return Fail(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));  // no decoder for that structure type
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI CryptStringToBinaryA(LPCSTR pszString, DWORD cchString, DWORD dwFlags,
                                                                 BYTE* pbBinary, DWORD* pcbBinary, DWORD* pdwSkip,
                                                                 DWORD* pdwFlags) {
  if (pszString == nullptr || pcbBinary == nullptr) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  // A count of 0 means the string is NUL-terminated.
  const std::size_t size = cchString != 0 ? cchString : std::strlen(pszString);
  Bytes bytes;
  DWORD used = dwFlags;
  std::size_t skip = 0;
  auto tryHeader = [&] {
    std::size_t begin = 0, end = 0;
    if (!FindPemBody(pszString, size, begin, end) || !DecodeBase64(pszString + begin, end - begin, bytes)) return false;
    // pdwSkip gets the offset of the BEGIN line, or 0 when the text starts with a dash.
    skip = pszString[0] == '-' ? 0 : std::string_view(pszString, size).find("-----BEGIN ");
    used = CRYPT_STRING_BASE64HEADER;
    return true;
  };
  auto tryBase64 = [&] {
    // DecodeBase64 clears bytes first, so output left by a failed header attempt does not carry
    // over.
    if (!DecodeBase64(pszString, size, bytes)) return false;
    used = CRYPT_STRING_BASE64;
    return true;
  };
  bool ok = false;
  switch (dwFlags) {
    case CRYPT_STRING_BASE64HEADER: ok = tryHeader(); break;
    case CRYPT_STRING_BASE64: ok = tryBase64(); break;
    case CRYPT_STRING_BINARY:
      bytes.assign(pszString, pszString + size);
      ok = true;
      break;
    case CRYPT_STRING_ANY:
      // The header form is tried first, then bare Base64, and finally the raw bytes, so
      // CRYPT_STRING_ANY never fails here. pdwFlags reports which form was used.
      ok = tryHeader() || tryBase64();
      if (!ok) {
        bytes.assign(pszString, pszString + size);
        used = CRYPT_STRING_BINARY;
        ok = true;
      }
      break;
    default:
      return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  }
  if (!ok) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  if (pdwSkip != nullptr) *pdwSkip = static_cast<DWORD>(skip);
  if (pdwFlags != nullptr) *pdwFlags = used;
  // Decoding runs again on every call, so a size query with a null pbBinary still performs a full
  // decode.
  return CopyOut(bytes.data(), bytes.size(), pbBinary, pcbBinary);
}

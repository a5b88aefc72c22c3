/*
 * Tests the certificate and CryptoAPI layer from platform/wincrypt.h against certificates issued
 * by a test CA into a temporary platform home, where system stores are directories such as
 * certstore/user/MY. The CryptTest fixture supplies the home and the CA, and Person issues a
 * certificate with a common name and an INN attribute. Tests install it with ztest::Install, open
 * the store, find the context and then decode names, sign, verify or decrypt. Sign, Verify and
 * SignParameters wrap detached PKCS #7 signing, and WithoutValue uses OpenSSL CMS to compare
 * signatures apart from their values.
 */
#include <gtest/gtest.h>
#include <openssl/cms.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_error.h"
#include "platform/wincrypt.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"

namespace {

using ztest::Der;
using ztest::StoreLocation;

// gtest builds a new fixture object per test, so each test has its own home_ and ca_.
class CryptTest : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home_;
  ztest::TestCa ca_;

  // The INN is encoded as a NumericString; an empty pin issues a key with no PIN, which the
  // signing tests rely on when they pass "".
  ztest::IssuedCertificate Person(const std::string& name, ztest::KeyKind key = ztest::KeyKind::Ec,
                                  const std::string& pin = {}) {
    ztest::CertificateOrder order;
    order.subject = {{ztest::oid::kCommonName, name}, {ztest::oid::kInn, "500100732259", ztest::StringType::Numeric}};
    order.key = key;
    order.pin = pin;
    return ca_.Issue(order);
  }
};

// Opens a system store read-only by location and name; handle is null when the open fails, which
// callers check with ASSERT_NE.
struct Store {
  HCERTSTORE handle;
  Store(DWORD location, const char16_t* name)
      : handle(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, location | CERT_STORE_READONLY_FLAG, name)) {}
  ~Store() { CertCloseStore(handle, 0); }
};

// Walks the store by passing the previous context back to CertFindCertificateInStore, and turns
// each SHA-1 hash into lowercase hex, two digits per byte: 0x3c becomes "3c". The list keeps store
// order.
std::vector<std::string> Thumbprints(HCERTSTORE store) {
  std::vector<std::string> result;
  PCCERT_CONTEXT context = nullptr;
  while ((context = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, context))) {
    BYTE hash[20];
    DWORD size = sizeof(hash);
    EXPECT_TRUE(CertGetCertificateContextProperty(context, CERT_SHA1_HASH_PROP_ID, hash, &size));
    std::string text;
    for (BYTE b : hash) {
      static constexpr char kDigits[] = "0123456789abcdef";
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    result.push_back(text);
  }
  // The walk must end with CRYPT_E_NOT_FOUND, not with some other failure.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_NOT_FOUND));
  return result;
}

// The first call, with no buffer, returns the length including the terminating NUL; the second
// fills the string and the NUL is dropped, so a missing name, of length 1, gives an empty string.
std::u16string NameString(PCCERT_CONTEXT context, DWORD type, DWORD flags, const void* parameter) {
  const DWORD size = CertGetNameStringW(context, type, flags, const_cast<void*>(parameter), nullptr, 0);
  std::u16string text(size, u'\0');
  EXPECT_EQ(CertGetNameStringW(context, type, flags, const_cast<void*>(parameter), text.data(), size), size);
  text.resize(size - 1);
  return text;
}

TEST_F(CryptTest, StoresAreDirectoriesFoundWithoutRegardToCase) {
  const auto a = Person("A"), b = Person("B"), machine = Person("M");
  ztest::Install(a, StoreLocation::User, "MY");
  // b is written as PEM rather than DER, so the store must read both forms.
  ztest::Install(b, StoreLocation::User, "MY", true, /*pem=*/true);
  ztest::Install(machine, StoreLocation::Machine, "My");
  // A file that is not a certificate sits in the store directory and must be skipped.
  std::ofstream(home_.path() / "certstore/user/MY/notes.txt") << "not a certificate";

  // Opened as "my" though installed under "MY", so store names match without regard to case.
  Store user(CERT_SYSTEM_STORE_CURRENT_USER, u"my");
  ASSERT_NE(user.handle, nullptr);
  auto listed = Thumbprints(user.handle);
  auto expected = std::vector<std::string>{a.thumbprint, b.thumbprint};
  std::sort(expected.begin(), expected.end());  // file-name order
  EXPECT_EQ(listed, expected);

  Store local(CERT_SYSTEM_STORE_LOCAL_MACHINE, u"MY");
  EXPECT_EQ(Thumbprints(local.handle), std::vector<std::string>{machine.thumbprint});
  // A store name with nothing installed under it still opens and lists nothing.
  Store empty(CERT_SYSTEM_STORE_CURRENT_USER, u"AddressBook");
  ASSERT_NE(empty.handle, nullptr);
  EXPECT_TRUE(Thumbprints(empty.handle).empty());

  // An unknown location value is refused.
  EXPECT_EQ(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, 0x30000, u"MY"), nullptr);
  // A name with a parent-directory part is refused, and GetLastError reports E_INVALIDARG.
  EXPECT_EQ(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, u"../MY"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_INVALIDARG));
}

TEST_F(CryptTest, FindsByHashAndByIssuerAndSerial) {
  ztest::CertificateOrder order;
  order.subject = {{ztest::oid::kCommonName, "Serial"}};
  order.serial = Der{0x00, 0x80, 0x01};  // a leading zero keeps it positive
  const auto certificate = ca_.Issue(order);
  ztest::Install(Person("Other"), StoreLocation::User);
  ztest::Install(certificate, StoreLocation::User);
  Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");

  PCCERT_CONTEXT byHash = nullptr;
  {
    BYTE hash[20];
    // Turns the 40 hex digits back into 20 bytes, two digits at a time: "3c" gives 0x3c.
    for (int i = 0; i < 20; ++i) hash[i] = static_cast<BYTE>(std::stoi(certificate.thumbprint.substr(2 * i, 2), nullptr, 16));
    CRYPT_HASH_BLOB blob{20, hash};
    byHash = CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr);
  }
  ASSERT_NE(byHash, nullptr);
  // A context found in a store records that store as hCertStore.
  EXPECT_EQ(byHash->hCertStore, store.handle);
  const CERT_INFO* info = byHash->pCertInfo;
  // The DER serial 00 80 01 is held reversed as 01 80 00, three bytes with the leading zero kept
  // as the last byte.
  ASSERT_EQ(info->SerialNumber.cbData, 3u);
  EXPECT_EQ(info->SerialNumber.pbData[0], 0x01);  // little-endian
  EXPECT_EQ(info->SerialNumber.pbData[2], 0x00);

  CERT_INFO wanted{};
  wanted.Issuer = info->Issuer;
  // The serial given to CERT_FIND_SUBJECT_CERT is in the same reversed order and must match
  // together with the issuer.
  BYTE shortSerial[] = {0x01, 0x80, 0x00};
  wanted.SerialNumber = CRYPT_INTEGER_BLOB{3, shortSerial};
  PCCERT_CONTEXT bySerial =
      CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
  EXPECT_EQ(bySerial, byHash);  // the store's own context
  // Freeing the context from this second find leaves byHash usable below.
  CertFreeCertificateContext(bySerial);

  // An empty SEQUENCE as issuer: the right serial with the wrong issuer finds nothing.
  BYTE otherIssuer[] = {0x30, 0x00};
  wanted.Issuer = CERT_NAME_BLOB{2, otherIssuer};
  EXPECT_EQ(CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_NOT_FOUND));

  // A context outlives its store.
  CertCloseStore(store.handle, 0);
  // Cleared so the Store destructor does not get the closed handle.
  store.handle = nullptr;
  // The closed store's context still answers; it is freed only after this.
  EXPECT_EQ(NameString(byHash, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr), u"Serial");
  CertFreeCertificateContext(byHash);
}

TEST_F(CryptTest, NamesDecodeToRdnsAndText) {
  ztest::CertificateOrder order;
  // Four attributes make three RDNs: the surname is marked sameRdn, so it joins the INN's RDN.
  order.subject = {{ztest::oid::kOrganization, "ООО Ромашка"},
                  {ztest::oid::kInn, "007701234567", ztest::StringType::Numeric},
                  {ztest::oid::kSurname, "Иванов", ztest::StringType::Bmp, /*sameRdn=*/true},
                  {ztest::oid::kUnstructuredName, "7701234567-770101001", ztest::StringType::Printable}};
  const auto certificate = ca_.Issue(order);
  PCCERT_CONTEXT context = CertCreateCertificateContext(X509_ASN_ENCODING, certificate.der.data(),
                                                        static_cast<DWORD>(certificate.der.size()));
  ASSERT_NE(context, nullptr);

  const CERT_NAME_BLOB& subject = context->pCertInfo->Subject;
  DWORD size = 0;
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_NAME, subject.pbData, subject.cbData, 0, nullptr, &size));
  std::vector<BYTE> buffer(size);
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_NAME, subject.pbData, subject.cbData, 0, buffer.data(), &size));
  const auto* name = reinterpret_cast<const CERT_NAME_INFO*>(buffer.data());
  ASSERT_EQ(name->cRDN, 3u);
  ASSERT_EQ(name->rgRDN[1].cRDNAttr, 2u);
  // DER sorts the values of a multi-valued RDN by their encodings.
  const CERT_RDN_ATTR& inn = name->rgRDN[1].rgRDNAttr[1];
  EXPECT_STREQ(inn.pszObjId, "1.2.643.3.131.1.1");
  EXPECT_EQ(inn.dwValueType, static_cast<DWORD>(CERT_RDN_NUMERIC_STRING));
  CERT_RDN_ATTR surname = name->rgRDN[1].rgRDNAttr[0];
  EXPECT_EQ(surname.dwValueType, static_cast<DWORD>(CERT_RDN_BMP_STRING));
  // The first call gives the length with its NUL, so text is sized for it and the expected string
  // ends in that NUL: 6 letters plus terminator, 7.
  std::u16string text(CertRDNValueToStrW(surname.dwValueType, &surname.Value, nullptr, 0), u'\0');
  CertRDNValueToStrW(surname.dwValueType, &surname.Value, text.data(), static_cast<DWORD>(text.size()));
  EXPECT_EQ(text, std::u16string(u"Иванов\0", 7));

  // This subject has no common name, so the simple display name comes from the organization.
  EXPECT_EQ(NameString(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr), u"ООО Ромашка");
  EXPECT_EQ(NameString(context, CERT_NAME_ATTR_TYPE, 0, ztest::oid::kUnstructuredName), u"7701234567-770101001");
  // An attribute the subject lacks gives an empty string, a length of 1 for the NUL alone, as
  // checked two calls below.
  EXPECT_EQ(NameString(context, CERT_NAME_ATTR_TYPE, 0, ztest::oid::kTitle), u"");
  // CERT_NAME_ISSUER_FLAG reads the issuer's name instead, here the test CA's.
  EXPECT_EQ(NameString(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, CERT_NAME_ISSUER_FLAG, nullptr), u"Zendra Test CA");
  EXPECT_EQ(CertGetNameStringW(context, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(ztest::oid::kTitle), nullptr, 0), 1u);

  // A truncating buffer still ends in NUL.
  char16_t small[4];
  // With room for 4 characters, 3 letters and the NUL are written and 4 is returned.
  EXPECT_EQ(CertGetNameStringW(context, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, small, 4), 4u);
  EXPECT_EQ(std::u16string(small), u"ООО");
  CertFreeCertificateContext(context);
}

TEST_F(CryptTest, DecodesSequenceOfAnyAndRejectsOtherTags) {
  // Two UTF8String values, "ab" and "c".
  const Der sequence = ztest::der::Sequence({ztest::der::Utf8("ab"), ztest::der::Utf8("c")});
  DWORD size = 0;
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_SEQUENCE_OF_ANY, sequence.data(),
                                static_cast<DWORD>(sequence.size()), 0, nullptr, &size));
  std::vector<BYTE> buffer(size);
  // One byte short of the measured size fails with ERROR_MORE_DATA.
  DWORD tooSmall = size - 1;
  EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, X509_SEQUENCE_OF_ANY, sequence.data(),
                                 static_cast<DWORD>(sequence.size()), 0, buffer.data(), &tooSmall));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  ASSERT_TRUE(CryptDecodeObject(X509_ASN_ENCODING, X509_SEQUENCE_OF_ANY, sequence.data(),
                                static_cast<DWORD>(sequence.size()), 0, buffer.data(), &size));
  const auto* any = reinterpret_cast<const CRYPT_SEQUENCE_OF_ANY*>(buffer.data());
  ASSERT_EQ(any->cValue, 2u);
  EXPECT_EQ(Der(any->rgValue[0].pbData, any->rgValue[0].pbData + any->rgValue[0].cbData), ztest::der::Utf8("ab"));
  // Each rgValue entry holds a whole element encoding: "c" is 3 bytes, tag, length 1 and the
  // letter.
  EXPECT_EQ(any->rgValue[1].cbData, 3u);

  const Der text = ztest::der::Utf8("not a sequence");
  EXPECT_FALSE(CryptDecodeObject(X509_ASN_ENCODING, X509_SEQUENCE_OF_ANY, text.data(), static_cast<DWORD>(text.size()),
                                 0, nullptr, &size));
  // A UTF8String at the top level is refused with CRYPT_E_ASN1_BADTAG.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_ASN1_BADTAG));
}

TEST_F(CryptTest, StringToBinaryTakesPemBase64OrBytes) {
  const auto certificate = Person("P");
  // Measures, then decodes; an empty vector means the first call failed, and used reports which
  // form CRYPT_STRING_ANY recognized.
  auto decode = [](const std::string& text, DWORD flags, DWORD* used) {
    DWORD size = 0;
    std::vector<BYTE> out;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), flags, nullptr, &size, nullptr, used))
      return out;
    out.resize(size);
    CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), flags, out.data(), &size, nullptr, used);
    return out;
  };
  DWORD used = 99;
  EXPECT_EQ(decode(certificate.pem, CRYPT_STRING_ANY, &used), certificate.der);
  EXPECT_EQ(used, static_cast<DWORD>(CRYPT_STRING_BASE64HEADER));
  // The body runs from after the BEGIN line to the END line, giving bare base64 with its line
  // breaks.
  const auto begin = certificate.pem.find('\n') + 1;
  const auto end = certificate.pem.find("-----END");
  EXPECT_EQ(decode(certificate.pem.substr(begin, end - begin), CRYPT_STRING_ANY, &used), certificate.der);
  EXPECT_EQ(used, static_cast<DWORD>(CRYPT_STRING_BASE64));
  // The DER bytes themselves as text, recognized as binary.
  const std::string raw(certificate.der.begin(), certificate.der.end());
  EXPECT_EQ(decode(raw, CRYPT_STRING_ANY, &used), certificate.der);
  EXPECT_EQ(used, static_cast<DWORD>(CRYPT_STRING_BINARY));
  DWORD size = 0;
  // '*' is not a base64 character, so the text is refused.
  EXPECT_FALSE(CryptStringToBinaryA("QUJD*", 5, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
}

// Parameters that sign with the certificate's key and carry the certificate;
// they point at `certificate`, which must outlive them.
CRYPT_SIGN_MESSAGE_PARA SignParameters(const PCCERT_CONTEXT& certificate) {
  // The public key's algorithm OID is passed as the hash algorithm, and the signing certificate is
  // also the one certificate the message carries.
  CRYPT_SIGN_MESSAGE_PARA para{};
  para.cbSize = sizeof(para);
  para.dwMsgEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  para.pSigningCert = certificate;
  para.HashAlgorithm.pszObjId = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
  para.cMsgCert = 1;
  para.rgpMsgCert = const_cast<PCCERT_CONTEXT*>(&certificate);
  return para;
}

// Signs with the certificate's key through an acquired provider holding `pin`.
std::vector<BYTE> Sign(PCCERT_CONTEXT certificate, const std::string& pin, const Der& data, DWORD* error) {
  // The key is acquired silently, so without a PIN already set on the provider the signing fails
  // rather than asking.
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE provider = 0;
  DWORD keySpec = 0;
  std::vector<BYTE> signature;
  if (!CryptAcquireCertificatePrivateKey(certificate, CRYPT_ACQUIRE_SILENT_FLAG, nullptr, &provider, &keySpec, nullptr)) {
    *error = GetLastError();
    return signature;
  }
  // The PIN is set on the acquired provider before CryptSignMessage uses that provider's key.
  if (!pin.empty()) CryptSetProvParam(provider, PP_KEYEXCHANGE_PIN, reinterpret_cast<const BYTE*>(pin.c_str()), 0);
  CRYPT_SIGN_MESSAGE_PARA para = SignParameters(certificate);
  const BYTE* blobs[] = {data.data()};
  DWORD sizes[] = {static_cast<DWORD>(data.size())};
  DWORD size = 0;
  // The first call measures and the second fills; a failed fill clears signature so callers get an
  // empty result.
  if (CryptSignMessage(&para, TRUE, 1, blobs, sizes, nullptr, &size)) {
    signature.resize(size);
    if (!CryptSignMessage(&para, TRUE, 1, blobs, sizes, signature.data(), &size)) signature.clear();
    signature.resize(size);
  }
  *error = GetLastError();
  // Released after error is read, so the release cannot change what is reported.
  CryptReleaseContext(provider, 0);
  return signature;
}

// Checks a detached signature over data for the signer at index; returns 0 on success and
// otherwise the last error.
DWORD Verify(const std::vector<BYTE>& signature, const Der& data, DWORD index) {
  CRYPT_VERIFY_MESSAGE_PARA para{sizeof(CRYPT_VERIFY_MESSAGE_PARA), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                 nullptr, nullptr};
  const BYTE* blobs[] = {data.data()};
  DWORD sizes[] = {static_cast<DWORD>(data.size())};
  if (CryptVerifyDetachedMessageSignature(&para, index, signature.data(), static_cast<DWORD>(signature.size()), 1,
                                          blobs, sizes, nullptr))
    return 0;
  return GetLastError();
}

TEST_F(CryptTest, SignsWithThePinOfAHeldProviderAndNeverAsks) {
  const auto certificate = Person("Signer", ztest::KeyKind::Ec, "1234");
  ztest::Install(certificate, StoreLocation::User);
  Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
  PCCERT_CONTEXT context =
      CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  DWORD size = 0;
  // Installing with a key gives the context a key-provider property; the null-buffer query
  // succeeds only if it exists.
  EXPECT_TRUE(CertGetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size));

  const Der data{'d', 'a', 't', 'a'};
  DWORD error = 0;
  const auto signature = Sign(context, "1234", data, &error);
  ASSERT_FALSE(signature.empty()) << std::hex << error;
  EXPECT_EQ(Verify(signature, data, 0), 0u);
  // There is one signer, so index 1 has none.
  EXPECT_EQ(Verify(signature, data, 1), static_cast<DWORD>(CRYPT_E_NO_SIGNER));
  Der tampered = data;
  // 'd' ^ 1 is 'e', so the signed bytes differ in one bit.
  tampered[0] ^= 1;
  EXPECT_EQ(Verify(signature, tampered, 0), static_cast<DWORD>(NTE_BAD_SIGNATURE));

  // With no PIN and silent acquisition, signing fails with NTE_SILENT_CONTEXT instead of
  // prompting.
  EXPECT_TRUE(Sign(context, "", data, &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(NTE_SILENT_CONTEXT));
  // A wrong PIN fails with SCARD_W_WRONG_CHV.
  EXPECT_TRUE(Sign(context, "4321", data, &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(SCARD_W_WRONG_CHV));

  // A certificate that is not in a store has no key.
  PCCERT_CONTEXT loose = CertCreateCertificateContext(X509_ASN_ENCODING, certificate.der.data(),
                                                      static_cast<DWORD>(certificate.der.size()));
  EXPECT_TRUE(Sign(loose, "1234", data, &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(CRYPT_E_NO_KEY_PROPERTY));
  CertFreeCertificateContext(loose);
  CertFreeCertificateContext(context);
}

// A key is decoded once, but the file it comes from is what signs: other
// content at the same path signs from the next signature on, whether the
// file was written over in place or another file took its name.
TEST_F(CryptTest, SignsWithWhatTheKeyFileHoldsNow) {
  const auto certificate = Person("Signer");
  const auto stranger = Person("Stranger");
  ztest::Install(certificate, StoreLocation::User);
  // The key file sits beside the certificate in the store directory, named by thumbprint with
  // ".key".
  const auto keyFile = home_.path() / "certstore" / "user" / "MY" / (certificate.thumbprint + ".key");
  const auto inPlace = [&](const std::string& pem) {
    // Truncates and rewrites the same file.
    std::ofstream(keyFile, std::ios::binary | std::ios::trunc) << pem;
  };
  const auto renamedOver = [&](const std::string& pem) {
    // Writes a new file and renames it over, so the path then names a different file.
    const auto next = keyFile.string() + ".new";
    std::ofstream(next, std::ios::binary) << pem;
    std::filesystem::rename(next, keyFile);
  };
  Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
  PCCERT_CONTEXT context =
      CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  const Der data{'k', 'e', 'y'};
  DWORD error = 0;
  // The first signature decodes the key; the loop then changes the file under it.
  ASSERT_FALSE(Sign(context, "", data, &error).empty()) << std::hex << error;
  ASSERT_EQ(stranger.keyPem.size(), certificate.keyPem.size());  // only the content tells them apart

  for (const auto& [how, write] : {std::pair{"in place", std::function<void(const std::string&)>(inPlace)},
                                   std::pair{"renamed over", std::function<void(const std::string&)>(renamedOver)}}) {
    SCOPED_TRACE(how);
    // Writing the stranger's key must take effect at the next signature, though the key was
    // decoded before.
    write(stranger.keyPem);
    EXPECT_TRUE(Sign(context, "", data, &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_KEY));  // not the certificate's key

    // Writing the right key back restores signing, checked by verifying the new signature.
    write(certificate.keyPem);
    const auto signature = Sign(context, "", data, &error);
    ASSERT_FALSE(signature.empty()) << std::hex << error;
    EXPECT_EQ(Verify(signature, data, 0), 0u);
  }
  CertFreeCertificateContext(context);
}

// Several blobs are signed and verified as the data they make joined; an
// empty blob adds nothing, wherever it stands.
TEST_F(CryptTest, SignsAndVerifiesTheBlobsJoined) {
  const auto certificate = Person("Signer");
  ztest::Install(certificate, StoreLocation::User);
  Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
  PCCERT_CONTEXT context =
      CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  const Der whole{'a', 'b', 'c'};
  // Three splits of "abc" with an empty blob first, between and last.
  const std::vector<std::vector<Der>> splits = {{{'a', 'b'}, {}, {'c'}}, {{}, {'a', 'b', 'c'}}, {{'a'}, {'b', 'c'}, {}}};
  // Builds the pointer and size arrays for the parts and calls run while parts and both vectors
  // are still alive.
  const auto call = [](const std::vector<Der>& parts, auto&& run) {
    std::vector<const BYTE*> blobs;
    std::vector<DWORD> sizes;
    for (const Der& part : parts) {
      blobs.push_back(part.data());
      sizes.push_back(static_cast<DWORD>(part.size()));
    }
    return run(static_cast<DWORD>(parts.size()), blobs.data(), sizes.data());
  };
  CRYPT_SIGN_MESSAGE_PARA para = SignParameters(context);
  CRYPT_VERIFY_MESSAGE_PARA verify{sizeof(CRYPT_VERIFY_MESSAGE_PARA), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                   nullptr, nullptr};
  for (const auto& parts : splits) {
    SCOPED_TRACE(parts.size());
    // One call with an 8192-byte buffer; size starts at the buffer length and the vector is shrunk
    // to the real length after.
    std::vector<BYTE> signature(8192);
    DWORD size = static_cast<DWORD>(signature.size());
    ASSERT_TRUE(call(parts, [&](DWORD count, const BYTE** blobs, DWORD* sizes) {
      return CryptSignMessage(&para, TRUE, count, blobs, sizes, signature.data(), &size);
    })) << std::hex << GetLastError();
    signature.resize(size);
    // A signature made from parts verifies against the joined bytes, and "abd" fails.
    EXPECT_EQ(Verify(signature, whole, 0), 0u);
    EXPECT_NE(Verify(signature, Der{'a', 'b', 'd'}, 0), 0u);
    // Verifying with the same split passes too.
    EXPECT_TRUE(call(parts, [&](DWORD count, const BYTE** blobs, DWORD* sizes) {
      return CryptVerifyDetachedMessageSignature(&verify, 0, signature.data(), size, count, blobs, sizes, nullptr);
    })) << std::hex << GetLastError();
  }
  CertFreeCertificateContext(context);
}

// The certificate of the user's store with the issued one's thumbprint.
PCCERT_CONTEXT FindInstalled(const Store& store, const ztest::IssuedCertificate& certificate) {
  BYTE hash[20];
  for (int i = 0; i < 20; ++i)
    hash[i] = static_cast<BYTE>(std::stoi(certificate.thumbprint.substr(2 * i, 2), nullptr, 16));
  CRYPT_HASH_BLOB blob{20, hash};
  return CertFindCertificateInStore(store.handle, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr);
}

TEST_F(CryptTest, SignsAndVerifiesGostKeys) {
  // Skipped, not failed, when the GOST engine is missing.
  if (!ztest::GostAvailable()) GTEST_SKIP() << "the gost engine is not installed";
  // Both GOST key sizes are signed and checked the same way.
  for (auto kind : {ztest::KeyKind::Gost2012_256, ztest::KeyKind::Gost2012_512}) {
    const auto certificate = Person("GOST", kind);
    ztest::Install(certificate, StoreLocation::User);
    Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
    PCCERT_CONTEXT context = FindInstalled(store, certificate);
    ASSERT_NE(context, nullptr);
    const Der data{1, 2, 3};
    DWORD error = 0;
    const auto signature = Sign(context, "", data, &error);
    ASSERT_FALSE(signature.empty()) << std::hex << error;
    EXPECT_EQ(Verify(signature, data, 0), 0u);
    EXPECT_NE(Verify(signature, Der{1, 2, 4}, 0), 0u);
    CertFreeCertificateContext(context);
  }
}

// A signature encoded again with its value replaced by one fixed byte: what
// two signatures of the same kind share. Empty when it does not decode to
// one signer; `carried` counts its certificates.
std::vector<BYTE> WithoutValue(const std::vector<BYTE>& signature, int* carried = nullptr) {
  // d2i_CMS_ContentInfo advances cursor past what it read, so signature itself is untouched.
  const unsigned char* cursor = signature.data();
  CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.size()));
  if (cms == nullptr) return {};
  std::vector<BYTE> result;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  // Only a message with exactly one signer is rewritten: its value is set to the single byte "-"
  // and the whole message encoded again.
  if (sk_CMS_SignerInfo_num(signers) == 1 &&
      ASN1_STRING_set(CMS_SignerInfo_get0_signature(sk_CMS_SignerInfo_value(signers, 0)), "-", 1) == 1) {
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms, &der);
    // i2d_CMS_ContentInfo allocates der; it is freed whether or not the encoding succeeded.
    if (size > 0) result.assign(der, der + size);
    OPENSSL_free(der);
  }
  if (carried != nullptr) {
    // CMS_get1_certs returns a new stack holding its own references, freed with X509_free; a null
    // stack counts as 0. carried is set whenever the message decoded, even if result is empty.
    STACK_OF(X509)* certificates = CMS_get1_certs(cms);
    *carried = certificates != nullptr ? sk_X509_num(certificates) : 0;
    sk_X509_pop_free(certificates, X509_free);
  }
  CMS_ContentInfo_free(cms);
  return result;
}

// Signing again with the same certificate and key makes the message the
// first signature made, but for its value, whatever the key; one that
// carries no certificate is not made like one that does.
TEST_F(CryptTest, SignsAgainAsTheFirstTime) {
  // RSA and EC always, GOST added when its engine is present.
  std::vector<ztest::KeyKind> kinds{ztest::KeyKind::Rsa, ztest::KeyKind::Ec};
  if (ztest::GostAvailable()) kinds.insert(kinds.end(), {ztest::KeyKind::Gost2012_256, ztest::KeyKind::Gost2012_512});
  for (const auto kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto certificate = Person("Again", kind);
    ztest::Install(certificate, StoreLocation::User);
    Store store(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
    PCCERT_CONTEXT context = FindInstalled(store, certificate);
    ASSERT_NE(context, nullptr);
    // 3000 bytes; tampered differs in the low bit of the last byte.
    const Der data(3000, 'x');
    Der tampered = data;
    tampered.back() ^= 1;
    const BYTE* blobs[] = {data.data()};
    DWORD sizes[] = {static_cast<DWORD>(data.size())};
    // Signs in one call with a 16384-byte buffer, with no size query first, unlike Sign.
    const auto signWith = [&](CRYPT_SIGN_MESSAGE_PARA para) {
      std::vector<BYTE> signature(16384);
      DWORD size = static_cast<DWORD>(signature.size());
      EXPECT_TRUE(CryptSignMessage(&para, TRUE, 1, blobs, sizes, signature.data(), &size)) << std::hex << GetLastError();
      signature.resize(size);
      return signature;
    };

    // The first, then two more that ask for the size first.
    std::vector<std::vector<BYTE>> signatures{signWith(SignParameters(context))};
    DWORD error = 0;
    for (int i = 0; i < 2; ++i) {
      signatures.push_back(Sign(context, "", data, &error));
      ASSERT_FALSE(signatures.back().empty()) << std::hex << error;
    }
    int carried = 0;
    // The first signature's shape; it carries the one signing certificate.
    const auto shape = WithoutValue(signatures[0], &carried);
    ASSERT_FALSE(shape.empty());
    EXPECT_EQ(carried, 1);
    for (const auto& signature : signatures) {
      EXPECT_EQ(Verify(signature, data, 0), 0u);
      EXPECT_NE(Verify(signature, tampered, 0), 0u);
      // All three share the shape, so only the value differs, whether the size was queried first
      // or not.
      EXPECT_EQ(WithoutValue(signature), shape);
    }
    // PKCS #1 v1.5 signs the same data alike.
    if (kind == ztest::KeyKind::Rsa) {
      EXPECT_EQ(signatures[2], signatures[0]);
    }

    CRYPT_SIGN_MESSAGE_PARA bare = SignParameters(context);
    // With no certificate to carry, the message still has one signer and decodes, but carries
    // none.
    bare.cMsgCert = 0;
    ASSERT_FALSE(WithoutValue(signWith(bare), &carried).empty());
    EXPECT_EQ(carried, 0);
    CertFreeCertificateContext(context);
  }
}

TEST_F(CryptTest, DecryptsThroughTheMessageAndThroughTheStores) {
  const auto first = Person("First", ztest::KeyKind::Rsa);
  const auto second = Person("Second", ztest::KeyKind::Rsa, "pin");
  // first is installed without its key and second with a PIN in the machine store; both are
  // recipients of the envelope.
  ztest::Install(first, StoreLocation::User, "MY", /*withKey=*/false);
  ztest::Install(second, StoreLocation::Machine);
  const Der content{'s', 'e', 'c', 'r', 'e', 't'};
  const Der envelope = ztest::EnvelopeFor(content, {&first, &second});

  HCRYPTMSG message = CryptMsgOpenToDecode(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(CryptMsgUpdate(message, envelope.data(), static_cast<DWORD>(envelope.size()), TRUE));
  DWORD count = 0, size = sizeof(count);
  ASSERT_TRUE(CryptMsgGetParam(message, CMSG_RECIPIENT_COUNT_PARAM, 0, &count, &size));
  EXPECT_EQ(count, 2u);
  // Before any decryption the content cannot be read: CRYPT_E_NOT_DECRYPTED.
  EXPECT_FALSE(CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(CRYPT_E_NOT_DECRYPTED));

  Store machine(CERT_SYSTEM_STORE_LOCAL_MACHINE, u"MY");
  PCCERT_CONTEXT context = CertFindCertificateInStore(machine.handle, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  // DER sorts the recipients: find the one of this certificate.
  DWORD index = 0;
  for (;; ++index) {
    // Stops the test if no recipient matches, rather than reading past count.
    ASSERT_LT(index, count);
    ASSERT_TRUE(CryptMsgGetParam(message, CMSG_RECIPIENT_INFO_PARAM, index, nullptr, &size));
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(CryptMsgGetParam(message, CMSG_RECIPIENT_INFO_PARAM, index, buffer.data(), &size));
    const auto* recipient = reinterpret_cast<const CERT_INFO*>(buffer.data());
    const auto& serial = context->pCertInfo->SerialNumber;
    // Matched by serial alone: both certificates come from the same CA.
    if (recipient->SerialNumber.cbData == serial.cbData &&
        std::memcmp(recipient->SerialNumber.pbData, serial.pbData, serial.cbData) == 0)
      break;
  }
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE provider = 0;
  DWORD keySpec = 0;
  // Silent acquisition succeeds without the PIN; using the key is what needs it.
  ASSERT_TRUE(CryptAcquireCertificatePrivateKey(context, CRYPT_ACQUIRE_SILENT_FLAG, nullptr, &provider, &keySpec, nullptr));
  CMSG_CTRL_DECRYPT_PARA para{sizeof(para), provider, keySpec, index};
  // Without the PIN, decryption fails with NTE_SILENT_CONTEXT; the provider stays with the test,
  // as the calls below still use it.
  EXPECT_FALSE(CryptMsgControl(message, CMSG_CRYPT_RELEASE_CONTEXT_FLAG, CMSG_CTRL_DECRYPT, &para));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_SILENT_CONTEXT));
  // The PIN is set on the held provider only.
  CryptSetProvParam(provider, PP_KEYEXCHANGE_PIN, reinterpret_cast<const BYTE*>("pin"), 0);

  // While that provider holds the PIN, the one-call decryption can use the key too.
  HCERTSTORE stores[] = {machine.handle};
  CRYPT_DECRYPT_MESSAGE_PARA decrypt{sizeof(decrypt), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 1, stores};
  size = 0;
  // CryptDecryptMessage finds the machine certificate's key through the store by itself, and
  // succeeds while provider holds the PIN.
  ASSERT_TRUE(CryptDecryptMessage(&decrypt, envelope.data(), static_cast<DWORD>(envelope.size()), nullptr, &size, nullptr));
  Der plain(size);
  ASSERT_TRUE(CryptDecryptMessage(&decrypt, envelope.data(), static_cast<DWORD>(envelope.size()), plain.data(), &size, nullptr));
  EXPECT_EQ(plain, content);

  // With CMSG_CRYPT_RELEASE_CONTEXT_FLAG, a successful decryption hands provider over to the
  // message.
  ASSERT_TRUE(CryptMsgControl(message, CMSG_CRYPT_RELEASE_CONTEXT_FLAG, CMSG_CTRL_DECRYPT, &para)) << std::hex << GetLastError();
  size = 0;
  ASSERT_TRUE(CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, nullptr, &size));
  Der decrypted(size);
  ASSERT_TRUE(CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, decrypted.data(), &size));
  EXPECT_EQ(decrypted, content);
  EXPECT_TRUE(CryptMsgClose(message));  // releases the provider it took over
  // CryptMsgClose has already released it, so a second release fails.
  EXPECT_FALSE(CryptReleaseContext(provider, 0));

  // With the PIN gone, and the user's certificate without a key, nothing decrypts.
  Store user(CERT_SYSTEM_STORE_CURRENT_USER, u"MY");
  HCERTSTORE both[] = {user.handle, machine.handle};
  decrypt.cCertStore = 2;
  decrypt.rghCertStore = both;
  // No provider holds the PIN any more and first has no key, so decryption fails with
  // NTE_SILENT_CONTEXT.
  EXPECT_FALSE(CryptDecryptMessage(&decrypt, envelope.data(), static_cast<DWORD>(envelope.size()), nullptr, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_SILENT_CONTEXT));
  CertFreeCertificateContext(context);
}

TEST(CryptHashTest, HashesWithAVerificationProvider) {
  HCRYPTPROV provider = 0;
  // A verification context has no key container and is enough for hashing.
  ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
  HCRYPTHASH hash = 0;
  // An unknown algorithm id is refused with NTE_BAD_ALGID.
  EXPECT_FALSE(CryptCreateHash(provider, 0x1234, 0, 0, &hash));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_ALGID));
  ASSERT_TRUE(CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash));
  ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));
  DWORD size = 0, sizeSize = sizeof(size);
  // HP_HASHSIZE reports 32 bytes for SHA-256; size then serves as the buffer length for
  // HP_HASHVAL.
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &sizeSize, 0));
  EXPECT_EQ(size, 32u);
  BYTE value[32];
  ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0));
  // Checks the first and last of the 32 digest bytes of "abc".
  EXPECT_EQ(value[0], 0xba);
  EXPECT_EQ(value[31], 0xad);
  // Reading HP_HASHVAL finishes the hash, so more data is refused with NTE_BAD_HASH_STATE.
  EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const BYTE*>("d"), 1, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH_STATE));
  EXPECT_TRUE(CryptDestroyHash(hash));
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
  // Opening a named container without CRYPT_VERIFYCONTEXT fails here with NTE_BAD_KEYSET.
  EXPECT_FALSE(CryptAcquireContextW(&provider, u"container", nullptr, PROV_RSA_AES, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_KEYSET));
}

}  // namespace

/*
 * Wraps CryptoAPI calls so that callers get vectors, strings and pairs instead of raw buffers.
 * Most wrappers first call with a null buffer to learn the size, then allocate that many bytes and
 * call again to fill them. Where the API may report a smaller final size, the wrapper trims the
 * result to it. The certificate-name and RDN helpers read UTF-16, drop the terminating null the
 * API counts, and return UTF-8. SignMessage alone tries a per-thread buffer first and falls back
 * to the two-call pattern only when the signature does not fit.
 */
#include "crypto/crypt_api.h"

#include <memory>

#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/win_error.h"

namespace core::utils::crypto {

namespace {

using core::utils::exception::CryptoException;

// Both the certificate and the message encoding types are set, so DecodeObject accepts a structure
// encoded under either one.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

}  // namespace

std::vector<std::byte> StringToBinary(std::string_view text) {
  DWORD size = 0;
  // With a null buffer, the call only stores the needed byte count in size; CRYPT_STRING_ANY lets
  // it choose among PEM, Base64 and raw bytes itself.
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_ANY, nullptr, &size, nullptr,
                            nullptr))
    throw CryptoException(addin::errors::E_CRYPTO_DECODE_OBJECT);
  std::vector<std::byte> bytes(size);
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_ANY,
                            reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr))
    throw CryptoException(addin::errors::E_CRYPTO_DECODE_OBJECT);
  // The second call overwrites size with the bytes actually written, which may be fewer than the
  // first call estimated, so the tail is dropped.
  bytes.resize(size);
  return bytes;
}

std::vector<std::byte> GetContextProperty(PCCERT_CONTEXT context, DWORD propertyId) {
  DWORD size = 0;
  if (!CertGetCertificateContextProperty(context, propertyId, nullptr, &size))
    throw CryptoException(addin::errors::E_CRYPTO_CERT_HASH);
  std::vector<std::byte> bytes(size);
  if (!CertGetCertificateContextProperty(context, propertyId, bytes.data(), &size))
    throw CryptoException(addin::errors::E_CRYPTO_CERT_HASH);
  // Same trimming as in StringToBinary: the property's final length replaces the first estimate.
  bytes.resize(size);
  return bytes;
}

std::vector<std::byte> DecodeObject(LPCSTR structType, const CRYPT_DER_BLOB& encoded) {
  DWORD size = 0;
  if (!CryptDecodeObject(kEncoding, structType, encoded.pbData, encoded.cbData, 0, nullptr, &size))
    throw CryptoException(addin::errors::E_CRYPTO_DECODE_OBJECT);
  std::vector<std::byte> buffer(size);
  if (!CryptDecodeObject(kEncoding, structType, encoded.pbData, encoded.cbData, 0, buffer.data(), &size))
    throw CryptoException(addin::errors::E_CRYPTO_DECODE_OBJECT);
  // The buffer is returned at its full first-call size, because the decoded structure at its start
  // points to data stored later in the same buffer.
  return buffer;
}

std::string GetCertNameString(PCCERT_CONTEXT context, DWORD type, DWORD flags, const void* typeParameter) {
  void* parameter = const_cast<void*>(typeParameter);
  // The count includes the terminating null, so it is at least 1: a name "abc" gives 4, and an
  // empty name gives 1.
  const DWORD count = CertGetNameStringW(context, type, flags, parameter, nullptr, 0);
  std::u16string text(count, u'\0');
  // The second call must report exactly the first count; any other answer is treated as a failure.
  if (CertGetNameStringW(context, type, flags, parameter, platform::as_wide(text.data()), count) != count)
    throw CryptoException(addin::errors::E_CRYPTO_CERT_PROPERTY);
  // The terminator is cut off here: a count of 4 converts 3 characters, and a count of 1 converts
  // none.
  return zn1cutils::utf16_to_utf8(text.data(), count > 0 ? count - 1 : 0);
}

std::pair<std::string, std::string> RdnAttributeToPair(const CERT_RDN_ATTR& attribute) {
  // A local copy is taken because CertRDNValueToStrW wants a non-const pointer to the value blob.
  CERT_RDN_VALUE_BLOB value = attribute.Value;
  const DWORD count = CertRDNValueToStrW(attribute.dwValueType, &value, nullptr, 0);
  std::u16string text(count, u'\0');
  if (CertRDNValueToStrW(attribute.dwValueType, &value, platform::as_wide(text.data()), count) != count)
    throw CryptoException(addin::errors::E_CRYPTO_CERT_PROPERTY);
  // The OID is pszObjId in dotted text; the value is sized the same way as in GetCertNameString.
  return {attribute.pszObjId, zn1cutils::utf16_to_utf8(text.data(), count > 0 ? count - 1 : 0)};
}

std::vector<std::string> DecodeSequenceOfAny(const CRYPT_DER_BLOB& encoded) {
  const std::vector<std::byte> buffer = DecodeObject(X509_SEQUENCE_OF_ANY, encoded);
  // The decoded CRYPT_SEQUENCE_OF_ANY sits at the front of buffer, and its rgValue entries point
  // into the same buffer. Each element is therefore copied into a string before buffer goes out of
  // scope.
  const auto* sequence = reinterpret_cast<const CRYPT_SEQUENCE_OF_ANY*>(buffer.data());
  std::vector<std::string> elements;
  elements.reserve(sequence->cValue);
  for (DWORD i = 0; i < sequence->cValue; ++i)
    elements.emplace_back(reinterpret_cast<const char*>(sequence->rgValue[i].pbData), sequence->rgValue[i].cbData);
  return elements;
}

std::pair<DWORD, HCRYPTPROV> AcquirePrivateKey(PCCERT_CONTEXT context, DWORD flags) {
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE provider = 0;
  DWORD keySpec = 0;
  if (!CryptAcquireCertificatePrivateKey(context, flags, nullptr, &provider, &keySpec, nullptr))
    throw CryptoException(addin::errors::E_CRYPTO_PROVIDER);
  return {keySpec, provider};
}

std::vector<std::byte> GetMessageParam(HCRYPTMSG message, DWORD parameterType, DWORD index) {
  DWORD size = 0;
  if (!CryptMsgGetParam(message, parameterType, index, nullptr, &size))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);
  std::vector<std::byte> buffer(size);
  if (!CryptMsgGetParam(message, parameterType, index, buffer.data(), &size))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);
  return buffer;
}

std::vector<std::byte> DecryptMessage(CRYPT_DECRYPT_MESSAGE_PARA& parameters, const std::vector<std::byte>& encrypted) {
  const auto* bytes = reinterpret_cast<const BYTE*>(encrypted.data());
  const auto length = static_cast<DWORD>(encrypted.size());
  DWORD size = 0;
  if (!CryptDecryptMessage(&parameters, bytes, length, nullptr, &size, nullptr))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);
  std::vector<std::byte> decrypted(size);
  if (!CryptDecryptMessage(&parameters, bytes, length, reinterpret_cast<BYTE*>(decrypted.data()), &size, nullptr))
    throw CryptoException(addin::errors::E_CRYPTO_DECRYPT);
  decrypted.resize(size);
  return decrypted;
}

std::vector<std::byte> SignMessage(CRYPT_SIGN_MESSAGE_PARA& parameters, const std::vector<std::byte>& data) {
  const BYTE* blobs[] = {reinterpret_cast<const BYTE*>(data.data())};
  DWORD sizes[] = {static_cast<DWORD>(data.size())};
  // Asking for the size first signs twice: a detached signature is the
  // certificates and a few hundred bytes whatever the data, so a buffer of
  // that size mostly takes it at once. The thread keeps that buffer, so that
  // a signature costs a copy of its own bytes rather than a fresh buffer of
  // the usual size cleared for each one.
  DWORD size = 4096;
  // The guess is 4096 bytes plus every certificate's encoded size. For example, two certificates
  // of 1200 and 1500 bytes give 6796.
  for (DWORD i = 0; i < parameters.cMsgCert; ++i) size += parameters.rgpMsgCert[i]->cbCertEncoded;
  // The scratch buffer lives per thread and only ever grows, so it ends up the size of the largest
  // guess this thread has made.
  thread_local std::unique_ptr<BYTE[]> scratch;
  thread_local DWORD scratchSize = 0;
  if (scratchSize < size) {
    scratch.reset(new BYTE[size]);
    scratchSize = size;
  }
  // The call is offered the whole scratch capacity, which may exceed this call's guess when an
  // earlier call grew the buffer.
  size = scratchSize;
  // TRUE asks for a detached signature over the one blob given.
  if (CryptSignMessage(&parameters, TRUE, 1, blobs, sizes, scratch.get(), &size)) {
    const auto* bytes = reinterpret_cast<const std::byte*>(scratch.get());
    return std::vector<std::byte>(bytes, bytes + size);
  }
  // Only ERROR_MORE_DATA leads to the size query that follows; any other failure is reported at
  // once.
  if (GetLastError() != ERROR_MORE_DATA) throw CryptoException(addin::errors::E_CRYPTO_SIGN);
  if (!CryptSignMessage(&parameters, TRUE, 1, blobs, sizes, nullptr, &size))
    throw CryptoException(addin::errors::E_CRYPTO_SIGN);
  std::vector<std::byte> signature(size);
  if (!CryptSignMessage(&parameters, TRUE, 1, blobs, sizes, reinterpret_cast<BYTE*>(signature.data()), &size))
    throw CryptoException(addin::errors::E_CRYPTO_SIGN);
  signature.resize(size);
  return signature;
}

void SetKeyExchangePin(HCRYPTPROV provider, const std::string& pin) {
  // An empty PIN makes no provider call at all.
  if (pin.empty()) return;
  CryptSetProvParam(provider, PP_KEYEXCHANGE_PIN, reinterpret_cast<const BYTE*>(pin.c_str()), 0);
}

std::vector<std::byte> IntegerBlobToBigEndian(const CRYPT_INTEGER_BLOB& blob) {
  std::vector<std::byte> bytes(blob.cbData);
  // The byte order is reversed: the blob 01 02 03 becomes 03 02 01, and an empty blob gives an
  // empty vector.
  for (DWORD i = 0; i < blob.cbData; ++i) bytes[i] = static_cast<std::byte>(blob.pbData[blob.cbData - 1 - i]);
  return bytes;
}

}  // namespace core::utils::crypto

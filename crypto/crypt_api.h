#pragma once

// The CryptoAPI calls of the certificate code, one wrapper each: results as
// standard containers and text, and every failure a CryptoException with the
// error constant fixed for that call, carrying the last error of that moment.
// Calls that return data of variable size are made twice: size, then data.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/wincrypt.h"

namespace core::utils::crypto {

// Owns one reference to a certificate context.
class CertContextPtr {
 public:
  CertContextPtr() = default;
  // Takes over a reference the caller owns.
  explicit CertContextPtr(PCCERT_CONTEXT context) : context_(context) {}
  // Takes a reference of its own.
  static CertContextPtr Duplicate(PCCERT_CONTEXT context) {
    return CertContextPtr(CertDuplicateCertificateContext(context));
  }
  CertContextPtr(CertContextPtr&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}
  CertContextPtr& operator=(CertContextPtr&& other) noexcept {
    if (this != &other) {
      reset();
      context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
  }
  CertContextPtr(const CertContextPtr&) = delete;
  CertContextPtr& operator=(const CertContextPtr&) = delete;
  ~CertContextPtr() { reset(); }

  PCCERT_CONTEXT get() const { return context_; }
  bool operator!() const { return context_ == nullptr; }
  void reset() {
    if (context_ != nullptr) CertFreeCertificateContext(context_);
    context_ = nullptr;
  }

 private:
  PCCERT_CONTEXT context_ = nullptr;
};

// CRYPT_STRING_ANY: PEM, then Base64, then the bytes as they are. E_CRYPTO_DECODE_OBJECT.
std::vector<std::byte> StringToBinary(std::string_view text);
// E_CRYPTO_CERT_HASH.
std::vector<std::byte> GetContextProperty(PCCERT_CONTEXT context, DWORD propertyId);
// The decoded structure, pointing into its own buffer. E_CRYPTO_DECODE_OBJECT.
std::vector<std::byte> DecodeObject(LPCSTR structType, const CRYPT_DER_BLOB& encoded);
// UTF-8. E_CRYPTO_CERT_PROPERTY.
std::string GetCertNameString(PCCERT_CONTEXT context, DWORD type, DWORD flags, const void* typeParameter);
// {OID text, UTF-8 value}. E_CRYPTO_CERT_PROPERTY.
std::pair<std::string, std::string> RdnAttributeToPair(const CERT_RDN_ATTR& attribute);
// The whole DER of each element. E_CRYPTO_DECODE_OBJECT.
std::vector<std::string> DecodeSequenceOfAny(const CRYPT_DER_BLOB& encoded);
// {dwKeySpec, provider}; the caller releases the provider. E_CRYPTO_PROVIDER.
std::pair<DWORD, HCRYPTPROV> AcquirePrivateKey(PCCERT_CONTEXT context, DWORD flags);
// E_CRYPTO_DECRYPT.
std::vector<std::byte> GetMessageParam(HCRYPTMSG message, DWORD parameterType, DWORD index);
// E_CRYPTO_DECRYPT.
std::vector<std::byte> DecryptMessage(CRYPT_DECRYPT_MESSAGE_PARA& parameters, const std::vector<std::byte>& encrypted);
// A detached signature of one blob. E_CRYPTO_SIGN.
std::vector<std::byte> SignMessage(CRYPT_SIGN_MESSAGE_PARA& parameters, const std::vector<std::byte>& data);
// Hands a non-empty PIN to the provider; whatever it answers is ignored.
void SetKeyExchangePin(HCRYPTPROV provider, const std::string& pin);
// The little-endian blob reversed.
std::vector<std::byte> IntegerBlobToBigEndian(const CRYPT_INTEGER_BLOB& blob);

inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace core::utils::crypto

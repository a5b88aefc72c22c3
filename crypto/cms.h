#pragma once

// Detached CMS signing, detached-signature verification and envelope
// decryption through CryptoAPI's message functions.

#include <memory>
#include <utility>
#include <vector>

#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"

namespace core::utils::crypto {

// Owns a message handle.
class CryptMsgPtr {
 public:
  explicit CryptMsgPtr(HCRYPTMSG message = nullptr) : message_(message) {}
  CryptMsgPtr(CryptMsgPtr&& other) noexcept : message_(std::exchange(other.message_, nullptr)) {}
  CryptMsgPtr& operator=(CryptMsgPtr&& other) noexcept {
    std::swap(message_, other.message_);
    return *this;
  }
  ~CryptMsgPtr() {
    if (message_ != nullptr) CryptMsgClose(message_);
  }
  HCRYPTMSG get() const { return message_; }

 private:
  HCRYPTMSG message_;
};

// Owns a provider handle; release() gives it up without releasing it.
class CryptProvPtr {
 public:
  explicit CryptProvPtr(HCRYPTPROV provider = 0) : provider_(provider) {}
  CryptProvPtr(CryptProvPtr&& other) noexcept : provider_(std::exchange(other.provider_, 0)) {}
  CryptProvPtr& operator=(CryptProvPtr&& other) noexcept {
    std::swap(provider_, other.provider_);
    return *this;
  }
  ~CryptProvPtr() {
    if (provider_ != 0) CryptReleaseContext(provider_, 0);
  }
  HCRYPTPROV get() const { return provider_; }
  HCRYPTPROV release() { return std::exchange(provider_, 0); }

 private:
  HCRYPTPROV provider_;
};

// The DER of a CMS SignedData that carries the signer's certificate, not the data.
std::vector<std::byte> SignDetached(const std::shared_ptr<Certificate>& certificate, const std::vector<std::byte>& data);
// True when the signature has at least one signer and every signer verifies
// with the certificate it carries. Never throws for a bad signature.
bool VerifyDetachedSignature(const std::vector<std::byte>& signature, const std::vector<std::byte>& data);
// Decrypts CMS enveloped data with the key of a certificate that one of its
// recipients names by issuer and serial number: the given certificate first,
// then those of the system stores. CryptoException(E_CRYPTO_DECRYPT) when no
// recipient decrypts.
std::vector<std::byte> DecryptEnveloped(const std::vector<std::byte>& enveloped,
                                        const std::shared_ptr<Certificate>& certificate);
bool DecryptForRecipient(HCRYPTMSG message, DWORD recipientIndex, const std::shared_ptr<Certificate>& certificate,
                         std::vector<std::byte>& output);

std::vector<PCCERT_CONTEXT> ToContextList(const std::vector<std::shared_ptr<Certificate>>& certificates);
std::vector<HCERTSTORE> ToStoreHandles(const std::vector<std::shared_ptr<CertificateStorage>>& stores);

}  // namespace core::utils::crypto

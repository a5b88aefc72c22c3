#pragma once

// What the CryptoAPI calls share: the certificate context objects, the store
// and provider objects, the OpenSSL holders and the error helper.
//
// wincrypt.h and OpenSSL both name X509_NAME; this header keeps the
// CryptoAPI value as kX509NameStruct and leaves the OpenSSL type in place.

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_error.h"
#include "platform/wincrypt.h"
#undef X509_NAME

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace zplatform::crypt {

constexpr std::uintptr_t kX509NameStruct = 7;
constexpr std::uintptr_t kSequenceOfAnyStruct = 34;

using Bytes = std::vector<BYTE>;

// Sets the thread's last error and returns FALSE, the shape of most failures.
inline BOOL Fail(HRESULT code) {
  SetLastError(static_cast<DWORD>(code));
  return FALSE;
}

// The platform's size protocol of a call that returns data of variable size:
// a null buffer asks for the size; a buffer too small fails with
// ERROR_MORE_DATA and the size needed. A caller that fills the buffer itself
// passes no data, to have just these answers.
BOOL CopyOut(const void* data, std::size_t size, void* buffer, DWORD* bufferSize);

struct OpenSslDeleter {
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
  void operator()(X509_NAME* p) const { X509_NAME_free(p); }
};
template <typename T>
using OsslPtr = std::unique_ptr<T, OpenSslDeleter>;

// Loads OpenSSL's gost engine once, when it is installed, so that GOST keys,
// digests and CMS work alike; without it only the other algorithms work.
void EnsureGostEngine();

struct Store;

// The body of a certificate context. `context` comes first so that a
// PCCERT_CONTEXT is the address of the object; everything the context and
// its CERT_INFO point to lives in `body`.
struct CertBody;
struct CertObject {
  CERT_CONTEXT context;
  CertBody* body;
};

struct CertBody {
  std::atomic<long> references{1};
  Store* store = nullptr;  // the store that listed it; holds a reference to the store's memory
  Bytes encoded;
  CERT_INFO info{};
  Bytes serial;  // little-endian
  std::string signatureOid;
  Bytes signatureParameters;
  Bytes issuer;
  Bytes subject;
  std::string keyOid;
  Bytes keyParameters;
  Bytes publicKey;
  std::vector<std::string> extensionOids;
  std::vector<Bytes> extensionValues;
  std::vector<CERT_EXTENSION> extensions;
  BYTE sha1[20]{};
  std::filesystem::path keyFile;  // empty: no private key
  // The certificate as OpenSSL reads it, made on first use: reading the
  // public key costs more than a signature.
  std::once_flag parsedOnce;
  OsslPtr<X509> parsed;
};

inline CertObject* ObjectOf(PCCERT_CONTEXT context) {
  return reinterpret_cast<CertObject*>(const_cast<CERT_CONTEXT*>(context));
}

// A new context (one reference) of DER bytes, or null with the last error set.
CertObject* NewCertificate(const BYTE* der, std::size_t size);
void AddReference(CertObject* object);
void Release(CertObject* object);

// The OpenSSL certificate of a context.
OsslPtr<X509> ToX509(PCCERT_CONTEXT context);

// Whether a certificate is the one an issuer and a serial number name (the
// serials compared as integers, the names as encoded bytes).
bool MatchesIssuerAndSerial(const CertBody& body, const BYTE* issuer, std::size_t issuerSize, const BYTE* serialLe,
                            std::size_t serialSize);

// A system store. A handle holds the store open; every context it listed
// holds the store's memory, so that hCertStore stays valid while any of them
// lives.
struct Store {
  std::atomic<long> memoryReferences{1};
  std::vector<CertObject*> certificates;  // one context reference each while the store is open
};
void ReleaseStoreMemory(Store* store);

// The open stores of the process, for handle checks.
bool IsOpenStore(HCERTSTORE handle);

// A provider: a verification-only one for hashing, or a certificate's key
// container (the key file). The PIN lives here and nowhere else, and is
// wiped when the provider goes.
struct Provider {
  bool verifyOnly = false;
  std::filesystem::path keyFile;
  std::mutex mutex;  // guards pin and key
  std::string pin;
  OsslPtr<EVP_PKEY> key;
  ~Provider();
};

// The provider a handle names, or null when it is not a live provider.
Provider* FindProvider(HCRYPTPROV handle);
HCRYPTPROV NewProvider(std::unique_ptr<Provider> provider);
BOOL ReleaseProvider(HCRYPTPROV handle);

// The private key of a key file: loaded with the PIN of the given provider,
// else of a live provider of the same key, else without one. Null with the
// last error set: NTE_SILENT_CONTEXT when a PIN is needed and none was given,
// SCARD_W_WRONG_CHV when the PIN is wrong, NTE_BAD_KEYSET when the file is
// missing or unreadable.
OsslPtr<EVP_PKEY> LoadPrivateKey(const std::filesystem::path& keyFile, Provider* provider);

}  // namespace zplatform::crypt

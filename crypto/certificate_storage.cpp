/*
 * Opens the system certificate stores by location and name, searches them by SHA-1 thumbprint, by
 * issuer and serial number, or by walking every certificate, and wraps each found context in a
 * shared Certificate. A thumbprint is hexadecimal text that HexToBytes turns into the hash bytes
 * before the search. A search that finds nothing gives an empty pointer, while other failures
 * throw CryptoException. FindPersonalCertificate tries the current user's store before the local
 * machine's.
 */
#include "crypto/certificate_storage.h"

#include <stdexcept>

#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/hex.h"
#include "platform/win_error.h"

namespace core::utils::crypto {

namespace {

using core::utils::exception::CryptoException;

// kAllLocations is not a valid location here and throws, so OpenAllStores expands it into the two
// real locations before calling.
DWORD LocationFlags(int location) {
  switch (location) {
    case kLocalMachine: return CERT_SYSTEM_STORE_LOCAL_MACHINE;
    case kCurrentUser: return CERT_SYSTEM_STORE_CURRENT_USER;
    default: throw std::invalid_argument("Invalid store location");
  }
}

}  // namespace

CertificateStorage::~CertificateStorage() {
  // A store that does not close leaves nothing to undo; a destructor must not throw.
  if (handle != nullptr) CertCloseStore(handle, 0);
}

PCCERT_CONTEXT CertificateStorage::FindCertificate(const CERT_INFO* info) const {
  return CertFindCertificateInStore(handle, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, info, nullptr);
}

PCCERT_CONTEXT CertificateStorage::FindBySha1(const char* thumbprint, std::size_t length) const {
  std::vector<std::byte> hash = HexToBytes(thumbprint, length);
  CRYPT_HASH_BLOB blob{static_cast<DWORD>(hash.size()), reinterpret_cast<BYTE*>(hash.data())};
  return CertFindCertificateInStore(handle, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr);
}

PCCERT_CONTEXT CertificateStorage::FindNext(PCCERT_CONTEXT previous) const {
  return CertFindCertificateInStore(handle, X509_ASN_ENCODING, 0, CERT_FIND_ANY, nullptr, previous);
}

std::shared_ptr<Certificate> CertificateStorage::FindByThumbprint(std::string_view thumbprint) const {
  PCCERT_CONTEXT found = FindBySha1(thumbprint.data(), thumbprint.size());
  // The search reports "not found" only through the thread's last error, so it is read at once.
  // Both of these codes mean the certificate is absent; any other code throws.
  if (found == nullptr) {
    const DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES || error == static_cast<DWORD>(CRYPT_E_NOT_FOUND)) return nullptr;
    throw CryptoException(addin::errors::E_CRYPTO_CERT_STORE_FIND);
  }
  return std::make_shared<Certificate>(CertContextPtr(found));
}

std::shared_ptr<Certificate> CertificateStorage::FindByCertInfo(const CERT_INFO* info) const {
  PCCERT_CONTEXT found = FindCertificate(info);
  if (found == nullptr) return nullptr;
  return std::make_shared<Certificate>(CertContextPtr(found));
}

std::vector<std::shared_ptr<Certificate>> CertificateStorage::GetCertificates() const {
  std::vector<std::shared_ptr<Certificate>> certificates;
  PCCERT_CONTEXT current = nullptr;
  try {
    // CertFindCertificateInStore frees the previous context passed to it, so each Certificate gets
    // its own duplicated reference. When the walk ends normally, current is null and nothing is
    // left to free.
    while ((current = FindNext(current)) != nullptr)
      certificates.push_back(std::make_shared<Certificate>(CertContextPtr::Duplicate(current)));
  } catch (...) {
    // If building a Certificate throws, the context the walk still holds in current would
    // otherwise leak.
    CertFreeCertificateContext(current);
    throw;
  }
  return certificates;
}

std::shared_ptr<CertificateStorage> OpenCertificateStorage(int location, std::u16string_view name, bool readOnly) {
  // For example, kCurrentUser with readOnly gives CERT_SYSTEM_STORE_CURRENT_USER |
  // CERT_STORE_READONLY_FLAG.
  const DWORD flags = LocationFlags(location) | (readOnly ? CERT_STORE_READONLY_FLAG : 0);
  // The view may not be zero-terminated, so the name is copied for the wide-string provider. The
  // copy then moves into the storage as its name.
  std::u16string text(name);
  HCERTSTORE handle = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, flags, text.c_str());
  if (handle == nullptr) throw CryptoException(addin::errors::E_CRYPTO_CERT_STORE_OPEN);
  return std::make_shared<CertificateStorage>(handle, std::move(text));
}

std::vector<std::shared_ptr<CertificateStorage>> OpenAllStores(int location, bool readOnly) {
  static constexpr std::u16string_view kNames[] = {u"My", u"Root", u"Ca", u"AddressBook"};
  std::vector<std::shared_ptr<CertificateStorage>> stores;
  auto openAll = [&](int where) {
    for (const auto name : kNames) stores.push_back(OpenCertificateStorage(where, name, readOnly));
  };
  // kAllLocations opens eight stores. If any open throws, the stores already opened close as their
  // pointers drop.
  if (location == kAllLocations) {
    openAll(kCurrentUser);
    openAll(kLocalMachine);
  } else {
    openAll(location);
  }
  return stores;
}

std::shared_ptr<Certificate> FindPersonalCertificate(std::string_view thumbprint) {
  auto store = OpenCertificateStorage(kCurrentUser, u"MY", true);
  auto certificate = store->FindByThumbprint(thumbprint);
  if (!certificate) {
    store = OpenCertificateStorage(kLocalMachine, u"MY", true);
    certificate = store->FindByThumbprint(thumbprint);
  }
  if (!certificate) throw CryptoException(addin::errors::E_CRYPTO_CERT_STORE_FIND);
  return certificate;
}

std::vector<std::byte> HexToBytes(const char* text, std::size_t length) {
  std::vector<std::byte> bytes;
  bytes.reserve(length / 2);
  // An odd length can only fail the check at pos 0, before any digit is read. For example, "0A1f"
  // gives bytes 0x0A and 0x1F, length 3 throws, and empty text gives an empty vector.
  for (std::size_t pos = 0; pos < length; pos += 2) {
    if ((length - pos) % 2 != 0) throw core::utils::exception::Exception(addin::errors::E_SYSTEM_HEX_STRING);
    const auto high = zn1cutils::hex_digit_value(text[pos]);
    const auto low = zn1cutils::hex_digit_value(text[pos + 1]);
    bytes.push_back(static_cast<std::byte>(high * 16 + low));
  }
  return bytes;
}

}  // namespace core::utils::crypto

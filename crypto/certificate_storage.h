#pragma once

// The system certificate stores and the lookups in them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/certificate.h"

namespace core::utils::crypto {

// Store locations.
inline constexpr int kAllLocations = 0;  // OpenAllStores only
inline constexpr int kLocalMachine = 1;
inline constexpr int kCurrentUser = 2;

// An open system store; closed with the last shared pointer. Certificates
// found in it hold their own context references and outlive it.
class CertificateStorage {
 public:
  CertificateStorage(HCERTSTORE handle, std::u16string name) : handle(handle), name(std::move(name)) {}
  CertificateStorage(const CertificateStorage&) = delete;
  CertificateStorage& operator=(const CertificateStorage&) = delete;
  ~CertificateStorage();

  HCERTSTORE GetHandle() const { return handle; }
  const std::u16string& GetName() const { return name; }

  // Empty when not found; CryptoException(E_CRYPTO_CERT_STORE_FIND) when the search fails otherwise.
  std::shared_ptr<Certificate> FindByThumbprint(std::string_view thumbprint) const;
  // The certificate that the CERT_INFO's issuer and serial number name; empty when not found.
  std::shared_ptr<Certificate> FindByCertInfo(const CERT_INFO* info) const;
  std::vector<std::shared_ptr<Certificate>> GetCertificates() const;

  // The raw searches; each returns a context the caller owns, or null.
  PCCERT_CONTEXT FindCertificate(const CERT_INFO* info) const;
  PCCERT_CONTEXT FindBySha1(const char* thumbprint, std::size_t length) const;
  PCCERT_CONTEXT FindNext(PCCERT_CONTEXT previous) const;

 private:
  HCERTSTORE handle;
  std::u16string name;
};

// Location 1 or 2, else std::invalid_argument "Invalid store location".
std::shared_ptr<CertificateStorage> OpenCertificateStorage(int location, std::u16string_view name, bool readOnly);
// "My", "Root", "Ca", "AddressBook" of the location; location 0: the current user's, then the local machine's.
std::vector<std::shared_ptr<CertificateStorage>> OpenAllStores(int location, bool readOnly);
// From the current user's "MY", else the local machine's; never empty:
// CryptoException(E_CRYPTO_CERT_STORE_FIND) when neither has it.
std::shared_ptr<Certificate> FindPersonalCertificate(std::string_view thumbprint);
// Two hexadecimal digits per byte, either case. Exception(E_SYSTEM_HEX_STRING)
// for an odd length; the hexadecimal-digit conversion's exception for any
// other character.
std::vector<std::byte> HexToBytes(const char* text, std::size_t length);

}  // namespace core::utils::crypto

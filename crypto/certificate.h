#pragma once

// One X.509 certificate over a CryptoAPI context: parsed once when built,
// then read from any thread without locks. Only the key-container PIN changes
// later (the host may set it while a background signing reads it), so it sits
// behind its own lock and is read as a copy; the PIN and every copy of it are
// wiped when they go.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/crypt_api.h"
#include "foundation/core/utils/datetime.h"

namespace core::utils {

inline std::optional<std::string> FindValue(const std::map<std::string, std::string>& map, const std::string& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

template <typename T>
std::optional<T*> FindValue(const std::map<std::string, T*>& map, const std::string& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace core::utils

namespace core::utils::crypto {

// The codes the host sees by name.
struct CertificateOwnerType {
  enum : int { UNDEFINED = 0, LegalEntity = 1, IndividualEntity = 2, PhysicalPerson = 3 };
};

// What CheckRdnAttribute asks of one attribute.
struct RdnOptionality {
  enum : int { Required = 0, Optional = 1, Absent = 2 };
};

// Both views point at static data or into the certificate's context; `oid` is
// always zero-terminated.
struct CertificateAlgorithm {
  std::string_view oid;
  std::string_view name;
};

using ExtensionMap = std::map<std::string, const CERT_EXTENSION*>;

// A copy of a secret text, wiped when it goes.
class SecretText {
 public:
  explicit SecretText(const std::string& source) : text(source) {}
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  const std::string& get() const { return text; }

 private:
  std::string text;
};

class CertificateOwnerInfo {
 public:
  CertificateOwnerInfo() = default;
  CertificateOwnerInfo(const CERT_NAME_BLOB& name, PCCERT_CONTEXT context, DWORD nameFlags, std::uint8_t issuePeriodFlags);

  bool CheckAttribute(const std::string& oid, int optionality, bool lettersAllowed, std::size_t length) const;

  std::map<std::string, std::string> attributes;
  std::string displayName;
  std::vector<std::string> unstructuredNameParts;
  std::uint8_t issuePeriodFlags = 0;
  std::string Name;
  std::string JobTitle;
  std::string Inn;
  std::string Kpp;
  std::string OrganizationName;
};

class Certificate {
 public:
  explicit Certificate(const std::vector<std::byte>& der);
  // DER, PEM or Base64 text.
  Certificate(const void* data, std::size_t size);
  explicit Certificate(CertContextPtr context);
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;
  ~Certificate();

  PCCERT_CONTEXT GetContext() const;
  std::vector<std::byte> GetRawData() const;
  const std::string& GetSerialNumber() const { return serialNumber; }
  const std::string& GetThumbprint() const { return thumbprint; }
  const core::utils::DateTime& GetBeginDate() const { return beginDate; }
  const core::utils::DateTime& GetEndDate() const { return endDate; }
  const CertificateOwnerInfo& GetIssuer() const { return issuer; }
  const CertificateOwnerInfo& GetSubject() const { return subject; }
  const CertificateAlgorithm& GetAlgorithm() const { return algorithm; }
  const ExtensionMap& GetExtensions() const { return extensions; }
  std::uint8_t GetIssuePeriodFlags() const { return issuePeriodFlags; }
  int GetOwnerType() const { return ownerType; }
  void SetPin(const std::string& value);
  // A copy of the PIN taken under its lock, for one use of the key.
  SecretText GetPin() const;
  bool CanEncrypt() const;
  bool IsQualified() const;

 private:
  void ParseCertInfo(const CERT_INFO* info);

  CertContextPtr context;
  mutable std::mutex pinLock;
  std::string pin;
  std::string serialNumber;
  std::string thumbprint;
  core::utils::DateTime beginDate;
  core::utils::DateTime endDate;
  CertificateOwnerInfo issuer;
  CertificateOwnerInfo subject;
  ExtensionMap extensions;
  std::uint8_t issuePeriodFlags = 0;
  CertificateAlgorithm algorithm;
  int ownerType = CertificateOwnerType::UNDEFINED;
};

bool HasKeyUsage(const ExtensionMap& extensions, std::uint8_t mask);
// Length 0: any length. An optionality other than 0, 1, 2 throws
// Exception(E_CRYPTO_UNK_RDN_OPTIONALITY).
bool CheckRdnAttribute(const std::optional<std::string>& value, int optionality, bool lettersAllowed,
                       std::size_t length);
bool IsZeroPrefixedInn(const std::string& inn);
int ComputeOwnerType(const Certificate& certificate);

bool IsLegalEntityOwnerNewRules(const std::optional<std::string>& innLegalEntity,
                                const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);
bool IsIndividualEntityOwnerNewRules(const std::optional<std::string>& innLegalEntity,
                                     const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);
bool IsPhysicalPersonOwnerNewRules(const std::optional<std::string>& innLegalEntity,
                                   const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);
bool IsLegalEntityOwnerOldRules(const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);
bool IsIndividualEntityOwnerOldRules(const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);
bool IsPhysicalPersonOwnerOldRules(const std::optional<std::string>& ogrnip, const std::optional<std::string>& inn);

// The qualified-certificate rules.
bool IsQualified(const Certificate& certificate);
bool HasQualifiedSubject(const Certificate& certificate);
bool IsQualifiedLegalEntitySubject(const CertificateOwnerInfo& subject);
bool IsQualifiedPersonSubject(const CertificateOwnerInfo& subject);
bool HasQualifiedExtensions(const Certificate& certificate);
bool HasQualifiedPolicy(const ExtensionMap& extensions);
bool HasValidIssuerSignTool(const ExtensionMap& extensions);
bool HasValidIdentificationKind(const ExtensionMap& extensions);

}  // namespace core::utils::crypto

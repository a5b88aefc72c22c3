#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/content/common/full_name.h"

namespace Zendra::Api::Proto::Invoicing::Signers {
class ExtendedSignerDetails;
class ExtendedSignerDetailsToPost;
}  // namespace Zendra::Api::Proto::Invoicing::Signers

namespace core::zendra::content::common {

// The signer details of the newer titles, also those the service keeps per
// box, certificate and title type. The three integers are the numbers of the
// signer type, powers and status names.
class ExtendedSignerDetails {
 public:
  // Every text absent, signer type 2 (IndividualEntity), powers 0
  // (InvoiceSigner), status 1 (SellerEmployee), a new empty name.
  ExtendedSignerDetails() = default;
  // As FromProto.
  explicit ExtendedSignerDetails(const Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails& message);

  // The defaults, then each field the message has; a field it lacks keeps
  // the default, whatever the schema's own default says.
  static std::shared_ptr<ExtendedSignerDetails> FromProto(
      const Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails& message);
  // Engaged texts; the three integers always. A value outside its enum raises
  // E_UNSUPPORTED_ENUM_VALUE before the message is touched.
  void ToProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails& message) const;
  // As ToProto, without the name, the INN and the organization name.
  void ToPostProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost& message) const;

  const std::shared_ptr<common::FullName>& GetFullName() const { return FullName; }
  const std::optional<std::string>& GetJobTitle() const { return JobTitle; }
  const std::optional<std::string>& GetInn() const { return Inn; }
  const std::optional<std::string>& GetRegistrationCertificate() const { return RegistrationCertificate; }
  const std::optional<std::string>& GetOrganizationName() const { return OrganizationName; }
  const std::optional<std::string>& GetSignerInfo() const { return SignerInfo; }
  const std::optional<std::string>& GetPowersBase() const { return PowersBase; }
  const std::optional<std::string>& GetOrganizationPowersBase() const { return OrganizationPowersBase; }
  std::int32_t GetSignerType() const { return SignerType; }
  std::int32_t GetPowers() const { return Powers; }
  std::int32_t GetStatus() const { return Status; }

  void SetJobTitle(std::string text) { JobTitle = std::move(text); }
  void SetInn(std::string text) { Inn = std::move(text); }
  void SetRegistrationCertificate(std::string text) { RegistrationCertificate = std::move(text); }
  void SetOrganizationName(std::string text) { OrganizationName = std::move(text); }
  void SetSignerInfo(std::string text) { SignerInfo = std::move(text); }
  void SetPowersBase(std::string text) { PowersBase = std::move(text); }
  void SetOrganizationPowersBase(std::string text) { OrganizationPowersBase = std::move(text); }
  void SetSignerType(std::int32_t value) { SignerType = value; }
  void SetPowers(std::int32_t value) { Powers = value; }
  void SetStatus(std::int32_t value) { Status = value; }

  std::shared_ptr<common::FullName> FullName = std::make_shared<common::FullName>();
  std::optional<std::string> JobTitle;
  std::optional<std::string> Inn;
  std::optional<std::string> RegistrationCertificate;
  std::optional<std::string> OrganizationName;
  std::optional<std::string> SignerInfo;
  std::optional<std::string> PowersBase;
  std::optional<std::string> OrganizationPowersBase;
  std::int32_t SignerType = 2;
  std::int32_t Powers = 0;
  std::int32_t Status = 1;
};

}  // namespace core::zendra::content::common

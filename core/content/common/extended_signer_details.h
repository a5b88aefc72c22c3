#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/content/common/full_name.h"

namespace Zendra::Api::Proto::Invoicing::Signers {
class ExtendedSignerDetails;
}

namespace core::zendra::content::common {

// The details the service keeps for a signer of the newer titles, per box,
// certificate and title type. The three integers are the numbers of the
// signer type, powers and status names.
class ExtendedSignerDetails {
 public:
  // Every text absent, signer type 2 (IndividualEntity), powers 0
  // (InvoiceSigner), status 1 (SellerEmployee).
  ExtendedSignerDetails() = default;
  // Each text engaged only when the message has it; the integers as read.
  explicit ExtendedSignerDetails(const Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails& message);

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

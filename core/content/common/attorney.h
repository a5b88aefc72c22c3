#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/content/common/official.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class Attorney;
}

namespace core::zendra::content::old::part {

// A power of attorney under which a title was signed or goods were received.
// An empty date is an absent one.
class Attorney {
 public:
  void SetDate(const core::utils::DateTime& date) { Date = date; }
  void SetNumber(std::string text) { Number = std::move(text); }
  void SetIssuerOrganizationName(std::string text) { IssuerOrganizationName = std::move(text); }
  void SetIssuerAdditionalInfo(std::string text) { IssuerAdditionalInfo = std::move(text); }
  void SetRecipientAdditionalInfo(std::string text) { RecipientAdditionalInfo = std::move(text); }
  const std::shared_ptr<common::Official>& GetIssuer() const { return Issuer; }
  const std::shared_ptr<common::Official>& GetRecipient() const { return Recipient; }

  // An empty date, no text engaged, issuer and recipient empty.
  bool IsEmpty() const;
  // The date as dd.MM.yyyy when not empty; the engaged texts; issuer and
  // recipient each only when not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::Attorney& message) const;

  core::utils::DateTime Date;
  std::optional<std::string> Number;
  std::optional<std::string> IssuerOrganizationName;
  std::optional<std::string> IssuerAdditionalInfo;
  std::optional<std::string> RecipientAdditionalInfo;
  std::shared_ptr<common::Official> Issuer = std::make_shared<common::Official>();
  std::shared_ptr<common::Official> Recipient = std::make_shared<common::Official>();
};

}  // namespace core::zendra::content::old::part

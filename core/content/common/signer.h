#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/content/common/official.h"

namespace Zendra::Api::Proto::Invoicing {
class Signer;
}
namespace core::utils::crypto {
class Certificate;
}

namespace core::zendra::content::common {

// The signer of the older titles: a certificate, or a name with a job title.
class Signer {
 public:
  Signer() = default;
  // No certificate; the placeholder official's name (a copy of its own) and
  // job title. An INN of more than 10 characters marks a sole proprietor.
  explicit Signer(std::string inn);
  // The official from the certificate's subject; a sole proprietor's job
  // title becomes "индивидуальный предприниматель".
  Signer(std::shared_ptr<core::utils::crypto::Certificate> certificate, std::string inn);

  void SetInn(std::string text) { Inn = std::move(text); }
  void SetSoleProprietorRegistrationCertificate(std::string text) { SoleProprietorRegistrationCertificate = std::move(text); }
  void SetIsSoleProprietor(bool value) { IsSoleProprietor = value; }

  // Nothing engaged and the official empty; the certificate is not looked at.
  bool IsEmpty() const;
  // With a certificate only its DER bytes; otherwise the signer details.
  void ToProto(Zendra::Api::Proto::Invoicing::Signer& message) const;

  std::shared_ptr<core::utils::crypto::Certificate> Certificate;
  std::shared_ptr<common::Official> Official = std::make_shared<common::Official>();
  std::optional<std::string> SoleProprietorRegistrationCertificate;
  std::optional<std::string> Inn;
  std::optional<bool> IsSoleProprietor;
};

}  // namespace core::zendra::content::common

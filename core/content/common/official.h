#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/content/common/full_name.h"

namespace Zendra::Api::Proto::Invoicing {
class Official;
}
namespace core::utils::crypto {
class CertificateOwnerInfo;
}

namespace core::zendra::content::common {

// A person with a job title.
class Official {
 public:
  void SetJobTitle(std::string text) { JobTitle = std::move(text); }

  // The name is empty and no job title is engaged.
  bool IsEmpty() const;
  // The name parts and the job title, each only when engaged.
  void ToProto(Zendra::Api::Proto::Invoicing::Official& message) const;

  // The subject's name read as one line; its job title, or "-" when it has none.
  static std::shared_ptr<Official> FromCertificateSubject(const core::utils::crypto::CertificateOwnerInfo& subject);

  std::shared_ptr<common::FullName> FullName = std::make_shared<common::FullName>();
  std::optional<std::string> JobTitle;
};

// The official of the signers made from an INN alone: a placeholder person
// with the job title "Тестовая должность". Made on first use and never changed.
const Official& PlaceholderOfficial();
// The placeholder person's name.
const FullName& PlaceholderFullName();

}  // namespace core::zendra::content::common

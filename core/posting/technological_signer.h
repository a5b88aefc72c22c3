#pragma once

// The signer that generation requests of reply documents name: the session's
// certificate, the current employee's position and the power of attorney to
// attach. Owned by one reply representation.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace core::utils::crypto {
class Certificate;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::content::representation {

class TechnologicalSigner {
 public:
  // The context's certificate (none under a login session) and the position
  // of the current user's employee record, which this waits for.
  explicit TechnologicalSigner(api::BoxContext& context);

  // Replaces the power of attorney, also with an empty pointer.
  void SetPowerOfAttorney(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

  const std::shared_ptr<utils::crypto::Certificate>& GetCertificate() const { return certificate; }
  const std::string& GetPosition() const { return position; }
  const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& GetPowerOfAttorney() const {
    return powerOfAttorney;
  }

  // The signer block (see ReplySigner::ToXml). A power of attorney that is
  // empty or sent as a file is not written; the default one is written
  // without its full id.
  std::vector<std::byte> ToXml() const;

 private:
  std::shared_ptr<utils::crypto::Certificate> certificate;
  std::string position;
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney;
};

}  // namespace core::zendra::content::representation

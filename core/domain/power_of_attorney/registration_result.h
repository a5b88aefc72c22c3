#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyPrevalidateResult;
class PowerOfAttorneyRegisterResult;
}  // namespace Zendra::Api::Proto::PowersOfAttorney
namespace core::zendra::status_model {
class PowerOfAttorneyStatus;
}

namespace core::zendra::power_of_attorney {

class PowerOfAttorney;

// The outcome of checking a power of attorney before use.
class Prevalidation {
 public:
  // The status only when the message has one.
  explicit Prevalidation(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult& message);

  std::shared_ptr<status_model::PowerOfAttorneyStatus> status;
};

// "Error" with the service's {code, message} pairs, or "Done" with the
// registered power of attorney.
class RegistrationResult {
 public:
  // The errors of the reply, in order.
  explicit RegistrationResult(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyRegisterResult& message);
  explicit RegistrationResult(std::pair<std::string, std::string> error);
  explicit RegistrationResult(std::shared_ptr<PowerOfAttorney> powerOfAttorney);

  std::string status;
  std::shared_ptr<PowerOfAttorney> powerOfAttorney;
  std::vector<std::pair<std::string, std::string>> errors;
};

}  // namespace core::zendra::power_of_attorney

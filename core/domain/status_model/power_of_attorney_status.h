#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto {
class RoamingSendingStatus;
}
namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyValidationStatus;
}

namespace core::zendra::status_model {

// The two status records of a power of attorney share one shape. Values are
// kept as they came, without any range check.
struct StatusRecord {
  std::int32_t Severity = 0;  // 0 Unknown .. 4 Error
  std::string Text;
  std::int32_t Id = 0;
  std::vector<std::pair<std::string, std::string>> Errors;  // code, text
};

// The result of validating a power of attorney.
class PowerOfAttorneyStatus : public StatusRecord {
 public:
  explicit PowerOfAttorneyStatus(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyValidationStatus& status);
};

// The state of sending a power of attorney through roaming.
class RoamingStatus : public StatusRecord {
 public:
  explicit RoamingStatus(const Zendra::Api::Proto::RoamingSendingStatus& status);
};

}  // namespace core::zendra::status_model

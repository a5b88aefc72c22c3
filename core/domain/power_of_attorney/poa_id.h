#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyFullId;
}

namespace core::zendra::power_of_attorney {

// One power of attorney: its registration number and its issuer's INN.
class POAId {
 public:
  POAId(std::string registrationNumber, std::string issuerInn);
  explicit POAId(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyFullId& proto);

  friend bool operator==(const POAId& a, const POAId& b) {
    return a.registrationNumber == b.registrationNumber && a.issuerInn == b.issuerInn;
  }

  std::string registrationNumber;
  std::string issuerInn;
};

}  // namespace core::zendra::power_of_attorney

// FNV-1a over the registration number followed by the issuer INN.
template <>
struct std::hash<core::zendra::power_of_attorney::POAId> {
  std::size_t operator()(const core::zendra::power_of_attorney::POAId& id) const;
};

#pragma once

// A power of attorney registered for an employee of a box, with its default
// flag and the prevalidation that starts in the background when the record
// is made.

#include <future>
#include <memory>

namespace Zendra::Api::Proto::Employees::PowersOfAttorney {
class EmployeePowerOfAttorney;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::user {
class User;
}

namespace core::zendra::power_of_attorney {

class PowerOfAttorney;
class Prevalidation;

class EmployeePowerOfAttorney {
 public:
  // The power of attorney is the one the process-wide cache holds for its id,
  // else one made from the message (the cache does not get it). The
  // prevalidation for `user` starts at once on the thread pool and keeps
  // copies of the context, the user and the id, so it finishes even when
  // the record goes first.
  EmployeePowerOfAttorney(const Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorney& message,
                          std::shared_ptr<api::BoxContext> context, std::shared_ptr<user::User> user);

  bool IsDefault() const { return isDefault; }
  const std::shared_ptr<PowerOfAttorney>& GetPowerOfAttorney() const { return powerOfAttorney; }
  // Waits for the prevalidation; an empty pointer when none was due (another
  // user, or a session without a certificate). Its failure is thrown on
  // every call.
  std::shared_ptr<Prevalidation> GetPrevalidation() const { return prevalidation.get(); }

 private:
  bool isDefault;
  std::shared_ptr<PowerOfAttorney> powerOfAttorney;
  std::shared_future<std::shared_ptr<Prevalidation>> prevalidation;
};

}  // namespace core::zendra::power_of_attorney

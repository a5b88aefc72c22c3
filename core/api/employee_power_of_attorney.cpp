/*
 * Builds an employee's power-of-attorney record from the service message. It reuses the cached
 * power of attorney when there is one, and starts its prevalidation at once.
 */
#include "core/api/employee_power_of_attorney.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"

namespace core::zendra::power_of_attorney {

EmployeePowerOfAttorney::EmployeePowerOfAttorney(
    const Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorney& message,
    std::shared_ptr<api::BoxContext> context, std::shared_ptr<user::User> user)
    : isDefault(message.isdefault()) {
  POAId id(message.powerofattorney().fullid());
  powerOfAttorney = context->GetCachedPowerOfAttorney(id);
  // A power of attorney made here is not added to the cache.
  if (!powerOfAttorney) powerOfAttorney = std::make_shared<PowerOfAttorney>(message.powerofattorney());
  // share() makes the future a shared_future, so the const getter can call get() repeatedly. The
  // context and the id are moved only after their last use above.
  prevalidation = api::BoxOperations(std::move(context)).PrevalidatePowerOfAttorneyAsync(std::move(user), std::move(id)).share();
}

}  // namespace core::zendra::power_of_attorney

/*
 * Turns the service's replies about a power of attorney into plain results. A prevalidation keeps
 * the validation status when there is one. A registration result is either "Error" with code and
 * text pairs, or "Done" with the registered power of attorney.
 */
#include "core/domain/power_of_attorney/registration_result.h"

#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::power_of_attorney {

Prevalidation::Prevalidation(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult& message) {
  if (message.has_validationstatus()) {
    status = std::make_shared<status_model::PowerOfAttorneyStatus>(message.validationstatus());
  }
}

RegistrationResult::RegistrationResult(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyRegisterResult& message)
    : status("Error") {
  errors.reserve(message.errors_size());
  for (const auto& error : message.errors()) errors.emplace_back(error.code(), error.text());
}

RegistrationResult::RegistrationResult(std::pair<std::string, std::string> error) : status("Error") {
  errors.push_back(std::move(error));
}

// Only this constructor sets powerOfAttorney; the error constructors leave it null.
RegistrationResult::RegistrationResult(std::shared_ptr<PowerOfAttorney> powerOfAttorney)
    : status("Done"), powerOfAttorney(std::move(powerOfAttorney)) {}

}  // namespace core::zendra::power_of_attorney

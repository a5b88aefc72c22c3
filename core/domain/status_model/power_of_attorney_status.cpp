/*
 * Copies a validation status or a roaming sending status into the shared StatusRecord fields, each
 * constructor reading its own message's field names.
 */
#include "core/domain/status_model/power_of_attorney_status.h"

#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::status_model {

PowerOfAttorneyStatus::PowerOfAttorneyStatus(
    const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyValidationStatus& status) {
  Severity = status.severity();
  Text = status.statustext();
  // The status code goes into Id, in the same place as the roaming status's id.
  Id = status.statuscode();
  Errors.reserve(status.errors_size());
  // Errors keep the order of the message, as code and text pairs.
  for (const auto& error : status.errors()) Errors.emplace_back(error.code(), error.text());
}

RoamingStatus::RoamingStatus(const Zendra::Api::Proto::RoamingSendingStatus& status) {
  Severity = status.severity();
  Text = status.text();
  Id = status.id();
  Errors.reserve(status.errors_size());
  for (const auto& error : status.errors()) Errors.emplace_back(error.code(), error.text());
}

}  // namespace core::zendra::status_model

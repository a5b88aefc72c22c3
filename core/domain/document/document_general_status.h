/*
 * Holds a document's docflow status as four shared status parts, of which the constructor sets
 * only the primary one; the other three stay empty until a caller assigns the public fields
 * directly.
 */
#pragma once

#include <memory>

#include "core/domain/status_model/docflow_status_model.h"
#include "core/domain/status_model/power_of_attorney_status.h"

namespace core::zendra::document {

// A document's docflow status: "PrimaryStatus" (always present),
// "SecondaryStatus", "PowerOfAttorneyStatus" and "RoamingSendingStatus"
// (each empty when the service sent none).
class DocumentGeneralStatus {
 public:
  // The pointer is stored as passed, without a check for empty.
  explicit DocumentGeneralStatus(std::shared_ptr<status_model::DocflowStatusModel> primary)
      : PrimaryStatus(std::move(primary)) {}

  // The getters return references to the public fields, so a reference taken earlier shows any
  // later assignment to that field.
  const std::shared_ptr<status_model::DocflowStatusModel>& GetPrimaryStatus() const { return PrimaryStatus; }
  const std::shared_ptr<status_model::DocflowStatusModel>& GetSecondaryStatus() const { return SecondaryStatus; }
  const std::shared_ptr<status_model::PowerOfAttorneyStatus>& GetPowerOfAttorneyStatus() const {
    return PowerOfAttorneyStatus;
  }
  const std::shared_ptr<status_model::RoamingStatus>& GetRoamingSendingStatus() const { return RoamingSendingStatus; }

  std::shared_ptr<status_model::DocflowStatusModel> PrimaryStatus;
  std::shared_ptr<status_model::DocflowStatusModel> SecondaryStatus;
  std::shared_ptr<status_model::PowerOfAttorneyStatus> PowerOfAttorneyStatus;
  std::shared_ptr<status_model::RoamingStatus> RoamingSendingStatus;
};

}  // namespace core::zendra::document

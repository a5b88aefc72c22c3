/*
 * Builds the signer block of reply generation requests from the session's certificate, the
 * employee's position and an optional power of attorney. The constructor reads the certificate and
 * position once. SetPowerOfAttorney may replace the pointer at any time, and ToXml reads all three
 * on every call, so each rendering uses the latest pointer.
 */
#include "core/posting/technological_signer.h"

#include <optional>
#include <utility>

#include "core/api/box_context.h"
#include "core/content/representation/reply_signer.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/user/employee.h"
#include "core/posting/power_of_attorney_to_attach.h"

namespace core::zendra::content::representation {

TechnologicalSigner::TechnologicalSigner(api::BoxContext& context) : certificate(context.GetCertificate()) {
  // Without an employee record the position stays an empty string.
  if (const auto employee = context.GetMyEmployee()) position = employee->position;
}

void TechnologicalSigner::SetPowerOfAttorney(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach) {
  powerOfAttorney = std::move(powerOfAttorneyToAttach);
}

std::vector<std::byte> TechnologicalSigner::ToXml() const {
  ReplySigner signer{certificate, position, std::nullopt};
  if (powerOfAttorney && !powerOfAttorney->IsEmpty() &&
      powerOfAttorney->GetSendingType() != power_of_attorney::PowerOfAttorneyToAttach::kFile) {
    // useDefault is always copied when a power of attorney is written; only the id fields depend
    // on a set one below.
    ReplySigner::PowerOfAttorney named;
    named.useDefault = powerOfAttorney->GetUseDefault();
    // Only a power of attorney that is set has a full id; the default one
    // has none.
    if (const auto set = powerOfAttorney->GetPowerOfAttorney()) {
      named.registrationNumber = set->GetId().registrationNumber;
      named.issuerInn = set->GetId().issuerInn;
    }
    signer.powerOfAttorney = std::move(named);
  }
  return signer.ToXml();
}

}  // namespace core::zendra::content::representation

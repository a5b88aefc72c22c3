/*
 * Builds a power of attorney id from plain strings or from the service's full id message, and
 * hashes it so the id can key unordered containers.
 */
#include "core/domain/power_of_attorney/poa_id.h"

#include <utility>

#include "core/domain/id/fnv1a.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::power_of_attorney {

POAId::POAId(std::string registrationNumber, std::string issuerInn)
    : registrationNumber(std::move(registrationNumber)), issuerInn(std::move(issuerInn)) {}

POAId::POAId(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyFullId& proto)
    : registrationNumber(proto.registrationnumber()), issuerInn(proto.issuerinn()) {}

}  // namespace core::zendra::power_of_attorney

std::size_t std::hash<core::zendra::power_of_attorney::POAId>::operator()(
    const core::zendra::power_of_attorney::POAId& id) const {
  // The two parts are joined with no separator, so "12" with "3" and "1" with "23" hash alike;
  // equality still tells them apart.
  return core::zendra::id::Fnv1a(id.registrationNumber + id.issuerInn);
}

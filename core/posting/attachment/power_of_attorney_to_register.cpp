/*
 * Writes a power of attorney to register into its proto message, picking the FullId or the
 * SignedContent branch by which alternative the variant holds.
 */
#include "core/posting/attachment/power_of_attorney_to_register.h"

#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::posting::attachment {

void PowerOfAttorneyToRegister::ToProto(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister& out) const {
  if (const auto* id = std::get_if<power_of_attorney::POAId>(&value)) {
    auto* fullId = out.mutable_fullid();
    fullId->set_registrationnumber(id->registrationNumber);
    fullId->set_issuerinn(id->issuerInn);
  } else {
    // Any value that is not an id is the attachment, whose own ToProto fills SignedContent.
    std::get<PowerOfAttorneyAttachment>(value).ToProto(*out.mutable_signedcontent());
  }
}

}  // namespace core::zendra::posting::attachment

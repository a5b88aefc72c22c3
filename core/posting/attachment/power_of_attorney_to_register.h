#pragma once

// What a box registers with the service: a power of attorney the service
// already knows, by its id, or a signed one, by its content.

#include <utility>
#include <variant>

#include "core/domain/power_of_attorney/poa_id.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyToRegister;
}

namespace core::zendra::posting::attachment {

class PowerOfAttorneyToRegister {
 public:
  explicit PowerOfAttorneyToRegister(power_of_attorney::POAId id) : value(std::move(id)) {}
  explicit PowerOfAttorneyToRegister(const PowerOfAttorneyAttachment& attachment) : value(attachment) {}

  // FullId (1) for an id, both of its texts always written; SignedContent (2)
  // for an attachment, a large content uploaded to the shelf here. Never
  // both.
  void ToProto(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister& out) const;

 private:
  std::variant<power_of_attorney::POAId, PowerOfAttorneyAttachment> value;
};

}  // namespace core::zendra::posting::attachment

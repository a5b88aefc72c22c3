#include "core/posting/attachment/signable_attachment.h"

#include <utility>

#include "core/posting/power_of_attorney_to_attach.h"

namespace core::zendra::posting::attachment {

SignableAttachment::SignableAttachment(std::shared_ptr<api::BoxContext> context, bool isTest,
                                       std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney)
    : BinaryAttachment(std::move(context)), isTest(isTest), powerOfAttorneyToAttach(std::move(powerOfAttorney)) {}

SignableAttachment::SignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                       bool isTest,
                                       std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney)
    : BinaryAttachment(std::move(context), std::move(content)),
      isTest(isTest),
      powerOfAttorneyToAttach(std::move(powerOfAttorney)) {}

SignableAttachment::~SignableAttachment() = default;

void SignableAttachment::SetPowerOfAttorneyToAttach(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  if (powerOfAttorney) powerOfAttorneyToAttach = std::move(powerOfAttorney);
}

}  // namespace core::zendra::posting::attachment

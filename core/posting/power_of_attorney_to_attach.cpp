#include "core/posting/power_of_attorney_to_attach.h"

#include <utility>

#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "zendra/api/proto/events/power_of_attorney_to_post.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::power_of_attorney {

using posting::attachment::PowerOfAttorneyAttachment;

bool PowerOfAttorneyToAttach::IsEmpty() const {
  if (SendingType == kNotUse) return true;
  const bool* useDefault = std::get_if<bool>(&Target);
  return useDefault && !*useDefault;
}

bool PowerOfAttorneyToAttach::GetUseDefault() const {
  const bool* useDefault = std::get_if<bool>(&Target);
  return useDefault && *useDefault;
}

void PowerOfAttorneyToAttach::SetUseDefault(bool value) {
  Target = value;
  if (!value)
    SendingType = kNotUse;
  else if (SendingType == kNotUse)
    SendingType = kMeta;
}

std::shared_ptr<PowerOfAttorney> PowerOfAttorneyToAttach::GetPowerOfAttorney() const {
  const auto* held = std::get_if<std::shared_ptr<PowerOfAttorney>>(&Target);
  return held ? *held : nullptr;
}

void PowerOfAttorneyToAttach::SetPowerOfAttorney(std::shared_ptr<PowerOfAttorney> powerOfAttorney) {
  if (!powerOfAttorney) return Clear();
  Target = std::move(powerOfAttorney);
  if (SendingType == kNotUse) SendingType = kMeta;
}

std::shared_ptr<PowerOfAttorneyAttachment> PowerOfAttorneyToAttach::GetSignedContent() const {
  const auto* held = std::get_if<std::shared_ptr<PowerOfAttorneyAttachment>>(&Target);
  return held ? *held : nullptr;
}

void PowerOfAttorneyToAttach::SetSignedContent(std::shared_ptr<PowerOfAttorneyAttachment> content) {
  if (!content) return Clear();
  Target = std::move(content);
  SendingType = kFile;
}

void PowerOfAttorneyToAttach::SetSendingType(std::int32_t value) {
  if (value == kMeta && std::holds_alternative<std::shared_ptr<PowerOfAttorneyAttachment>>(Target)) return;
  SendingType = value;
  if (value == kNotUse)
    Target = false;
  else if (std::holds_alternative<bool>(Target))
    Target = true;
}

void PowerOfAttorneyToAttach::ToProto(Zendra::Api::Proto::Events::PowerOfAttorneyToPost* message) const {
  message->set_sendingtypefile(SendingType == kFile);
  if (const bool* useDefault = std::get_if<bool>(&Target)) {
    message->set_usedefault(*useDefault);
    return;
  }
  message->set_usedefault(false);
  if (const auto powerOfAttorney = GetPowerOfAttorney()) {
    auto* fullId = message->mutable_fullid();
    fullId->set_registrationnumber(powerOfAttorney->GetId().registrationNumber);
    fullId->set_issuerinn(powerOfAttorney->GetId().issuerInn);
  } else if (const auto content = GetSignedContent()) {
    content->ToProto(*message->mutable_signedcontent());
  }
}

void PowerOfAttorneyToAttach::Clear() {
  Target = false;
  SendingType = kNotUse;
}

}  // namespace core::zendra::power_of_attorney

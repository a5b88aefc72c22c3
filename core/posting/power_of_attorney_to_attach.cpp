/*
 * Holds which power of attorney goes with a posted signature as a variant Target beside a
 * SendingType, both guarded by one mutex. Each setter changes both together: use-default false
 * goes with kNotUse, a power of attorney set while kNotUse moves to kMeta, and signed content
 * always takes kFile. ToProto works on a Snapshot taken under the lock, then writes the
 * use-default flag, the id or the signed content into the message.
 */
#include "core/posting/power_of_attorney_to_attach.h"

#include <utility>

#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "zendra/api/proto/events/power_of_attorney_to_post.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace core::zendra::power_of_attorney {

using posting::attachment::PowerOfAttorneyAttachment;

bool PowerOfAttorneyToAttach::IsEmpty() const {
  std::lock_guard guard(lock);
  // kNotUse is empty whatever the target; otherwise only a use-default false target is empty, so a
  // held power of attorney or content never is.
  if (SendingType == kNotUse) return true;
  const bool* useDefault = std::get_if<bool>(&Target);
  return useDefault && !*useDefault;
}

bool PowerOfAttorneyToAttach::GetUseDefault() const {
  std::lock_guard guard(lock);
  const bool* useDefault = std::get_if<bool>(&Target);
  return useDefault && *useDefault;
}

void PowerOfAttorneyToAttach::SetUseDefault(bool value) {
  std::lock_guard guard(lock);
  // Drops any held power of attorney or content. False also switches sending off; true turns
  // kNotUse into kMeta and keeps kMeta or kFile.
  Target = value;
  if (!value)
    SendingType = kNotUse;
  else if (SendingType == kNotUse)
    SendingType = kMeta;
}

std::shared_ptr<PowerOfAttorney> PowerOfAttorneyToAttach::GetPowerOfAttorney() const {
  std::lock_guard guard(lock);
  const auto* held = std::get_if<std::shared_ptr<PowerOfAttorney>>(&Target);
  return held ? *held : nullptr;
}

void PowerOfAttorneyToAttach::SetPowerOfAttorney(std::shared_ptr<PowerOfAttorney> powerOfAttorney) {
  std::lock_guard guard(lock);
  // A null pointer resets to the empty state. Clear runs under the lock already held, as
  // std::mutex cannot be taken twice by one thread.
  if (!powerOfAttorney) return Clear();
  Target = std::move(powerOfAttorney);
  // A kFile choice made earlier stays as it was.
  if (SendingType == kNotUse) SendingType = kMeta;
}

std::shared_ptr<PowerOfAttorneyAttachment> PowerOfAttorneyToAttach::GetSignedContent() const {
  std::lock_guard guard(lock);
  const auto* held = std::get_if<std::shared_ptr<PowerOfAttorneyAttachment>>(&Target);
  return held ? *held : nullptr;
}

void PowerOfAttorneyToAttach::SetSignedContent(std::shared_ptr<PowerOfAttorneyAttachment> content) {
  std::lock_guard guard(lock);
  if (!content) return Clear();
  Target = std::move(content);
  SendingType = kFile;
}

std::int32_t PowerOfAttorneyToAttach::GetSendingType() const {
  std::lock_guard guard(lock);
  return SendingType;
}

void PowerOfAttorneyToAttach::SetSendingType(std::int32_t value) {
  std::lock_guard guard(lock);
  // kMeta is ignored while signed content is held, so the content keeps kFile. Example: with
  // content held, SetSendingType(1) changes nothing, but SetSendingType(0) drops the content.
  if (value == kMeta && std::holds_alternative<std::shared_ptr<PowerOfAttorneyAttachment>>(Target)) return;
  SendingType = value;
  // Any type but kNotUse turns a bool target into use-default true and leaves a held object alone.
  if (value == kNotUse)
    Target = false;
  else if (std::holds_alternative<bool>(Target))
    Target = true;
}

void PowerOfAttorneyToAttach::ToProto(Zendra::Api::Proto::Events::PowerOfAttorneyToPost* message) const {
  // The upload of signed content happens outside the lock.
  const auto current = Snapshot();
  message->set_sendingtypefile(current->SendingType == kFile);
  // A bool target writes only the flag, with no id or content.
  if (const bool* useDefault = std::get_if<bool>(&current->Target)) {
    message->set_usedefault(*useDefault);
    return;
  }
  message->set_usedefault(false);
  if (const auto* powerOfAttorney = std::get_if<std::shared_ptr<PowerOfAttorney>>(&current->Target)) {
    auto* fullId = message->mutable_fullid();
    fullId->set_registrationnumber((*powerOfAttorney)->GetId().registrationNumber);
    fullId->set_issuerinn((*powerOfAttorney)->GetId().issuerInn);
  } else if (const auto* content = std::get_if<std::shared_ptr<PowerOfAttorneyAttachment>>(&current->Target)) {
    (*content)->ToProto(*message->mutable_signedcontent());
  }
}

std::shared_ptr<PowerOfAttorneyToAttach> PowerOfAttorneyToAttach::Snapshot() const {
  // The copy is made before the lock is taken; only Target and SendingType are copied, never the
  // mutex.
  auto copy = std::make_shared<PowerOfAttorneyToAttach>();
  std::lock_guard guard(lock);
  copy->Target = Target;
  copy->SendingType = SendingType;
  return copy;
}

void PowerOfAttorneyToAttach::Clear() {
  Target = false;
  SendingType = kNotUse;
}

}  // namespace core::zendra::power_of_attorney

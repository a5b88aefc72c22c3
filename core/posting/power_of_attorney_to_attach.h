#pragma once

// Which power of attorney goes with a signature the system posts: none, the
// signer's default one, one known by its id, or signed content the host
// supplies. Shared, never copied, between the host object and the
// attachments and patches that received it, so a later edit reaches them all.

#include <cstdint>
#include <memory>
#include <variant>

namespace Zendra::Api::Proto::Events {
class PowerOfAttorneyToPost;
}
namespace core::zendra::posting::attachment {
class PowerOfAttorneyAttachment;
}

namespace core::zendra::power_of_attorney {

class PowerOfAttorney;

class PowerOfAttorneyToAttach {
 public:
  // Sending types (names "NotUse", "Meta", "File" of the shared table).
  static constexpr std::int32_t kNotUse = 0;
  static constexpr std::int32_t kMeta = 1;
  static constexpr std::int32_t kFile = 2;

  // True when the sending type is NotUse or the target is use-default false.
  bool IsEmpty() const;

  bool GetUseDefault() const;
  void SetUseDefault(bool value);
  std::shared_ptr<PowerOfAttorney> GetPowerOfAttorney() const;
  void SetPowerOfAttorney(std::shared_ptr<PowerOfAttorney> powerOfAttorney);
  std::shared_ptr<posting::attachment::PowerOfAttorneyAttachment> GetSignedContent() const;
  void SetSignedContent(std::shared_ptr<posting::attachment::PowerOfAttorneyAttachment> content);
  std::int32_t GetSendingType() const { return SendingType; }
  void SetSendingType(std::int32_t value);

  // Callers write the message only when IsEmpty is false. Signed content on
  // the shelf is uploaded here.
  void ToProto(Zendra::Api::Proto::Events::PowerOfAttorneyToPost* message) const;

 private:
  void Clear();

  std::variant<bool, std::shared_ptr<PowerOfAttorney>, std::shared_ptr<posting::attachment::PowerOfAttorneyAttachment>>
      Target{false};
  std::int32_t SendingType = kNotUse;
};

}  // namespace core::zendra::power_of_attorney

#pragma once

// Which power of attorney goes with a signature the system posts: none, the
// signer's default one, one known by its id, or signed content the host
// supplies. Shared, never copied, between the host object and the
// attachments and patches that received it, so a later edit reaches them all.
// Its members are safe to call from several threads: the receipt process
// reads it on its workers while the host may edit it.

#include <cstdint>
#include <memory>
#include <mutex>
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
  PowerOfAttorneyToAttach() = default;
  PowerOfAttorneyToAttach(const PowerOfAttorneyToAttach&) = delete;
  PowerOfAttorneyToAttach& operator=(const PowerOfAttorneyToAttach&) = delete;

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
  std::int32_t GetSendingType() const;
  void SetSendingType(std::int32_t value);

  // Callers write the message only when IsEmpty is false. Signed content on
  // the shelf is uploaded here.
  void ToProto(Zendra::Api::Proto::Events::PowerOfAttorneyToPost* message) const;

  // A new object with the same choice, taken in one step, so that a reader
  // never sees half of an edit made meanwhile.
  std::shared_ptr<PowerOfAttorneyToAttach> Snapshot() const;

 private:
  void Clear();  // the lock held

  std::variant<bool, std::shared_ptr<PowerOfAttorney>, std::shared_ptr<posting::attachment::PowerOfAttorneyAttachment>>
      Target{false};
  std::int32_t SendingType = kNotUse;
  mutable std::mutex lock;
};

}  // namespace core::zendra::power_of_attorney

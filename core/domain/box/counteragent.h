#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto {
class Counteragent;
class OrganizationWithCounteragentStatus;
}  // namespace Zendra::Api::Proto

namespace core::zendra::box {

class Box;

// The relation between the user's organization and another one, as seen from
// the user's side. The names the host sees are in core/names.
enum class CounteragentStatus : std::int32_t {
  UnknownCounteragentStatus = 0,
  IsMyCounteragent = 1,
  InvitesMe = 2,
  IsInvitedByMe = 3,
  // 4 is not used.
  RejectsMe = 5,
  IsRejectedByMe = 6,
  NotInCounteragentList = 7,
};

// Another organization and the state of the user's relation with it. Always
// held by std::shared_ptr and shared between the core and the host's views;
// never changed once made.
class Counteragent {
 public:
  // The organization's first box (its default box when it lists none); the
  // last event time is UTC when the message carries it, else the empty date.
  explicit Counteragent(const Zendra::Api::Proto::Counteragent& message);
  // The same, without the two invitation texts.
  explicit Counteragent(const Zendra::Api::Proto::OrganizationWithCounteragentStatus& message);
  // A box with which no relation exists: NotInCounteragentList.
  explicit Counteragent(std::shared_ptr<Box> box);

  const std::shared_ptr<Box>& GetBox() const { return box; }
  std::int32_t GetStatus() const { return status; }
  // In local time; the empty date stays empty.
  core::utils::DateTime GetLastEventTime() const { return lastEventTime.ToLocalTime(); }
  const std::string& GetMessageFromCounteragent() const { return messageFromCounteragent; }
  const std::string& GetMessageToCounteragent() const { return messageToCounteragent; }

 private:
  std::shared_ptr<Box> box;
  std::int32_t status;
  core::utils::DateTime lastEventTime;
  std::string messageFromCounteragent;
  std::string messageToCounteragent;
};

}  // namespace core::zendra::box

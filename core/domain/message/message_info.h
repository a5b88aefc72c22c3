#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Events {
class Message;
class Template;
}  // namespace Zendra::Api::Proto::Events

namespace core::zendra::box {
class Box;
}

namespace core::zendra::message {

// The header of one message or template, shared by the message, its trees
// and its entities. The protobuf it was read from is kept alive as `source`.
struct MessageInfo {
  // A letter or draft read in `box` (which may be empty). Box ids that are not
  // GUIDs raise E_INVALID_GUID.
  MessageInfo(std::shared_ptr<const Zendra::Api::Proto::Events::Message> message, std::shared_ptr<box::Box> box);
  // A template read in `box`: message type 3.
  MessageInfo(std::shared_ptr<const Zendra::Api::Proto::Events::Template> templ, std::shared_ptr<box::Box> box);

  // The protobuf this header was read from (a Message or a Template).
  std::shared_ptr<const void> source;
  std::string messageId;
  id::BoxId fromBoxId;
  id::BoxId toBoxId;
  bool isDeleted = false;
  std::int32_t lockMode = 1;
  // 0 Unknown, 1 Letter, 2 Draft, 3 Template.
  std::int32_t messageType = 0;
  core::utils::DateTime timestamp;
  id::BoxId messageFromBoxId;
  id::BoxId messageToBoxId;
  std::string messageFromDepartmentId;
  std::string messageToDepartmentId;
  bool isReusable = false;
  // For a draft that was sent on: the id of the first message it became.
  std::string firstTransformedToMessageId;
  // The box the message was read in.
  std::shared_ptr<box::Box> box;
};

}  // namespace core::zendra::message

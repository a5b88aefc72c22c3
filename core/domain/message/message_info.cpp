/*
 * Fills a MessageInfo from a message protobuf or a template protobuf by copying its header fields,
 * then keeps the protobuf alive through source.
 */
#include "core/domain/message/message_info.h"

#include <utility>

#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::message {

namespace {

id::BoxId MakeBoxId(const std::string& text) { return id::BoxId(text.data(), text.size()); }

// It is built once and copied into a letter's message-level box ids, which are replaced only when
// transformation info is present.
const id::BoxId& EmptyBoxId() {
  static const id::BoxId empty("", 0);
  return empty;
}

}  // namespace

MessageInfo::MessageInfo(std::shared_ptr<const Zendra::Api::Proto::Events::Message> message,
                         std::shared_ptr<box::Box> box)
    : messageId(message->messageid()),
      fromBoxId(MakeBoxId(message->fromboxid())),
      toBoxId(MakeBoxId(message->toboxid())),
      isDeleted(message->isdeleted()),
      lockMode(message->has_lockmode() ? message->lockmode() : 1),
      messageType(message->messagetype()),
      timestamp(static_cast<std::int64_t>(message->timestampticks()), core::utils::DateTime::kUtc),
      messageFromBoxId(EmptyBoxId()),
      messageToBoxId(EmptyBoxId()),
      isReusable(message->isreusable()),
      box(std::move(box)) {
  // Without this block, the message-level box ids stay empty and both department ids stay empty
  // strings.
  if (message->has_templatetolettertransformationinfo()) {
    const auto& info = message->templatetolettertransformationinfo();
    messageFromBoxId = MakeBoxId(info.messagefromboxid());
    messageToBoxId = MakeBoxId(info.messagetoboxid());
    messageFromDepartmentId = info.extratext3();
    messageToDepartmentId = info.messagetodepartmentid();
  }
  // Only the list's first entry is kept, and an empty list leaves the id empty.
  if (message->extratextlist13_size() > 0) firstTransformedToMessageId = message->extratextlist13(0);
  // The move comes last because the initializers and the block above all read through `message`,
  // which is empty after the move.
  source = std::move(message);
}

// Template fields sit at the top level, so no transformation block is needed here.
// messageFromDepartmentId stays empty and the type is fixed at 3.
MessageInfo::MessageInfo(std::shared_ptr<const Zendra::Api::Proto::Events::Template> templ,
                         std::shared_ptr<box::Box> box)
    : messageId(templ->templateid()),
      fromBoxId(MakeBoxId(templ->fromboxid())),
      toBoxId(MakeBoxId(templ->toboxid())),
      isDeleted(templ->isdeleted()),
      lockMode(templ->has_lockmode() ? templ->lockmode() : 1),
      messageType(3),
      timestamp(static_cast<std::int64_t>(templ->timestampticks()), core::utils::DateTime::kUtc),
      messageFromBoxId(MakeBoxId(templ->messagefromboxid())),
      messageToBoxId(MakeBoxId(templ->messagetoboxid())),
      messageToDepartmentId(templ->messagetodepartmentid()),
      isReusable(templ->isreusable()),
      box(std::move(box)) {
  source = std::move(templ);
}

}  // namespace core::zendra::message

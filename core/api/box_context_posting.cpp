// Posting messages, templates, drafts and patches that the posting code has
// built, and the parts of shelf uploads. One request and one reply each, on
// the caller's thread.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/message/message.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::api {

namespace events = Zendra::Api::Proto::Events;

// Posts the caller-built message under operationId and wraps the returned message with this box.
// No box id is set here, unlike in SendDraft and PostMessagePatch, so the message is sent exactly
// as built.
std::shared_ptr<message::Message> BoxContext::PostMessage(events::MessageToPost message, std::string operationId) {
  auto reply = std::make_shared<const events::Message>(
      ParseReply<events::Message>(api->PostMessage(std::move(message), std::move(operationId))));
  return std::make_shared<message::Message>(GetBox(), std::move(reply));
}

// Works like PostMessage, but the reply is parsed as a Template and the wrapper is built from
// that.
std::shared_ptr<message::Message> BoxContext::PostTemplate(events::TemplateToPost templ, std::string operationId) {
  auto reply = std::make_shared<const events::Template>(
      ParseReply<events::Template>(api->PostTemplate(std::move(templ), std::move(operationId))));
  return std::make_shared<message::Message>(GetBox(), std::move(reply));
}

std::shared_ptr<message::Message> BoxContext::SendDraft(events::DraftToSend draft, std::string operationId) {
  // This box's id replaces any box id the caller put in the draft.
  draft.set_boxid(GetBox()->GetBoxId().Text());
  auto reply = std::make_shared<const events::Message>(
      ParseReply<events::Message>(api->SendDraft(std::move(draft), std::move(operationId))));
  return std::make_shared<message::Message>(GetBox(), std::move(reply));
}

message::Message BoxContext::TransformTemplateToMessage(events::TemplateTransformationToPost transformation) {
  auto reply = std::make_shared<const events::Message>(
      ParseReply<events::Message>(api->TransformTemplateToMessage(std::move(transformation), std::string())));
  return message::Message(GetBox(), std::move(reply));
}

void BoxContext::PostMessagePatch(events::MessagePatchToPost patch, std::string operationId) {
  // As in SendDraft, this box's id replaces any box id in the patch.
  patch.set_boxid(GetBox()->GetBoxId().Text());
  CheckReply(api->PostMessagePatch(std::move(patch), std::move(operationId)));
}

events::PrepareDocumentsToSignResponse BoxContext::PrepareDocumentsToSign(
    events::PrepareDocumentsToSignRequest request) {
  // The request goes out without this box's id, and the response comes back parsed but unchanged.
  return ParseReply<events::PrepareDocumentsToSignResponse>(api->PrepareDocumentsToSign(std::move(request)));
}

// Sends one part of an upload to the shelf. The caller supplies the part's index and whether it is
// the last one, and CheckReply is the only check.
void BoxContext::ShelfUpload(std::vector<std::byte> part, std::string nameOnShelf, unsigned partIndex,
                             bool isLastPart) {
  CheckReply(api->ShelfUpload(std::move(part), std::move(nameOnShelf), partIndex, isLastPart));
}

}  // namespace core::zendra::api

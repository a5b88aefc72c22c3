#include "core/posting/message_patch_to_post.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/libsystem/guid.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

Zendra::Api::Proto::Events::MessagePatchToPost MessagePatchToPost::ToProto() const {
  Zendra::Api::Proto::Events::MessagePatchToPost message;
  message.set_messageid(MessageId);
  if (powerOfAttorneyToAttach && !powerOfAttorneyToAttach->IsEmpty()) {
    for (const auto& item : Attachments) {
      auto* signable = dynamic_cast<attachment::SignableAttachment*>(item.get());
      if (!signable) continue;
      const auto& own = signable->GetPowerOfAttorneyToAttach();
      if (!own || own->IsEmpty()) signable->SetPowerOfAttorneyToAttach(powerOfAttorneyToAttach);
    }
  }
  for (const auto& item : Attachments) item->ToProto(&message);
  return message;
}

std::shared_ptr<attachment::ResolutionAttachment> MessagePatchToPost::AddAttachment(
    const document::DocumentId& documentId, int resolutionType, const std::string& comment) {
  auto resolution = std::make_shared<attachment::ResolutionAttachment>(documentId, resolutionType, comment);
  Attachments.push_back(resolution);
  return resolution;
}

std::shared_ptr<attachment::SignatureVerificationAttachment> MessagePatchToPost::AddSignatureVerification(
    const document::DocumentId& documentId, bool isValid) {
  auto verification = std::make_shared<attachment::SignatureVerificationAttachment>(documentId, isValid, "");
  Attachments.push_back(verification);
  return verification;
}

bool PostMessagePatch(const std::shared_ptr<api::BoxContext>& context,
                      const std::shared_ptr<MessagePatchToPost>& patch) {
  if (patch->IsEmpty()) return true;
  std::string operationId = libsystem::Guid::generate().to_string();
  context->PostMessagePatch(patch->ToProto(), std::move(operationId));
  return true;
}

void PostMessagePatchAsync(std::shared_ptr<api::BoxContext> context, std::shared_ptr<MessagePatchToPost> patch,
                           std::function<void(bool, std::exception_ptr)> completion) {
  utils::RunDetached<bool>(
      [context = std::move(context), patch = std::move(patch)] { return PostMessagePatch(context, patch); },
      std::move(completion), false);
}

}  // namespace core::zendra::posting

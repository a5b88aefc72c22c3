/*
 * Builds the service's patch message from a MessagePatchToPost and posts it, on the calling thread
 * or on a detached worker. ToProto first hands the patch-wide power of attorney to signable
 * attachments that lack one, then lets each attachment append its parts. PostMessagePatch
 * fingerprints that request, with signatures and shelf names cleared and the bytes of binary
 * contents added, and posts through an OperationIdKeeper. The keeper reuses the last id only for a
 * repeat of an unfinished post with the same fingerprint. The overloads without a keeper make a
 * fresh keeper per call, so each of their posts gets a new id.
 */
#include "core/posting/message_patch_to_post.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/attachment/signable_attachment.h"
#include "core/posting/operation_id_keeper.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/detached_worker.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting {

namespace {

namespace events = Zendra::Api::Proto::Events;

void LeaveOutSignature(events::SignedContent& content) {
  content.clear_signature();
  content.clear_signaturenameonshelf();
  content.clear_nameonshelf();
}

// Works on any repeated field whose elements hold a signed content; mutable_signedcontent gives an
// element that lacks one an empty one, which only affects the copy being hashed.
template <typename Elements>
void LeaveOutSignatures(Elements& elements) {
  for (auto& element : elements) LeaveOutSignature(*element.mutable_signedcontent());
}

// Every element of the patch message that carries a signed content is
// named here.
std::string Fingerprint(events::MessagePatchToPost message, const MessagePatchToPost& patch) {
  // `message` is taken by value, so these clears touch only the copy; the request that is posted
  // keeps its signatures.
  LeaveOutSignatures(*message.mutable_receipts());
  LeaveOutSignatures(*message.mutable_correctionrequests());
  LeaveOutSignatures(*message.mutable_requestedsignaturerejections6());
  LeaveOutSignatures(*message.mutable_recipienttitleattachments7());
  LeaveOutSignatures(*message.mutable_recipienttitleattachments8());
  LeaveOutSignatures(*message.mutable_revocationrequests());
  LeaveOutSignatures(*message.mutable_xmlsignaturerejections());
  LeaveOutSignatures(*message.mutable_recipienttitleattachments20());
  LeaveOutSignatures(*message.mutable_recipienttitles());
  // The signatures list holds its signature and shelf name directly rather than in a signed
  // content, so it is cleared field by field.
  for (auto& signature : *message.mutable_signatures()) {
    signature.clear_signature();
    signature.clear_signaturenameonshelf();
  }
  // The message goes in first and then each binary content, each framed by its length. Two patches
  // that differ only in where one content ends and the next begins therefore digest differently.
  PostFingerprint fingerprint;
  fingerprint.Add(message);
  for (const auto& item : patch.Attachments)
    if (const auto* binary = dynamic_cast<const attachment::BinaryAttachment*>(item.get()))
      fingerprint.Add(binary->GetContentBytes());
  return fingerprint.Finish();
}

}  // namespace

// Const, yet it changes attachments through their shared pointers: a power of attorney given here
// stays on the attachment. A second call finds it already set and gives the same result.
Zendra::Api::Proto::Events::MessagePatchToPost MessagePatchToPost::ToProto() const {
  Zendra::Api::Proto::Events::MessagePatchToPost message;
  message.set_messageid(MessageId);
  if (powerOfAttorneyToAttach && !powerOfAttorneyToAttach->IsEmpty()) {
    for (const auto& item : Attachments) {
      auto* signable = dynamic_cast<attachment::SignableAttachment*>(item.get());
      if (!signable) continue;
      const auto& own = signable->GetPowerOfAttorneyToAttach();
      // An attachment's own non-empty power of attorney wins over the patch-wide one.
      if (!own || own->IsEmpty()) signable->SetPowerOfAttorneyToAttach(powerOfAttorneyToAttach);
    }
  }
  // The list order decides the order of the parts in the request.
  for (const auto& item : Attachments) item->ToProto(&message);
  return message;
}

// The returned pointer is the one in the list, so changes the caller makes to it still reach
// ToProto.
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
                      const std::shared_ptr<MessagePatchToPost>& patch, OperationIdKeeper& operationIds) {
  // An empty patch leaves the keeper untouched, so a pending id from an earlier post survives.
  if (patch->IsEmpty()) return true;
  auto message = patch->ToProto();
  // The fingerprint argument copies `message` before Post runs the lambda that moves it. The
  // lambda captures by reference, which is sound because Post calls it before returning.
  operationIds.Post(Fingerprint(message, *patch),
                    [&](const std::string& operationId) { context->PostMessagePatch(std::move(message), operationId); });
  return true;
}

bool PostMessagePatch(const std::shared_ptr<api::BoxContext>& context,
                      const std::shared_ptr<MessagePatchToPost>& patch) {
  // The keeper dies with the call, so any id it would keep after an unknown outcome is lost.
  OperationIdKeeper once;
  return PostMessagePatch(context, patch, once);
}

void PostMessagePatchAsync(std::shared_ptr<api::BoxContext> context, std::shared_ptr<MessagePatchToPost> patch,
                           std::shared_ptr<OperationIdKeeper> operationIds,
                           std::function<void(bool, std::exception_ptr)> completion) {
  // The worker owns moved copies of all three pointers, so they outlive the caller. The keeper is
  // shared, which lets a later repeat see the id it keeps. false is the result that goes with an
  // exception.
  utils::RunDetached<bool>(
      [context = std::move(context), patch = std::move(patch), operationIds = std::move(operationIds)] {
        return PostMessagePatch(context, patch, *operationIds);
      },
      std::move(completion), false);
}

void PostMessagePatchAsync(std::shared_ptr<api::BoxContext> context, std::shared_ptr<MessagePatchToPost> patch,
                           std::function<void(bool, std::exception_ptr)> completion) {
  // A new keeper per call, so this overload never reuses an id.
  PostMessagePatchAsync(std::move(context), std::move(patch), std::make_shared<OperationIdKeeper>(),
                        std::move(completion));
}

}  // namespace core::zendra::posting

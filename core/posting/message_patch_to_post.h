#pragma once

// Entities to add to a message already in the box, collected by their
// builders, turned into the service's patch message and posted once.
//
// A task the host may send again posts through its OperationIdKeeper: the
// repeat of a post whose outcome is unknown carries that post's id, as long
// as the patch would post the same thing. What counts is the request less
// its signatures and shelf names, which are made anew at every post, plus
// the bytes of every attachment's content, which travels by name when it
// goes through the shelf.

#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Zendra::Api::Proto::Events {
class MessagePatchToPost;
}
namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}
namespace core::zendra::posting::attachment {
class PatchAttachment;
class ResolutionAttachment;
class SignatureVerificationAttachment;
}  // namespace core::zendra::posting::attachment
namespace core::zendra::document {
class DocumentId;
}

namespace core::zendra::posting {

class OperationIdKeeper;

class MessagePatchToPost {
 public:
  explicit MessagePatchToPost(std::string messageId) : MessageId(std::move(messageId)) {}

  bool IsEmpty() const { return Attachments.empty(); }
  // Replaces the patch-wide power of attorney; an empty pointer clears it.
  void SetPowerOfAttorneyToAttach(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
    powerOfAttorneyToAttach = std::move(powerOfAttorney);
  }

  // MessageId set, BoxId left for the posting. A non-empty patch-wide power
  // of attorney is first given to every signable attachment whose own is
  // empty; the attachments then append their parts in list order.
  Zendra::Api::Proto::Events::MessagePatchToPost ToProto() const;

  // Appends a resolution of the document (type 1 approve, 2 disapprove; an
  // empty comment is left off the wire) and returns it.
  std::shared_ptr<attachment::ResolutionAttachment> AddAttachment(const document::DocumentId& documentId,
                                                                  int resolutionType, const std::string& comment);

  // Appends the outcome of a local check of the signature over the entity
  // `documentId` names, with an empty text, and returns it.
  std::shared_ptr<attachment::SignatureVerificationAttachment> AddSignatureVerification(
      const document::DocumentId& documentId, bool isValid);

  std::string MessageId;
  std::list<std::shared_ptr<attachment::PatchAttachment>> Attachments;

 private:
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach;
};

// Posts the patch under the operation id `operationIds` gives and returns
// true; an empty patch sends nothing. Failures are exceptions.
bool PostMessagePatch(const std::shared_ptr<api::BoxContext>& context,
                      const std::shared_ptr<MessagePatchToPost>& patch, OperationIdKeeper& operationIds);
// A post nobody repeats: a fresh GUID per call.
bool PostMessagePatch(const std::shared_ptr<api::BoxContext>& context,
                      const std::shared_ptr<MessagePatchToPost>& patch);

// The same on a detached worker; `completion` runs exactly once on it, with
// (true, empty) or (false, the exception). Only a failure to start the
// worker is thrown here, and then `completion` never runs. The builder must
// not change the patch once it is handed over.
void PostMessagePatchAsync(std::shared_ptr<api::BoxContext> context, std::shared_ptr<MessagePatchToPost> patch,
                           std::shared_ptr<OperationIdKeeper> operationIds,
                           std::function<void(bool, std::exception_ptr)> completion);
void PostMessagePatchAsync(std::shared_ptr<api::BoxContext> context, std::shared_ptr<MessagePatchToPost> patch,
                           std::function<void(bool, std::exception_ptr)> completion);

}  // namespace core::zendra::posting

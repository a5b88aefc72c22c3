/*
 * Turns the approval entities into elements of a message patch: each ToProto appends one element
 * to the matching repeated list, sets the parent entity from the document id's entityId, and
 * copies its stored fields. No class here signs or generates content; values are fixed at
 * construction or through setters before ToProto runs.
 */
#include "core/posting/attachment/resolution_attachments.h"

#include <utility>

#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace events = Zendra::Api::Proto::Events;

ResolutionAttachment::ResolutionAttachment(document::DocumentId documentId, int resolutionType, std::string comment)
    : PatchAttachment(std::move(documentId)), resolutionType(resolutionType), comment(std::move(comment)) {}

void ResolutionAttachment::ToProto(events::MessagePatchToPost* patch) {
  auto* element = patch->add_resolutions();
  element->set_parententityid(GetDocumentId().entityId);
  // The stored int is cast straight to the proto enum, so the caller's number is what the service
  // receives.
  element->set_resolutiontype(static_cast<events::ResolutionType>(resolutionType));
  // An empty comment leaves the field unset instead of writing an empty string.
  if (!comment.empty()) element->set_comment(comment);
}

ResolutionRequestAttachment::ResolutionRequestAttachment(document::DocumentId documentId)
    : PatchAttachment(std::move(documentId)) {}

// Copies everything but the document id, so one configured request can be repeated across several
// documents.
ResolutionRequestAttachment::ResolutionRequestAttachment(document::DocumentId documentId,
                                                         const ResolutionRequestAttachment& prototype)
    : PatchAttachment(std::move(documentId)),
      requestType(prototype.requestType),
      targetType(prototype.targetType),
      targetId(prototype.targetId),
      comment(prototype.comment) {}

void ResolutionRequestAttachment::SetTargetUserId(std::string id) {
  targetId = std::move(id);
  // Both setters write the same targetId, so only one target kind is ever stored.
  targetType = kTargetUser;
}

void ResolutionRequestAttachment::SetTargetDepartmentId(std::string id) {
  targetId = std::move(id);
  targetType = kTargetDepartment;
}

void ResolutionRequestAttachment::ToProto(events::MessagePatchToPost* patch) {
  auto* element = patch->add_resolutionrequests();
  element->set_parententityid(GetDocumentId().entityId);
  // A request whose type was never set sends -1 here.
  element->set_resolutionrequesttype(static_cast<events::ResolutionRequestType>(requestType));
  // With no target setter called, targetType stays kTargetDepartment and an empty department id is
  // written.
  if (targetType == kTargetDepartment)
    element->set_targetdepartmentid(targetId);
  else
    element->set_targetuserid(targetId);
  if (!comment.empty()) element->set_comment(comment);
}

ResolutionRequestCancellationAttachment::ResolutionRequestCancellationAttachment(document::DocumentId documentId)
    : PatchAttachment(std::move(documentId)) {}

void ResolutionRequestCancellationAttachment::ToProto(events::MessagePatchToPost* patch) {
  auto* element = patch->add_resolutionrequestcancellations();
  element->set_parententityid(GetDocumentId().entityId);
  if (!comment.empty()) element->set_comment(comment);
}

// Takes the id by reference and copies it, where the sibling classes move theirs.
ResolutionRequestRejectionAttachment::ResolutionRequestRejectionAttachment(const document::DocumentId& documentId)
    : PatchAttachment(documentId) {}

void ResolutionRequestRejectionAttachment::ToProto(events::MessagePatchToPost* patch) {
  auto* element = patch->add_resolutionrequestdenials();
  element->set_parententityid(GetDocumentId().entityId);
  if (!comment.empty()) element->set_comment(comment);
}

ResolutionRequestDenialCancellationAttachment::ResolutionRequestDenialCancellationAttachment(
    document::DocumentId documentId)
    : PatchAttachment(std::move(documentId)) {}

void ResolutionRequestDenialCancellationAttachment::ToProto(events::MessagePatchToPost* patch) {
  // Carries only the parent entity: this element has no comment.
  patch->add_resolutionrequestdenialcancellations()->set_parententityid(GetDocumentId().entityId);
}

namespace {

template <typename Element>
void FillRoute(Element* element, const document::DocumentId& documentId, const std::string& routeId,
               const std::string& comment) {
  // Unlike the resolution elements, route elements always write the comment, even when it is
  // empty.
  element->set_routeid(routeId);
  element->set_comment(comment);
  element->set_parententityid(documentId.entityId);
}

}  // namespace

RouteAssignmentAttachment::RouteAssignmentAttachment(document::DocumentId documentId, std::string routeId,
                                                     std::string comment)
    : PatchAttachment(std::move(documentId)), routeId(std::move(routeId)), comment(std::move(comment)) {}

void RouteAssignmentAttachment::ToProto(events::MessagePatchToPost* patch) {
  // Assignment and removal differ only in the list the element goes to.
  FillRoute(patch->add_resolutionrouteassignments(), GetDocumentId(), routeId, comment);
}

RouteRemovementAttachment::RouteRemovementAttachment(document::DocumentId documentId, std::string routeId,
                                                     std::string comment)
    : PatchAttachment(std::move(documentId)), routeId(std::move(routeId)), comment(std::move(comment)) {}

void RouteRemovementAttachment::ToProto(events::MessagePatchToPost* patch) {
  FillRoute(patch->add_resolutionrouteremovals(), GetDocumentId(), routeId, comment);
}

SignatureVerificationAttachment::SignatureVerificationAttachment(document::DocumentId documentId, bool isValid,
                                                                 std::string errorMessage)
    : PatchAttachment(std::move(documentId)), isValid(isValid), errorMessage(std::move(errorMessage)) {}

void SignatureVerificationAttachment::ToProto(events::MessagePatchToPost* patch) {
  auto* element = patch->add_signatureverifications();
  element->set_parententityid(GetDocumentId().entityId);
  // The result text is written whatever isValid says, so a valid result may still carry text.
  element->set_resulttext(errorMessage);
  element->set_isvalid(isValid);
}

}  // namespace core::zendra::posting::attachment

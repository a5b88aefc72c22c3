/*
 * Builds resolution patch contents for any document without reading its state. Approve and
 * disapprove make a ResolutionAttachment with an empty comment; the two request creators make a
 * ResolutionRequestAttachment through the Request helper.
 */
#include "core/posting/patch/resolution_creators.h"

#include "core/api/document/document.h"
#include "core/posting/attachment/resolution_attachments.h"

namespace core::zendra::patch {

using posting::attachment::ResolutionAttachment;
using posting::attachment::ResolutionRequestAttachment;

namespace {

constexpr int kApprove = 1;
constexpr int kDisapprove = 2;
constexpr int kApprovementRequest = 0;
constexpr int kSignatureRequest = 1;

PatchContent Request(const document::Document& document, int requestType) {
  // The request is made with only the document id; its type is set next, before it is returned.
  auto request = std::make_shared<ResolutionRequestAttachment>(document.GetDocumentId());
  request->SetRequestType(requestType);
  return request;
}

}  // namespace

std::optional<PatchContent> ResolutionApproveCreator::Create(const std::shared_ptr<document::Document>& document) {
  // The second argument is the resolution code, kApprove here and kDisapprove below; the comment
  // is left empty.
  return PatchContent(std::make_shared<ResolutionAttachment>(document->GetDocumentId(), kApprove, std::string()));
}

std::optional<PatchContent> ResolutionDisapproveCreator::Create(const std::shared_ptr<document::Document>& document) {
  return PatchContent(std::make_shared<ResolutionAttachment>(document->GetDocumentId(), kDisapprove, std::string()));
}

std::optional<PatchContent> ApprovementRequestCreator::Create(const std::shared_ptr<document::Document>& document) {
  return Request(*document, kApprovementRequest);
}

std::optional<PatchContent> SignatureRequestCreator::Create(const std::shared_ptr<document::Document>& document) {
  return Request(*document, kSignatureRequest);
}

}  // namespace core::zendra::patch

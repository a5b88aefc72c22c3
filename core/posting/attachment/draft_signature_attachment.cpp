/*
 * Builds the sender's signature of a draft document for a DraftToSend. One constructor takes the
 * document and fills the content lazily in ToProto. The other takes the bytes the service prepared
 * for a DraftContentPatchAttachment, reuses that patch's power of attorney, test flag and
 * recipient, and keeps the patched content id. ToProto resolves the recipient box, settles the
 * test flag, and then signs.
 */
#include "core/posting/attachment/draft_signature_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/domain/box/box.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// Copies the string's bytes one to one; an empty string gives an empty vector.
std::vector<std::byte> ToBytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

// Runs in the member initializer, so a patch without a box makes the constructor throw before the
// object exists.
const id::BoxId& RequireToBoxId(const DraftContentPatchAttachment& patch) {
  // The patch was written into the prepare request, which needs the box.
  if (!patch.GetToBoxId()) api::ThrowCounteragentNotFound("");
  return *patch.GetToBoxId();
}

}  // namespace

DraftSignatureAttachment::DraftSignatureAttachment(std::shared_ptr<api::BoxContext> context,
                                                   const document::Document& document)
    : SignableAttachment(std::move(context), document.IsTest(),
                         std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      documentId(document.GetDocumentId()),
      toBoxId(document.GetToBoxId()) {}

DraftSignatureAttachment::DraftSignatureAttachment(std::shared_ptr<api::BoxContext> context,
                                                   const Zendra::Api::Proto::Events::DocumentPatchedContent& prepared,
                                                   const DraftContentPatchAttachment& patch)
    : SignableAttachment(std::move(context), ToBytes(prepared.content()), patch.IsTest(),
                         patch.GetPowerOfAttorneyToAttach()),
      documentId(prepared.documentid()),
      patchedContentId(prepared.patchedcontentid()),
      toBoxId(RequireToBoxId(patch)) {}

void DraftSignatureAttachment::ToProto(Zendra::Api::Proto::Events::DraftToSend* draft) {
  auto* element = draft->add_documentsignatures();
  element->set_parententityid(documentId.entityId);
  if (!toBoxId) api::ThrowCounteragentNotFound("");
  const auto recipient = GetContext()->GetBoxById(*toBoxId, 0);
  if (!recipient) api::ThrowCounteragentNotFound("BOXID: \"" + toBoxId->Text() + "\"");
  // The test flag is ORed with its current value, so once true it stays true across conversions.
  SetIsTest(IsTest() || GetContext()->GetBox()->IsTest() || recipient->IsTest());
  // Downloaded once and kept, so a second conversion signs the same bytes.
  if (GetContentBytes().empty()) SetContent(ToBytes(GetContext()->GetEntityContent(documentId)));
  FillSenderSignature(*element);
  // Only the prepared-content constructor fills patchedContentId; the document constructor leaves
  // it empty, and then no id is written.
  if (!patchedContentId.empty()) element->set_patchedcontentid(patchedContentId);
}

// Downloads again on every call, independently of the bytes ToProto kept.
void DraftSignatureAttachment::GenerateContent(std::vector<std::byte>& out) {
  out = ToBytes(GetContext()->GetEntityContent(documentId));
}

}  // namespace core::zendra::posting::attachment

/*
 * Builds the box's signature entry of a message patch. The first constructor starts with no
 * content and a power of attorney of its own; the second takes the bytes the service prepared for
 * a content patch, shares that patch's power of attorney and test flag, and keeps the patched
 * content id. ToProto appends one signatures element, fetches the entity's bytes only when no
 * content is held, and signs through FillDocumentSignature. GenerateContent fetches the entity's
 * bytes on every call.
 */
#include "core/posting/attachment/signature_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// Copies the string's bytes one for one, with no terminator; an empty string gives an empty
// vector.
std::vector<std::byte> ToBytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

}  // namespace

SignatureAttachment::SignatureAttachment(std::shared_ptr<api::BoxContext> context, document::DocumentId entity,
                                         bool isTest)
    : PatchAttachment(std::move(entity)),
      SignableAttachment(std::move(context), isTest, std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()) {}

SignatureAttachment::SignatureAttachment(std::shared_ptr<api::BoxContext> context,
                                         const Zendra::Api::Proto::Events::DocumentPatchedContent& prepared,
                                         const ContentPatchAttachment& patch)
    : PatchAttachment(document::DocumentId(prepared.documentid())),
      SignableAttachment(std::move(context), ToBytes(prepared.content()), patch.IsTest(),
                         patch.GetPowerOfAttorneyToAttach()),
      patchedContentId(prepared.patchedcontentid()) {}

void SignatureAttachment::ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) {
  auto* element = patch->add_signatures();
  element->set_parententityid(GetDocumentId().entityId);
  // Downloaded once and kept, so a second conversion signs the same bytes.
  if (GetContentBytes().empty()) SetContent(ToBytes(GetContext()->GetEntityContent(GetDocumentId())));
  // Signs whatever content is held at this point, the prepared bytes or the downloaded ones.
  FillDocumentSignature(*element);
  // Only the prepared-content constructor fills patchedContentId, so a signature built from an
  // entity id never sets this field.
  if (!patchedContentId.empty()) element->set_patchedcontentid(patchedContentId);
}

void SignatureAttachment::GenerateContent(std::vector<std::byte>& out) {
  // Unlike ToProto, this asks the context for the content on each call and leaves the attachment's
  // own content untouched.
  out = ToBytes(GetContext()->GetEntityContent(GetDocumentId()));
}

}  // namespace core::zendra::posting::attachment

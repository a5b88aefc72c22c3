/*
 * Builds the patches that tell the service how to prepare a delayed document or a draft document
 * for signing. The constructor reads which signer forms the first item of the document's type
 * accepts, and the setters then fill only those forms. At conversion, WriteSigners puts one of the
 * filled forms into the element. The delayed patch chooses a content element or a document element
 * depending on whether the recipient box changes or content bytes are present. The draft patch
 * requires a recipient box.
 */
#include "core/posting/attachment/content_patch_attachments.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/signer.h"
#include "core/content/description/signers_info.h"
#include "core/content/representation/xml_representation.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::posting::attachment {

namespace {

using document::description::SignersInfo;

// Starts with all three forms absent and returns them that way when item 0 has no title or no
// signers info, so every setter then raises the not-supported error. Each set bit turns its own
// form on: the simple signer starts as the context's default signer, the extended list as an empty
// vector, and the dynamic form as the context's representation for that title. Several bits may be
// set at once, and WriteSigners settles which form is written.
ContentPatchSigners MakeSigners(const std::shared_ptr<api::BoxContext>& context, const document::Document& document) {
  ContentPatchSigners signers{context, nullptr, std::nullopt, nullptr};
  const auto title = document.GetTypeInfo().GetItem(0);
  const auto info = title.GetTitle() ? title.GetSignersInfo() : nullptr;
  if (!info) return signers;
  const auto& kinds = info->GetSignerKinds();
  if (kinds.test(SignersInfo::kSigner)) signers.signer = context->GetDefaultSigner();
  if (kinds.test(SignersInfo::kExtendedSigner)) signers.extendedSigners.emplace();
  if (kinds.test(SignersInfo::kDynamicSigner)) signers.dynamicSigners = context->GetSignersRepresentation(title);
  return signers;
}

// Being noreturn lets each setter call it inside a bare if, with nothing after the throw.
[[noreturn]] void SignerNotSupported() {
  throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_SIGNER_TYPE_NOT_SUPPORTED, "");
}

}  // namespace

// documentBoxId is the document's recipient box and is shared with both subclasses. The power of
// attorney starts as a new object, so it is non-null until a caller passes null to
// SetPowerOfAttorneyToAttach, which WriteSigners also tolerates.
ContentPatchAttachment::ContentPatchAttachment(std::shared_ptr<api::BoxContext> context,
                                               const document::Document& document)
    : UnsignableAttachment(context),
      ChildAttachment(document.GetDocumentId()),
      documentBoxId(document.GetToBoxId()),
      signers(MakeSigners(context, document)),
      powerOfAttorney(std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      isTest(document.IsTest()) {}

ContentPatchAttachment::~ContentPatchAttachment() = default;

// Returns a reference into the vector so the host can fill the new slot in place. Another add may
// reallocate the vector, so the reference must not be held across it.
std::shared_ptr<content::common::ExtendedSigner>& ContentPatchAttachment::AddExtendedSigner() {
  if (!signers.extendedSigners) SignerNotSupported();
  return signers.extendedSigners->emplace_back(std::make_shared<content::common::ExtendedSigner>());
}

void ContentPatchAttachment::AddExtendedSigner(std::shared_ptr<content::common::ExtendedSigner> signer) {
  if (!signers.extendedSigners) SignerNotSupported();
  signers.extendedSigners->push_back(std::move(signer));
}

// The check reads the signer currently held, so the form counts as taken only while a non-null
// signer is stored. Passing null makes later calls raise.
void ContentPatchAttachment::SetSigner(std::shared_ptr<content::common::Signer> signer) {
  if (!signers.signer) SignerNotSupported();
  signers.signer = std::move(signer);
}

void ContentPatchAttachment::SetPowerOfAttorneyToAttach(
    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> value) {
  powerOfAttorney = std::move(value);
}

// A filled dynamic form wins; else the extended signers (each with the power
// of attorney), also when there are none; else the simple signer.
template <typename Element>
void ContentPatchAttachment::WriteSigners(Element& element) const {
  if (signers.dynamicSigners && !signers.dynamicSigners->IsEmpty()) {
    const auto xml = signers.dynamicSigners->ToXml();
    // The XML bytes go to the proto's string setter as a char pointer with an explicit size, so
    // embedded zero bytes are kept.
    element.set_dynamicsigners(reinterpret_cast<const char*>(xml.data()), xml.size());
    return;
  }
  if (signers.extendedSigners) {
    // Decided once, and then the same power of attorney is written into every extended signer.
    const bool withPowerOfAttorney = powerOfAttorney && !powerOfAttorney->IsEmpty();
    for (const auto& signer : *signers.extendedSigners) {
      auto* added = element.add_extendedsigners();
      // A null entry still produces an element, just without signer fields.
      if (signer) signer->ToProto(*added);
      if (withPowerOfAttorney) powerOfAttorney->ToProto(added->mutable_powerofattorney());
    }
    return;
  }
  if (signers.signer) signers.signer->ToProto(*element.mutable_signer());
}

// toBoxId starts as the document's own box, so a patch with no SetToBoxId call does not move the
// document.
DelayedDocumentContentPatch::DelayedDocumentContentPatch(std::shared_ptr<api::BoxContext> context,
                                                         const document::Document& document)
    : ContentPatchAttachment(std::move(context), document),
      toBoxId(documentBoxId),
      typeInfo(document.GetTypeInfo()) {}

void DelayedDocumentContentPatch::SetToBoxId(const id::BoxId& boxId) {
  if (!boxId.IsEmpty()) toBoxId = boxId;
}

void DelayedDocumentContentPatch::ToProto(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest* request) {
  // With document box A, a toBoxId of A gives false and B gives true. A document without a box but
  // with toBoxId set gives true. The boxes are compared by Text().
  const bool movesBox = toBoxId && (!documentBoxId || documentBoxId->Text() != toBoxId->Text());
  if (movesBox || !GetContentBytes().empty()) {
    auto* element = request->add_contentstopatch();
    // The content element names the document type by its triple, which is taken from the stored
    // type info.
    const auto& id = typeInfo.GetData()->Id;
    element->set_typenamedid(id.typeNamedId);
    element->set_function(id.function);
    element->set_version(id.version);
    if (toBoxId) element->set_toboxid(toBoxId->Text());
    WriteSigners(*element);
    FillUnsignedContent(*element->mutable_unsignedcontent());
    return;
  }
  auto* element = request->add_documentstopatch();
  GetDocumentId().ToProto(*element->mutable_documentid());
  WriteSigners(*element);
}

// Writes the base's documentBoxId directly, so the draft's recipient and the box in ToProto are
// one field.
void DraftContentPatchAttachment::SetToBoxId(const id::BoxId& boxId) {
  if (!boxId.IsEmpty()) documentBoxId = boxId;
}

void DraftContentPatchAttachment::ToProto(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest* request) {
  if (!documentBoxId)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND, "");
  auto* element = request->add_draftdocumentstopatch();
  GetDocumentId().ToProto(*element->mutable_documentid());
  element->set_toboxid(documentBoxId->Text());
  WriteSigners(*element);
}

}  // namespace core::zendra::posting::attachment

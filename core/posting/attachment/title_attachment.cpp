/*
 * Holds the posting logic shared by the seller titles. SelectMetadataToPost filters the host's
 * metadata against a title's declarations. TitleAttachment keeps the file name, type record and
 * receipt and workflow wishes. SellerTitleAttachment adds the message-level texts and links, and
 * FillDocumentAttachment writes them all, ending with the signed content. OldSellerTitleAttachment
 * stores a type triple and resolves it at Prepare and at each ToProto, replacing the record and
 * building its kind's metadata before the common writer runs.
 */
#include "core/posting/attachment/title_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/domain/document/metadata/metadata.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace core::zendra::posting::attachment {

namespace description = document::description;
namespace events = Zendra::Api::Proto::Events;

// The list never invalidates references to its elements, so the returned reference stays usable
// while more items are appended.
std::shared_ptr<document::metadata::Metadata>& AddMetadataItem(MetadataList& list) {
  return list.emplace_back(std::make_shared<document::metadata::Metadata>(std::string(), std::string()));
}

std::vector<std::shared_ptr<document::metadata::Metadata>> SelectMetadataToPost(
    const MetadataList& list, const description::MetadataInfoContainer* title) {
  std::vector<std::shared_ptr<document::metadata::Metadata>> selected;
  if (!title) return selected;
  for (const auto& item : list) {
    // Null entries in the host's list are skipped, not dereferenced.
    if (!item) continue;
    const auto& info = title->Find(item->GetKey());
    // Keys the title does not declare, or declares with another source, are dropped; for example,
    // a source-1 key that is not required posts with value "x" but not with "".
    if (!info || info->GetSource() != 1) continue;
    if (info->IsRequired() || !item->GetValue().empty()) selected.push_back(item);
  }
  return selected;
}

// Each title gets a fresh power of attorney, so signing has one until SetPowerOfAttorneyToAttach
// replaces it.
TitleAttachment::TitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                 std::string fileName, description::FlatDocumentTitleData record, bool isTest)
    : SignableAttachment(std::move(context), std::move(content), isTest,
                         std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      fileName(std::move(fileName)),
      documentType(std::move(record)) {}

TitleAttachment::TitleAttachment(std::shared_ptr<api::BoxContext> context, description::FlatDocumentTitleData record,
                                 bool isTest)
    : SignableAttachment(std::move(context), isTest, std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      documentType(std::move(record)) {}

TitleAttachment::~TitleAttachment() = default;

std::span<const std::byte> TitleAttachment::GetGeneratedContent() {
  // Regenerates on every call, so the bytes returned reflect the latest state.
  GenerateContent();
  return GetContent();
}

SellerTitleAttachment::SellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                             const description::FlatDocumentTypeInfo& type)
    : TitleAttachment(std::move(context), type.GetItem(0), false) {}

SellerTitleAttachment::SellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                             std::string fileName, const description::FlatDocumentTypeInfo& type)
    : TitleAttachment(std::move(context), std::move(content), std::move(fileName), type.GetItem(0), false) {}

SellerTitleAttachment::~SellerTitleAttachment() = default;

void SellerTitleAttachment::Prepare(bool needSign) {
  // The flag is set first because CheckSignable raises only for a document that needs signing.
  SetNeedSign(needSign);
  CheckSignable();
}

void SellerTitleAttachment::AddToMessage(events::MessageToPost& message, bool needSign,
                                         std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  SetNeedSign(needSign);
  // An unsigned document keeps its current power of attorney, since none is used.
  if (needSign) SetPowerOfAttorneyToAttach(std::move(powerOfAttorney));
  // The virtual ToProto lets each kind resolve or generate its content before the common writer.
  ToProto(*message.add_documentattachments());
}

void SellerTitleAttachment::FillDocumentAttachment(events::DocumentAttachment& out,
                                                   const MetadataList& kindItems) const {
  const auto& record = GetDocumentType();
  out.set_typenamedid(record.GetId().typeNamedId);
  out.set_function(record.GetId().function);
  out.set_version(record.GetId().version);
  if (!comment.empty()) out.set_comment(comment);
  // Boolean wishes are set only when true, so false leaves the field absent.
  if (needRecipientSignature) out.set_needrecipientsignature(true);
  if (!customDocumentId.empty()) out.set_customdocumentid(customDocumentId);
  if (NeedReceipt()) out.set_needreceipt(true);
  if (GetWorkflowId()) out.set_workflowid(*GetWorkflowId());
  if (!editingSettingId.empty()) out.set_editingsettingid(editingSettingId);
  for (const auto& id : initialDocuments) id.ToProto(*out.add_initialdocumentids());
  for (const auto& id : subordinateDocuments) id.ToProto(*out.add_subordinatedocumentids());

  const auto* title = record.GetTitle() ? record.GetTitle()->MetadataItems.get() : nullptr;
  // The host's items come first, then the kind's; both go through the same title filter.
  for (const auto* list : {&metadata, &kindItems}) {
    for (const auto& item : SelectMetadataToPost(*list, title)) {
      auto* element = out.add_metadata();
      element->set_key(item->GetKey());
      element->set_value(item->GetValue());
    }
  }
  // Written last, after all the descriptive fields.
  FillSignedContent(*out.mutable_signedcontent());
}

namespace {

description::FlatDocumentTypeInfo FirstType(const std::shared_ptr<api::BoxContext>& context) {
  // An empty triple; the result is the record handed to the base at construction, and ToProto
  // replaces it through SetDocumentType.
  return context->FindDocumentType(description::DocumentTypeId{});
}

}  // namespace

OldSellerTitleAttachment::OldSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                   std::string_view typeNamedId, std::string_view function,
                                                   std::string_view version)
    : SellerTitleAttachment(context, FirstType(context)),
      typeNamedId(typeNamedId),
      function(function),
      version(version) {}

OldSellerTitleAttachment::OldSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                   std::vector<std::byte> content, std::string fileName,
                                                   std::string_view typeNamedId, std::string_view function,
                                                   std::string_view version)
    : SellerTitleAttachment(context, std::move(content), std::move(fileName), FirstType(context)),
      typeNamedId(typeNamedId),
      function(function),
      version(version) {}

OldSellerTitleAttachment::~OldSellerTitleAttachment() = default;

description::FlatDocumentTitleData OldSellerTitleAttachment::Resolve() const {
  const auto refuse = [this] {
    throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE,
                                      "TypeNamedId: \"" + typeNamedId + "\", Function: \"" + function +
                                          "\", Version: \"" + version + "\"");
  };
  if (typeNamedId.empty()) refuse();
  // The catalogue may answer an empty or unknown Function or Version with another entry, so the
  // returned id is checked below.
  const auto found = GetContext()->FindDocumentType(description::DocumentTypeId{typeNamedId, function, version});
  if (!found.GetData()) refuse();
  const auto& id = found.GetData()->Id;
  // The TypeNamedId must match exactly, whatever the strictness.
  if (id.typeNamedId != typeNamedId) refuse();
  // Only non-empty parts are compared: Function "" accepts any found function, while Function "A"
  // answered with "B" is refused only when strictTriple is set.
  if (strictTriple && ((!function.empty() && id.function != function) || (!version.empty() && id.version != version)))
    refuse();
  return found.GetItem(0);
}

void OldSellerTitleAttachment::Prepare(bool needSign) {
  // The record is discarded; the call is made only so an unsupported triple fails before signing
  // is checked.
  Resolve();
  SellerTitleAttachment::Prepare(needSign);
}

void OldSellerTitleAttachment::ToProto(events::DocumentAttachment& out) {
  SetDocumentType(Resolve());
  MetadataList kindItems;
  // A fresh local list, so the kind's items are never stored and never pile up across conversions.
  AddMetadata(kindItems);
  // Content is generated before the writer so the signed content covers the new bytes.
  GenerateContent();
  FillDocumentAttachment(out, kindItems);
}

}  // namespace core::zendra::posting::attachment

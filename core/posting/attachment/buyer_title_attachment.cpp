/*
 * Builds the buyer's (recipient's) title of a two-sided formalized document and adds it to a
 * message patch. The constructor takes item 1 of the document's type info, the document id and the
 * workflow id. ToProto first decides from the workflow participant setting whether a receipt is
 * needed, then generates the content. It adds the title with its signed content to the patch only
 * when the content is not empty. The universal variant obtains a representation for the document
 * type and generates the title XML from it.
 */
#include "core/posting/attachment/buyer_title_attachment.h"

#include <string>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::posting::attachment {

namespace {

// kRecipient selects the recipient participant's setting in GetNeedReceiptToPost. kBuyerTitle is
// the index of the buyer title among the document type's items.
constexpr int kRecipient = 3;
constexpr std::size_t kBuyerTitle = 1;

}  // namespace

BuyerTitleAttachment::BuyerTitleAttachment(std::shared_ptr<api::BoxContext> context, const document::Document& document)
    : TitleAttachment(std::move(context), document.GetTypeInfo().GetItem(kBuyerTitle), document.IsTest()),
      PatchAttachment(document.GetDocumentId()) {
  SetWorkflowId(document.GetWorkflowId());
}

BuyerTitleAttachment::~BuyerTitleAttachment() = default;

// Behaviour 1 means never, 2 means whatever NeedReceipt says, and 3 means always. A document
// without a workflow id is looked up as workflow 0.
bool BuyerTitleAttachment::GetNeedReceiptToPost() const {
  const int behavior = static_cast<int>(
      GetContext()->GetWorkflowParticipantSetting(GetWorkflowId().value_or(0), kRecipient).titlereceiptbehavior());
  switch (behavior) {
    case 1:
      return false;
    case 2:
      return NeedReceipt();
    case 3:
      return true;
    default:
      // Any other value fails with the number in the message, for example "WORKFLOW
      // TitleReceiptBehavior: 4".
      throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER,
                                        "WORKFLOW TitleReceiptBehavior: " + std::to_string(behavior));
  }
}

void BuyerTitleAttachment::ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) {
  // This runs before GenerateContent, so an unsupported behaviour fails before any content is
  // generated.
  const bool needReceipt = GetNeedReceiptToPost();
  GenerateContent();
  // Neither a form nor loaded bytes: nothing to sign, and an empty title
  // must not reach the counterparty as if it were one.
  if (GetContentBytes().empty()) throw utils::exception::Exception(addin::errors::E_EMPTY_CONTENT);
  // The title is added only after every check has passed, so a failed ToProto leaves the patch
  // unchanged.
  auto* element = patch->add_recipienttitles();
  element->set_parententityid(GetDocumentId().entityId);
  element->set_needreceipt(needReceipt);
  FillSignedContent(*element->mutable_signedcontent());
}

UniversalBuyerTitleAttachment::UniversalBuyerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                             const document::Document& document)
    : BuyerTitleAttachment(std::move(context), document) {
  // The representation depends on the document type that TitleAttachment took from the type info.
  SetRepresentation(GetContext()->GetTitleRepresentation(GetDocumentType()));
}

UniversalBuyerTitleAttachment::~UniversalBuyerTitleAttachment() = default;

std::vector<std::byte> UniversalBuyerTitleAttachment::Generate() const {
  return GetContext()->GenerateTitleXml(GetRepresentation()->ToXml(), GetDocumentType(), "", GetDocumentId());
}

void UniversalBuyerTitleAttachment::GenerateContent() {
  // Without a representation, any content that was already set is kept as it is.
  if (!GetRepresentation()) return;
  SetContent(Generate());
}

void UniversalBuyerTitleAttachment::GenerateContent(std::vector<std::byte>& out) {
  // This overload reports "no representation" as an empty output rather than keeping the old
  // bytes.
  if (!GetRepresentation()) {
    out.clear();
    return;
  }
  out = Generate();
}

}  // namespace core::zendra::posting::attachment

/*
 * Turns a reply type and a list of documents into patch items, the host objects over those items,
 * and one posted patch. BuildReplyItems picks a creator by type, asks it for an item per document,
 * and rejects a list that yields no usable item. ReplyToSendImpl keeps the items together with a
 * power of attorney and an operation id keeper, and passes both into every PatchSender it makes,
 * so repeated sends share them. ReplyContentBuilder reads the same items and dispatches on the
 * variant index of each item's content to choose the host object.
 */
#include "objects/tasks/reply_to_send_impl.h"

#include <utility>
#include <variant>

#include "addin/details/conversions.h"
#include "addin/support/value_collection.h"
#include "core/api/document/document.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "core/posting/operation_id_keeper.h"
#include "core/posting/patch/patch_item.h"
#include "core/posting/patch/patch_to_send.h"
#include "core/posting/patch/reply_creators.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "objects/content/reply_contents.h"
#include "objects/document/document_base.h"
#include "objects/outgoing/package_content.h"
#include "objects/outgoing/reply_to_send.h"

namespace addin::utils {

namespace {

namespace patch = core::zendra::patch;

// Indexes of the reply kinds in patch::PatchContent.
constexpr std::size_t kSignature = 0;
constexpr std::size_t kCorrectionRequest = 1;
// Indexes 2 to 5 appear in neither factory switch, so items of those kinds get a null object from
// both, and a recipient title gets a to-send object but no content object.
constexpr std::size_t kRecipientTitle = 6;
constexpr std::size_t kRejection = 7;
constexpr std::size_t kRevocationRequest = 8;

// Every rejection of a reply's document list goes through this one error code, so empty, draft,
// mismatched and unanswerable lists look the same to the host.
[[noreturn]] void NoDocuments() {
  throw core::utils::exception::Exception(addin::errors::E_ZENDRA_REPLY_TASK_ATTACHMENTS);
}

template <class I>
ATL::CComPtr<IDispatch> AsDispatch(const ATL::CComPtr<I>& object) {
  // The CComPtr constructor adds its own reference, so the returned pointer stays valid after the
  // typed pointer is released; the conversion compiles only for interfaces that derive from
  // IDispatch.
  return ATL::CComPtr<IDispatch>(object.p);
}

}  // namespace

std::string ReplyTypeToString(ReplyType type) {
  // The value crosses to the typelib's global ReplyType through its integer, so the two enums must
  // keep the same number for each type.
  return EnumToString(static_cast<::ReplyType>(static_cast<std::int32_t>(type)));
}

std::unique_ptr<patch::IPatchItemCreator> MakeReplyItemCreator(ReplyType type, BoxContextPtr context) {
  switch (type) {
    case ReplyType::RevocationRequest:
    // Requesting and accepting a revocation share one creator, and only the kind of item it
    // returns tells them apart in BuildReplyItems.
    case ReplyType::AcceptRevocation:
      return std::make_unique<patch::RevocationCreator>(std::move(context));
    case ReplyType::CorrectionRequest:
      return std::make_unique<patch::CorrectionRequestCreator>(std::move(context));
    case ReplyType::RejectRevocation:
      return std::make_unique<patch::RevocationRejectionCreator>(std::move(context));
    case ReplyType::AcceptDocument:
      return std::make_unique<patch::InboundDocumentSignatureCreator>(std::move(context));
    case ReplyType::RejectDocument:
      return std::make_unique<patch::DocumentRejectionCreator>(std::move(context));
  }
  // Reached only by a value cast from an integer outside the enumerators, since every listed case
  // returns.
  throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER, ReplyTypeToString(type));
}

ReplyItems BuildReplyItems(ReplyType type, const BoxContextPtr& context, const DocumentList& documents) {
  // A package without documents gives nothing to reply to.
  if (documents.empty() || documents.front()->IsDraft()) NoDocuments();
  auto creator = MakeReplyItemCreator(type, context);
  ReplyItems items;
  for (const auto& document : documents) {
    // A null item means the creator has nothing of this kind for that document; it is skipped, not
    // rejected.
    auto item = creator->MakePatchItem(document);
    if (!item) continue;
    const std::size_t kind = item->GetContent().index();
    // The revocation creator answers either way; the type says which one the host wants.
    if ((type == ReplyType::AcceptRevocation && kind == kRevocationRequest) ||
        (type == ReplyType::RevocationRequest && kind == kSignature))
      NoDocuments();
    items.push_back(std::move(item));
  }
  // For example, three documents for which the creator returns null all end here with the same
  // error as an empty list.
  if (items.empty()) NoDocuments();
  return items;
}

// An acceptance content needs nothing from the item, while the other kinds wrap the representation
// of their variant alternative; only the revocation request content is built without the context.
ATL::CComPtr<IDispatch> MakeReplyContentObject(const patch::PatchItem& item, const BoxContextPtr& context) {
  const auto& content = item.GetContent();
  switch (content.index()) {
    case kSignature:
      return AsDispatch(CAcceptanceContent::Wrap());
    case kCorrectionRequest:
      return AsDispatch(
          CCorrectionRequestContent::Wrap(std::get<kCorrectionRequest>(content)->GetRepresentation(), context));
    case kRejection:
      return AsDispatch(CFormalizedRejectionContent::Wrap(std::get<kRejection>(content)->GetRepresentation(), context));
    case kRevocationRequest:
      return AsDispatch(CRevocationRequestContent::Wrap(std::get<kRevocationRequest>(content)->GetRepresentation()));
  }
  // BuildContent turns this null into the reply's error when it is the only item.
  return {};
}

// Unlike the content objects, each to-send object wraps the variant alternative itself together
// with the context, so the host fills the item through it.
ATL::CComPtr<IDispatch> MakeReplyToSendObject(const patch::PatchItem& item, const BoxContextPtr& context) {
  const auto& content = item.GetContent();
  switch (content.index()) {
    case kSignature:
      return AsDispatch(CAcceptanceToSend::Wrap(std::get<kSignature>(content), context));
    case kCorrectionRequest:
      return AsDispatch(CCorrectionRequestToSend::Wrap(std::get<kCorrectionRequest>(content), context));
    case kRecipientTitle:
      return AsDispatch(CRecipientTitleToSend::Wrap(std::get<kRecipientTitle>(content), context));
    case kRejection:
      return AsDispatch(CRejectionToSend::Wrap(std::get<kRejection>(content), context));
    case kRevocationRequest:
      return AsDispatch(CRevocationRequestToSend::Wrap(std::get<kRevocationRequest>(content), context));
  }
  return {};
}

ReplyToSendImpl::ReplyToSendImpl(BoxContextPtr context, ReplyType type, const DocumentList& documents)
    : context(std::move(context)), operationIds(std::make_shared<core::zendra::posting::OperationIdKeeper>()) {
  // A throw here fails the construction, so a built object always holds at least one item.
  items = BuildReplyItems(type, this->context, documents);
  powerOfAttorney = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
}

ReplyToSendImpl::~ReplyToSendImpl() = default;

void ReplyToSendImpl::Send() {
  // items.front() is always present after construction; the whole reply goes into the first item's
  // message, and the shared power of attorney and operation ids make each call's sender use the
  // same ones.
  patch::PatchSender sender(items.front()->GetDocument()->GetDocumentId().messageId, context, powerOfAttorney,
                            operationIds);
  for (const auto& item : items) sender.Add(item->GetContent());
  sender.Send();
}

ATL::CComPtr<IDispatch> ReplyContentBuilder::BuildContent() const {
  // With zero items the size check fails as well, so an empty builder returns an empty package
  // rather than an error.
  if (items.size() == 1) {
    ATL::CComPtr<IDispatch> content = MakeReplyContentObject(*items.front(), context);
    if (!content) NoDocuments();
    return content;
  }
  return AsDispatch(CPackageContent::Wrap(BuildContentItems()));
}

ATL::CComPtr<IValueCollection> ReplyContentBuilder::BuildContentItems() const {
  auto [collection, list] = CValueCollection::CreateInstance();
  for (const auto& item : items) {
    // The query gives null both when the factory returned nothing and when the object lacks
    // IReplyToSend; such items are left out of the package without an error.
    ATL::CComQIPtr<IReplyToSend> reply(MakeReplyToSendObject(*item, context));
    if (!reply) continue;
    ATL::CComPtr<IDocumentBase> document = CDocumentBase::CreateDocumentObject(item->GetDocument(), context);
    ATL::CComPtr<IPackageContentItem> element = CPackageContentItem::Wrap(document, reply);
    // Each element is stored in the collection as a VARIANT holding its IDispatch.
    list->Add(ToVariant(ATL::CComPtr<IDispatch>(element.p)));
  }
  // A structured binding is not moved implicitly on return, so the explicit move hands over the
  // reference without an extra AddRef and Release.
  return std::move(collection);
}

}  // namespace addin::utils

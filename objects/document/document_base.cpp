/*
 * Implements the IDocumentBase members of CDocumentBase. Each member hands its context text and
 * its work to Run, and most take the core document once through Document(). Document() returns the
 * document in the shared slot under that slot's lock once DocumentReplacer has made the slot, and
 * the document given to Init until then. Child objects live in a Children block that Cached()
 * makes on first use. ReturnCached and the party getters build a child only while its slot is
 * null, and ResetCachedChildren empties most slots so that they are rebuilt from the current
 * document. Counted members send a usage event through SendStatistic before their work.
 */
#include "objects/document/document_base.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/error_handler.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/domain/box/box.h"
#include "core/domain/document/document_general_status.h"
#include "core/names/document_status_names.h"
#include "core/names/document_type_names.h"
#include "core/posting/document/document_context.h"
#include "core/posting/document/document_operations.h"
#include "objects/document/document_parts.h"
#include "objects/session/box.h"
#include "objects/session/box_info.h"
#include "objects/session/department.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using core::zendra::document::Document;

namespace {

constexpr char kUtf8[] = "UTF-8";

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  // Every member comes through here with its own context text, for example u"DocumentBase.Status",
  // and RunMember is given CDocumentBase as the class.
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

// The type record's three texts: type named id, function, version. A
// document without a type record reads them empty.
const std::string& TypeText(const Document& document,
                            std::string core::zendra::document::description::DocumentTypeId::*text) {
  // This is static so that the returned reference stays valid after the call when the document has
  // no type record.
  static const std::string kEmpty;
  // The result is a reference into the document's type record. It is valid only while the caller
  // holds that document, so callers use it within the same full expression as the Document()
  // temporary.
  const auto& data = document.GetTypeInfo().GetData();
  // The member pointer picks one of the three fields, so one helper serves TypeNamedId,
  // DocumentFunction and Version.
  return data ? data->Id.*text : kEmpty;
}

// The flag is converted by ToVariantBool before it is returned as BOOL, so every flag property
// answers in the same form.
HRESULT ReturnFlag(bool flag, BOOL* value) { return ReturnValue<BOOL>(ToVariantBool(flag), value); }

HRESULT ReturnDispatch(IDispatch* object, VARIANT* value) {
  // The object may be null and is wrapped as it is, so an absent party or department reaches the
  // caller along the same path as a present one.
  return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(object)), value);
}

// Department properties: those named with "2" keep the head department.
HRESULT ReturnDepartment(const std::shared_ptr<core::zendra::box::Department>& department,
                         const std::shared_ptr<core::zendra::api::BoxContext>& context, bool keepRoot, VARIANT* value) {
  ATL::CComPtr<IDepartment> object;
  // A null department leaves object null, and that null is what gets returned.
  if (department) object = CDepartment::Wrap(department, context, keepRoot);
  return ReturnDispatch(object.p, value);
}

ATL::CComPtr<IValueCollection> MakeDocumentIdCollection(const std::vector<core::zendra::document::DocumentId>& ids) {
  // CreateInstance gives both the interface, which holds the reference that is returned, and the
  // implementation, which is used to add the items.
  auto [itf, collection] = CValueCollection::CreateInstance();
  // Ids are added in the order of the vector, and an empty vector gives an empty collection.
  for (const auto& id : ids) collection->Add(ToVariant(id));
  return itf;
}

// A cached child: made on the first read, the same object on every later one.
template <class I, class Make>
HRESULT ReturnCached(ATL::CComPtr<I>& slot, Make&& make, I** value) {
  // Only a null slot is rebuilt. If make returns null, as get_DocflowStatus does for a record
  // without a status, make runs again on the next read.
  if (!slot) slot = make();
  return ReturnObject(slot.p, value);
}

}  // namespace

// Both helpers keep a reference to the boxContext member, which is still empty here. They read it
// only on their first use, so Init must run before any member that uses operations or
// documentContext.
CDocumentBase::CDocumentBase() : operations(boxContext), documentContext(boxContext) {}

// Slots go first, in reverse order (the members' reverse declaration order),
// then the document context, the operations, the box context and the documents.
CDocumentBase::~CDocumentBase() = default;

void CDocumentBase::Init(DocumentPtr coreDocument, BoxContextPtr context) {
  // No slot exists yet, so from here on Document() returns this document until the first
  // DocumentReplacer call.
  made = std::move(coreDocument);
  boxContext = std::move(context);
}

// The parties and the metadata are those of the document the object was made
// on, whatever the receipts loop has read since.
ATL::CComPtr<IBoxInfo>& CDocumentBase::Counteragent() {
  // An internal document has no other party, whatever its record names.
  constexpr std::int32_t kInternal = 3;
  // Reading the cached party makes the Children block if no child has made it yet.
  auto& counteragent = Cached().counteragent;
  // An absent counteragent or an internal direction leaves the slot null, so the check repeats on
  // every read.
  if (!counteragent)
    if (const auto& other = made->GetCounteragentBox(); other && made->GetDirection() != kInternal)
      counteragent = CBoxInfo::Wrap(other, boxContext);
  return counteragent;
}

ATL::CComPtr<IBoxInfo>& CDocumentBase::ProxyBox() {
  auto& proxyBox = Cached().proxyBox;
  // The proxy box is cached only when one exists. A document without one is asked again on each
  // read.
  if (!proxyBox)
    if (const auto& proxy = made->GetProxyBox()) proxyBox = CBoxInfo::Wrap(proxy, boxContext);
  return proxyBox;
}

CDocumentBase::DocumentPtr CDocumentBase::Document() const {
  // The acquire load pairs with the publishing compare-exchange in Slot(), so the document written
  // into the slot before it was published is visible here.
  if (CurrentDocument* slot = current.load(std::memory_order_acquire)) {
    // The shared pointer is copied under the lock so that a concurrent replacement cannot tear it.
    // The copy keeps that document alive for the whole member call.
    const std::lock_guard lock(slot->lock);
    return slot->document;
  }
  return made;
}

CDocumentBase::CurrentDocument& CDocumentBase::Slot() const {
  // A non-null slot was published by an earlier call and stays for the object's lifetime.
  CurrentDocument* slot = current.load(std::memory_order_acquire);
  if (slot) return *slot;
  auto fresh = std::make_shared<CurrentDocument>();
  // The new slot gets the original document before it is published, so a reader never sees a slot
  // with no document.
  fresh->document = made;
  // If another thread published first, slot now holds the winner and fresh is dropped at return.
  // Only the winner stores its slot in currentOwner.
  if (!current.compare_exchange_strong(slot, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
    return *slot;
  // Until this move, fresh still owns the published slot, so its raw pointer stays valid for any
  // thread that reads it in between.
  currentOwner = std::move(fresh);
  return *currentOwner;
}

std::function<void(const CDocumentBase::DocumentPtr&)> CDocumentBase::DocumentReplacer() const {
  // The replacer holds only a weak reference. weak_from_this works because the slot was made by
  // make_shared, and a pending replacer does not keep the slot alive.
  return [slot = Slot().weak_from_this()](const DocumentPtr& fresh) {
    // Once the slot is gone, lock() gives null and the new document is ignored.
    if (const auto held = slot.lock()) {
      // Taking the same lock as Document() makes a reader see either the old document or the new
      // one, never a partly written pointer.
      const std::lock_guard lock(held->lock);
      held->document = fresh;
    }
  };
}

HRESULT CDocumentBase::ReportError(std::exception_ptr error, const std::u16string& context) {
  // The error information always names IID_IDocumentBase, whatever the class of the object that
  // failed.
  return addin::details::errors::HandleException(std::move(error), IID_IDocumentBase, context);
}

void CDocumentBase::SendStatistic(std::string_view action) const {
  // Every event is filed under "DocumentBase", with the member name as the action.
  SendBoxContextEvent("DocumentBase", action, boxContext);
}

void CDocumentBase::ResetCachedChildren() {
  // IfMade does not make the block, so resetting an object that has never made a child does
  // nothing.
  Children* block = children.IfMade();
  if (!block) return;
  // Each released slot is rebuilt from Document() on its next read, so after a replacement these
  // children reflect the new document.
  block->lastExternalStatuses.Release();
  block->senderReceiptMetadata.Release();
  block->recipientReceiptMetadata.Release();
  block->confirmationMetadata.Release();
  block->amendmentRequestMetadata.Release();
  block->resolutions.Release();
  block->resolutionRequests.Release();
  block->resolutionRequestDenials.Release();
  block->docflowStatus.Release();
  block->senderSignature.Release();
  block->recipientSignature.Release();
  block->typeInfo.Release();
}

// Texts, names, flags and dates.

STDMETHODIMP CDocumentBase::get_TypeNamedId(BSTR* value) {
  return Run(u"DocumentBase.TypeNamedId", [&] {
    SendStatistic("TypeNamedId");
    // The Document() temporary lives until the end of this statement, which covers the TypeText
    // reference for as long as ReturnText reads it.
    return ReturnText(TypeText(*Document(), &core::zendra::document::description::DocumentTypeId::typeNamedId), value);
  });
}

STDMETHODIMP CDocumentBase::get_DocumentFunction(BSTR* value) {
  return Run(u"DocumentBase.DocumentFunction", [&] {
    SendStatistic("DocumentFunction");
    return ReturnText(TypeText(*Document(), &core::zendra::document::description::DocumentTypeId::function), value);
  });
}

STDMETHODIMP CDocumentBase::get_Version(BSTR* value) {
  return Run(u"DocumentBase.Version", [&] {
    SendStatistic("Version");
    return ReturnText(TypeText(*Document(), &core::zendra::document::description::DocumentTypeId::version), value);
  });
}

STDMETHODIMP CDocumentBase::get_AttachmentVersion(BSTR* value) {
  return Run(u"DocumentBase.AttachmentVersion", [&] {
    SendStatistic("AttachmentVersion");
    // This and the other plain text getters read the current document on every call and cache
    // nothing.
    return ReturnText(Document()->GetAttachmentVersion(), value);
  });
}

STDMETHODIMP CDocumentBase::get_Type(BSTR* value) {
  return Run(u"DocumentBase.Type", [&] {
    SendStatistic("Type");
    // The type code is shown by name through EnumToString, and DocumentKind selects the name
    // table.
    return ReturnText(EnumToString<DocumentKind>(Document()->GetType()), value);
  });
}

STDMETHODIMP CDocumentBase::get_Status(BSTR* value) {
  return Run(u"DocumentBase.Status", [&] {
    SendStatistic("Status");
    return ReturnText(Document()->GetStatus(), value);
  });
}

STDMETHODIMP CDocumentBase::get_OrganizationId(BSTR* value) {
  return Run(u"DocumentBase.OrganizationId", [&] {
    SendStatistic("OrganizationId");
    *value = BoxIdToBstr(Document()->GetBox()->GetBoxId(), true);
    // The identifier is written straight into the out parameter without going through ReturnText.
    // OrganizationId passes true and OrganizationGuid passes false.
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::get_OrganizationGuid(BSTR* value) {
  return Run(u"DocumentBase.OrganizationIdGuid", [&] {
    *value = BoxIdToBstr(Document()->GetBox()->GetBoxId(), false);
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::get_Direction(BSTR* value) {
  // Members with no SendStatistic call, such as this one, send no usage event.
  return Run(u"DocumentBase.Direction",
             [&] { return ReturnText(EnumToString<DocumentDirection>(Document()->GetDirection()), value); });
}

STDMETHODIMP CDocumentBase::get_RouteId(BSTR* value) {
  return Run(u"DocumentBase.RouteId", [&] { return ReturnText(Document()->GetRouteId(), value); });
}

STDMETHODIMP CDocumentBase::get_DocumentId(BSTR* value) {
  return Run(u"DocumentBase.DocumentId", [&] {
    // Holding the document in a local keeps the id reference below valid while its parts are
    // copied.
    const auto current = Document();
    const auto& id = current->GetDocumentId();
    // The two ids of 36 characters each are joined on the stack: a listing
    // reads this once for every document.
    char joined[80];
    // Two 36-character ids total 72, which fits the 80-byte buffer. Parts totalling 90, for
    // example, would not fit, so that case returns id.ToString() instead.
    const std::size_t size = id.messageId.size() + id.entityId.size();
    if (size > sizeof joined) return ReturnText(id.ToString(), value);
    std::memcpy(joined, id.messageId.data(), id.messageId.size());
    std::memcpy(joined + id.messageId.size(), id.entityId.data(), id.entityId.size());
    // The string_view covers exactly the joined bytes, and no terminator is needed.
    return ReturnText(std::string_view(joined, size), value);
  });
}

STDMETHODIMP CDocumentBase::get_OneSDocumentId(BSTR* value) {
  return Run(u"DocumentBase.OneSDocumentId", [&] { return ReturnText(Document()->GetOneSDocumentId(), value); });
}

STDMETHODIMP CDocumentBase::get_PackageId(BSTR* value) {
  return Run(u"DocumentBase.PackageId", [&] {
    *value = ZendraIdToBstr(Document()->GetPackageId());
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::get_CustomDocumentId(BSTR* value) {
  return Run(u"DocumentBase.CustomDocumentId", [&] { return ReturnText(Document()->GetCustomDocumentId(), value); });
}

STDMETHODIMP CDocumentBase::get_DocumentNumber(BSTR* value) {
  // The number is read from the document metadata under the key "DocumentNumber" and is not a
  // field of its own.
  return Run(u"DocumentBase.DocumentNumber",
             [&] { return ReturnText(Document()->GetMetadataValue("DocumentNumber"), value); });
}

STDMETHODIMP CDocumentBase::get_FileName(BSTR* value) {
  return Run(u"DocumentBase.FileName", [&] { return ReturnText(Document()->GetFileName(), value); });
}

STDMETHODIMP CDocumentBase::get_Title(BSTR* value) {
  return Run(u"DocumentBase.Title", [&] { return ReturnText(Document()->GetTitle(), value); });
}

STDMETHODIMP CDocumentBase::get_PathURL(BSTR* value) {
  return Run(u"DocumentBase.PathURL", [&] { return ReturnText(Document()->GetPathUrl(), value); });
}

STDMETHODIMP CDocumentBase::get_EditingSettingId(BSTR* value) {
  return Run(u"DocumentBase.EditingSettingId", [&] { return ReturnText(Document()->GetEditingSettingId(), value); });
}

STDMETHODIMP CDocumentBase::get_SenderSignatureStatus(BSTR* value) {
  return Run(u"DocumentBase.SenderSignatureStatus", [&] {
    return ReturnText(EnumToString<SenderSignatureStatus>(Document()->GetSenderSignatureStatus()), value);
  });
}

STDMETHODIMP CDocumentBase::get_RecipientResponseStatus(BSTR* value) {
  return Run(u"DocumentBase.RecipientResponseStatus", [&] {
    return ReturnText(EnumToString<RecipientResponseStatus>(Document()->GetRecipientResponseStatus()), value);
  });
}

STDMETHODIMP CDocumentBase::get_ProxySignatureStatus(BSTR* value) {
  return Run(u"DocumentBase.ProxySignatureStatus", [&] {
    return ReturnText(EnumToString<ProxySignatureStatus>(Document()->GetProxySignatureStatus()), value);
  });
}

STDMETHODIMP CDocumentBase::get_RoamingNotificationStatus(BSTR* value) {
  return Run(u"DocumentBase.RoamingNotificationStatus", [&] {
    return ReturnText(EnumToString<RoamingNotificationStatus>(Document()->GetRoamingNotificationStatus()), value);
  });
}

STDMETHODIMP CDocumentBase::get_RoamingNotificationStatusDescription(BSTR* value) {
  return Run(u"DocumentBase.RoamingNotificationStatusDescription",
             [&] { return ReturnText(Document()->GetRoamingNotificationStatusDescription(), value); });
}

STDMETHODIMP CDocumentBase::get_RevocationStatus(BSTR* value) {
  return Run(u"DocumentBase.RevocationStatus",
             [&] { return ReturnText(EnumToString<RevocationStatus>(Document()->GetRevocationStatus()), value); });
}

STDMETHODIMP CDocumentBase::get_WorkflowId(INT* value) {
  return Run(u"DocumentBase.WorkflowId", [&] {
    // Two old workflow ids read as the ones that replaced them.
    static const std::map<std::int32_t, std::int32_t> kReplaced{{19, 3}, {18, 16}};
    // For example, a stored id of 19 reads as 3 and 18 reads as 16, while any other id, 16
    // included, reads as it is stored.
    const std::int32_t id = Document()->GetWorkflowId();
    const auto found = kReplaced.find(id);
    return ReturnValue<INT>(found == kReplaced.end() ? id : found->second, value);
  });
}

STDMETHODIMP CDocumentBase::get_isDeleted(BOOL* value) {
  return Run(u"DocumentBase.isDeleted", [&] { return ReturnFlag(Document()->IsDeleted(), value); });
}

STDMETHODIMP CDocumentBase::get_IsTest(BOOL* value) {
  return Run(u"DocumentBase.IsTest", [&] { return ReturnFlag(Document()->IsTest(), value); });
}

STDMETHODIMP CDocumentBase::get_IsLockedPackage(BOOL* value) {
  // Every lock mode but None (1) locks, Unknown (0) included.
  return Run(u"DocumentBase.IsLockedPackage", [&] { return ReturnFlag(Document()->IsLockedPackage() != 1, value); });
}

STDMETHODIMP CDocumentBase::get_IsEncryptedContent(BOOL* value) {
  return Run(u"DocumentBase.IsEncryptedContent", [&] { return ReturnFlag(Document()->IsEncryptedContent(), value); });
}

STDMETHODIMP CDocumentBase::get_IsRead(BOOL* value) {
  return Run(u"DocumentBase.IsRead", [&] { return ReturnFlag(Document()->IsRead(), value); });
}

STDMETHODIMP CDocumentBase::get_NeedReceipts(BOOL* value) {
  return Run(u"DocumentBase.NeedReceipts", [&] { return ReturnFlag(Document()->NeedReceipts(), value); });
}

STDMETHODIMP CDocumentBase::get_Timestamp(DATE* value) {
  return Run(u"DocumentBase.Timestamp",
             [&] { return ReturnValue<DATE>(ToVariantTime(Document()->GetTimestamp()), value); });
}

STDMETHODIMP CDocumentBase::get_TimestampSeconds(DOUBLE* value) {
  return Run(u"DocumentBase.TimestampSeconds", [&] {
    SendStatistic("TimestampSeconds");
    // A DATE counts days, with the time of day as its fractional part.
    const DATE date = ToVariantTime(Document()->GetTimestamp());
    // Only the fractional day is scaled to seconds since midnight. For example, 45000.75 gives
    // 0.75 × 86400 = 64800.
    return ReturnValue<DOUBLE>((date - std::floor(date)) * 60 * 60 * 24, value);
  });
}

STDMETHODIMP CDocumentBase::get_DocumentDate(DATE* value) {
  return Run(u"DocumentBase.DocumentDate", [&] {
    // The date comes from the metadata value "DocumentDate" as text and is converted by
    // DateStringToVariantTime.
    return ReturnValue<DATE>(DateStringToVariantTime(Document()->GetMetadataValue("DocumentDate")), value);
  });
}

// Parties.

STDMETHODIMP CDocumentBase::get_Organization(IBox** value) {
  return Run(u"DocumentBase.Organization", [&] {
    // A new box object is wrapped over the box context on every read, and nothing is cached.
    ATL::CComPtr<IBox> box = CBox::Wrap(boxContext);
    return ReturnObject(box.p, value);
  });
}

STDMETHODIMP CDocumentBase::get_Counteragent(VARIANT* value) {
  // The cached party is returned through the VARIANT, and it is null when there is no other party.
  return Run(u"DocumentBase.Counteragent", [&] { return ReturnDispatch(Counteragent().p, value); });
}

STDMETHODIMP CDocumentBase::get_ProxyBox(VARIANT* value) {
  return Run(u"DocumentBase.ProxyBox", [&] { return ReturnDispatch(ProxyBox().p, value); });
}

STDMETHODIMP CDocumentBase::get_Department(VARIANT* value) {
  return Run(u"DocumentBase.Department", [&] {
    SendStatistic("Department");
    // The false argument gives the department as it is. The "2" variants pass true to keep the
    // head department.
    return ReturnDepartment(Document()->GetDepartment(), boxContext, false, value);
  });
}

STDMETHODIMP CDocumentBase::get_Department2(VARIANT* value) {
  return Run(u"DocumentBase.Department2",
             [&] { return ReturnDepartment(Document()->GetDepartment(), boxContext, true, value); });
}

STDMETHODIMP CDocumentBase::get_FromDepartment(VARIANT* value) {
  return Run(u"DocumentBase.FromDepartment", [&] {
    SendStatistic("FromDepartment");
    return ReturnDepartment(Document()->GetFromDepartment(), boxContext, false, value);
  });
}

STDMETHODIMP CDocumentBase::get_FromDepartment2(VARIANT* value) {
  return Run(u"DocumentBase.FromDepartment2",
             [&] { return ReturnDepartment(Document()->GetFromDepartment(), boxContext, true, value); });
}

STDMETHODIMP CDocumentBase::get_ToDepartment(VARIANT* value) {
  return Run(u"DocumentBase.ToDepartment", [&] {
    SendStatistic("ToDepartment");
    return ReturnDepartment(Document()->GetToDepartment(), boxContext, false, value);
  });
}

STDMETHODIMP CDocumentBase::get_ToDepartment2(VARIANT* value) {
  return Run(u"DocumentBase.ToDepartment2",
             [&] { return ReturnDepartment(Document()->GetToDepartment(), boxContext, true, value); });
}

STDMETHODIMP CDocumentBase::get_ProxyDepartment(VARIANT* value) {
  return Run(u"DocumentBase.ProxyDepartment", [&] {
    SendStatistic("ProxyDepartment");
    return ReturnDepartment(Document()->GetProxyDepartment(), boxContext, false, value);
  });
}

STDMETHODIMP CDocumentBase::get_ProxyDepartment2(VARIANT* value) {
  return Run(u"DocumentBase.ProxyDepartment2",
             [&] { return ReturnDepartment(Document()->GetProxyDepartment(), boxContext, true, value); });
}

// Collections and records.

STDMETHODIMP CDocumentBase::get_InitialDocumentIds(IValueCollection** value) {
  return Run(u"DocumentBase.InitialDocumentIds", [&] {
    // A new collection is made on every read, so it follows the current document rather than a
    // cached one.
    ATL::CComPtr<IValueCollection> ids = MakeDocumentIdCollection(Document()->GetInitialDocumentIds());
    return ReturnObject(ids.p, value);
  });
}

STDMETHODIMP CDocumentBase::get_SubordinateDocumentIds(IValueCollection** value) {
  return Run(u"DocumentBase.SubordinateDocumentIds", [&] {
    ATL::CComPtr<IValueCollection> ids = MakeDocumentIdCollection(Document()->GetSubordinateDocumentIds());
    return ReturnObject(ids.p, value);
  });
}

STDMETHODIMP CDocumentBase::get_Metadata(IValueCollection** value) {
  return Run(u"DocumentBase.Metadata", [&] {
    // Metadata is built from the original document, and ResetCachedChildren leaves this slot
    // alone, so it keeps the metadata of the object's first document.
    return ReturnCached(
        Cached().metadata, [&] { return MakeMetadataItemCollection(made->GetMetadata()); }, value);
  });
}

STDMETHODIMP CDocumentBase::get_DocflowStatus(IDocflowStatus** value) {
  return Run(u"DocumentBase.DocflowStatus", [&] {
    // A record without a docflow status gives no object.
    return ReturnCached(
        Cached().docflowStatus,
        [&] {
          // A missing status returns a null pointer, so the slot stays empty and the status is
          // looked up again on the next read.
          const auto status = Document()->GetDocflowStatus();
          return status ? CDocflowStatus::Wrap(*status) : ATL::CComPtr<IDocflowStatus>();
        },
        value);
  });
}

STDMETHODIMP CDocumentBase::get_LastExternalStatuses(IValueCollection** value) {
  return Run(u"DocumentBase.LastExternalStatuses", [&] {
    return ReturnCached(
        Cached().lastExternalStatuses,
        [&] {
          auto [itf, collection] = CValueCollection::CreateInstance();
          const auto current = Document();  // the range below lives in it
          for (const auto& status : current->GetLastExternalStatuses())
            collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CExternalStatusLite::Wrap(status).p)));
          return itf;
        },
        value);
  });
}

STDMETHODIMP CDocumentBase::get_RecipientReceiptMetadata(IRecipientReceiptMetadata** value) {
  return Run(u"DocumentBase.RecipientReceiptMetadata", [&] {
    // Each receipt-metadata object is wrapped once from the document current at its first read and
    // then kept until ResetCachedChildren.
    return ReturnCached(
        Cached().recipientReceiptMetadata,
        [&] { return CRecipientReceiptMetadata::Wrap(Document()->GetSharedRecipientReceiptMetadata()); }, value);
  });
}

STDMETHODIMP CDocumentBase::get_SenderReceiptMetadata(ISenderReceiptMetadata** value) {
  return Run(u"DocumentBase.SenderReceiptMetadata", [&] {
    return ReturnCached(
        Cached().senderReceiptMetadata,
        [&] { return CSenderReceiptMetadata::Wrap(Document()->GetSharedSenderReceiptMetadata()); }, value);
  });
}

STDMETHODIMP CDocumentBase::get_ConfirmationMetadata(IConfirmationMetadata** value) {
  return Run(u"DocumentBase.ConfirmationMetadata", [&] {
    return ReturnCached(
        Cached().confirmationMetadata,
        [&] { return CConfirmationMetadata::Wrap(Document()->GetSharedConfirmationMetadata()); }, value);
  });
}

STDMETHODIMP CDocumentBase::get_AmendmentRequestMetadata(IAmendmentRequestMetadata** value) {
  return Run(u"DocumentBase.AmendmentRequestMetadata", [&] {
    return ReturnCached(
        Cached().amendmentRequestMetadata,
        [&] { return CAmendmentRequestMetadata::Wrap(Document()->GetSharedAmendmentRequestMetadata()); }, value);
  });
}

// Signatures: a found one is kept; none found is asked again next time.

HRESULT CDocumentBase::SignatureMember(const char16_t* context, int titleIndex, ATL::CComPtr<ISignature>& slot,
                                       VARIANT* result) {
  return Run(context, [&] {
    // The slot is a reference into the Children block, which the caller made by calling Cached()
    // before this member ran.
    if (!slot) {
      // A null result leaves the slot empty, so the signature is requested again on the next call.
      if (auto signature = operations->GetSignature(Document(), titleIndex, false))
        slot = CSignature::Wrap(std::move(signature), boxContext);
    }
    // The VARIANT carries the cached signature, or a null object when none was found.
    return ReturnDispatch(slot.p, result);
  });
}

STDMETHODIMP CDocumentBase::GetSenderSignature(VARIANT* result) {
  // Title index 0 selects the sender's signature.
  return SignatureMember(u"DocumentBase.GetSenderSignature", 0, Cached().senderSignature, result);
}

STDMETHODIMP CDocumentBase::GetRecipientSignature(VARIANT* result) {
  // Title index 1 selects the recipient's signature, which is cached in its own slot.
  return SignatureMember(u"DocumentBase.GetRecipientSignature", 1, Cached().recipientSignature, result);
}

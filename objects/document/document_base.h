#pragma once

// The one implementation of the common document interface IDocumentBase: a
// plain class, no COM object by itself, that every document class contains
// through CDocumentBaseBridge (document_bridge.h). It holds the core
// document, the box context, the document operations and the cached child
// objects.
//
// Every member reaches the core document through Document(), once per call:
// the receipts loop replaces it (under the object's lock) with each fresh
// read while a member holds the one it started with.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "addin/typelib/addin_zendra_api.h"
#include "platform/atl/atlcomcli.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
class DocumentOperations;
class DocumentContext;
}  // namespace core::zendra::document
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

class CDocumentBase {
 public:
  using DocumentPtr = std::shared_ptr<core::zendra::document::Document>;
  using BoxContextPtr = std::shared_ptr<core::zendra::api::BoxContext>;

  CDocumentBase();
  virtual ~CDocumentBase();
  CDocumentBase(const CDocumentBase&) = delete;
  CDocumentBase& operator=(const CDocumentBase&) = delete;

  // The members of IDocumentBase.
  STDMETHOD(get_Type)(BSTR* value);
  STDMETHOD(get_TypeNamedId)(BSTR* value);
  STDMETHOD(get_AttachmentVersion)(BSTR* value);
  STDMETHOD(get_Version)(BSTR* value);
  STDMETHOD(get_TypeInfo)(IFlatDocumentTypeInfo** value);
  STDMETHOD(get_DocumentFunction)(BSTR* value);
  STDMETHOD(get_WorkflowId)(INT* value);
  STDMETHOD(get_isDeleted)(BOOL* value);
  STDMETHOD(get_IsTest)(BOOL* value);
  STDMETHOD(get_PackageId)(BSTR* value);
  STDMETHOD(get_IsLockedPackage)(BOOL* value);
  STDMETHOD(get_IsRead)(BOOL* value);
  STDMETHOD(get_IsEncryptedContent)(BOOL* value);
  STDMETHOD(get_Timestamp)(DATE* value);
  STDMETHOD(get_TimestampSeconds)(DOUBLE* value);
  STDMETHOD(get_FileName)(BSTR* value);
  STDMETHOD(get_Title)(BSTR* value);
  STDMETHOD(get_DocumentDate)(DATE* value);
  STDMETHOD(get_DocumentNumber)(BSTR* value);
  STDMETHOD(get_PathURL)(BSTR* value);
  STDMETHOD(get_OrganizationId)(BSTR* value);
  STDMETHOD(get_OrganizationGuid)(BSTR* value);
  STDMETHOD(get_Organization)(IBox** value);
  STDMETHOD(get_Counteragent)(VARIANT* value);
  STDMETHOD(get_ProxyBox)(VARIANT* value);
  STDMETHOD(get_Department)(VARIANT* value);
  STDMETHOD(get_Department2)(VARIANT* value);
  STDMETHOD(get_FromDepartment)(VARIANT* value);
  STDMETHOD(get_FromDepartment2)(VARIANT* value);
  STDMETHOD(get_ToDepartment)(VARIANT* value);
  STDMETHOD(get_ToDepartment2)(VARIANT* value);
  STDMETHOD(get_ProxyDepartment)(VARIANT* value);
  STDMETHOD(get_ProxyDepartment2)(VARIANT* value);
  STDMETHOD(get_Direction)(BSTR* value);
  STDMETHOD(get_RouteId)(BSTR* value);
  STDMETHOD(get_EditingSettingId)(BSTR* value);
  STDMETHOD(get_DocumentId)(BSTR* value);
  STDMETHOD(get_OneSDocumentId)(BSTR* value);
  STDMETHOD(get_CustomDocumentId)(BSTR* value);
  STDMETHOD(get_InitialDocumentIds)(IValueCollection** value);
  STDMETHOD(get_SubordinateDocumentIds)(IValueCollection** value);
  STDMETHOD(get_DraftInfo)(VARIANT* value);
  STDMETHOD(get_Status)(BSTR* value);
  STDMETHOD(get_DocflowStatus)(IDocflowStatus** value);
  STDMETHOD(get_RevocationStatus)(BSTR* value);
  STDMETHOD(get_ResolutionStatus)(VARIANT* value);
  STDMETHOD(get_RoamingNotificationStatus)(BSTR* value);
  STDMETHOD(get_RoamingNotificationStatusDescription)(BSTR* value);
  STDMETHOD(get_SenderSignatureStatus)(BSTR* value);
  STDMETHOD(get_ProxySignatureStatus)(BSTR* value);
  STDMETHOD(get_RecipientResponseStatus)(BSTR* value);
  STDMETHOD(get_CustomData)(IValueCollection** value);
  STDMETHOD(get_Metadata)(IValueCollection** value);
  STDMETHOD(get_RecipientReceiptMetadata)(IRecipientReceiptMetadata** value);
  STDMETHOD(get_SenderReceiptMetadata)(ISenderReceiptMetadata** value);
  STDMETHOD(get_ConfirmationMetadata)(IConfirmationMetadata** value);
  STDMETHOD(get_AmendmentRequestMetadata)(IAmendmentRequestMetadata** value);
  STDMETHOD(get_LastExternalStatuses)(IValueCollection** value);
  STDMETHOD(get_NeedReceipts)(BOOL* value);
  STDMETHOD(GetContent)(VARIANT* result);
  STDMETHOD(GetContentAsync)(IAsyncResult** result);
  STDMETHOD(GetBuyerContent)(VARIANT* result);
  STDMETHOD(GetDynamicContent)(BSTR title_index, VARIANT* result);
  STDMETHOD(GetBase64Content)(BSTR title_index, BSTR* result);
  STDMETHOD(GetBase64ContentAsync)(BSTR title_index, IAsyncResult** result);
  STDMETHOD(SaveContent)(BSTR FileName);
  STDMETHOD(SaveSenderContent)(BSTR FileName);
  STDMETHOD(SaveBuyerContent)(BSTR FileName);
  STDMETHOD(SaveAllContent)(BSTR path, BOOL with_protocol);
  STDMETHOD(SaveAllContentAsync)(BSTR path, BOOL with_protocol, IAsyncResult** result);
  STDMETHOD(SaveAllContentZip)(BSTR file_path);
  STDMETHOD(SaveAllContentZipAsync)(BSTR file_path, IAsyncResult** result);
  STDMETHOD(GetAnyComment)(BSTR comment_type, BSTR* result);
  STDMETHOD(GetComment)(BSTR* result);
  STDMETHOD(GetRejectionComment)(BSTR* result);
  STDMETHOD(GetAmendmentRequestedComment)(BSTR* result);
  STDMETHOD(SendReceiptsAsync)(IAsyncResult** result);
  STDMETHOD(SendReceiptsWithPowerOfAttorney)(VARIANT poa_info, IAsyncResult** result);
  STDMETHOD(Approve)(BSTR comment);
  STDMETHOD(Disapprove)(BSTR comment);
  STDMETHOD(Move)(BSTR departmentId);
  STDMETHOD(AssignToResolutionRoute)(BSTR route_id, BSTR comment);
  STDMETHOD(RemoveFromResolutionRoute)(BSTR route_id, BSTR comment);
  STDMETHOD(Delete)();
  STDMETHOD(MarkAsRead)();
  STDMETHOD(SetOneSDocumentId)(BSTR external_code);
  STDMETHOD(ReSetOneSDocumentId)();
  STDMETHOD(AddSubordinateOneSDocumentId)(BSTR doc_id);
  STDMETHOD(RemoveSubordinateOneSDocumentId)(BSTR doc_id);
  STDMETHOD(DetectCustomPrintForm)(BOOL* result);
  STDMETHOD(GetResolutions)(IValueCollection** result);
  STDMETHOD(GetResolutionRequests)(IValueCollection** result);
  STDMETHOD(GetResolutionRequestDenials)(IValueCollection** result);
  STDMETHOD(GetPrintForm)(BSTR FileName, INT timeout);
  STDMETHOD(GetSenderSignature)(VARIANT* result);
  STDMETHOD(GetRecipientSignature)(VARIANT* result);
  STDMETHOD(GetBase64Signature)(BSTR title_index, BSTR* result);
  STDMETHOD(GetBase64OriginalSignature)(BSTR title_index, BSTR* result);
  STDMETHOD(GetDocumentPackage)(IDocumentPackage** result);
  STDMETHOD(GetPackageDocuments)(BOOL auto_detect_cpf, IValueCollection** result);
  STDMETHOD(GetExternalStatuses)(IValueCollection** result);
  STDMETHOD(GetPowersOfAttorney)(IValueCollection** result);
  STDMETHOD(CreateReplySendTask)(BSTR Type, IReplySendTask** result);
  STDMETHOD(CreateReplySendTask2)(BSTR Type, IReplySendTask2** result);
  STDMETHOD(CreateOutDocumentSignTask)(IOutDocumentSignTask** result);
  STDMETHOD(CreateResolutionRequestTask)(IResolutionRequestTask** result);
  STDMETHOD(CreateCustomDataPatchTask)(ICustomDataPatchTask** result);
  STDMETHOD(get_HasCustomPrintForm)(BOOL* value);
  STDMETHOD(get_Resolutions)(IValueCollection** value);
  STDMETHOD(get_ResolutionRequests)(IValueCollection** value);
  STDMETHOD(get_ResolutionRequestDenials)(IValueCollection** value);
  STDMETHOD(SendRevocationRequest)(BSTR comment);

  // The document object of the document's class (chosen by its type named
  // id; CDocument for any other name), a new one on every call. A null
  // document raises E_UNSUPPORTED_DOCUMENT_TYPE.
  static ATL::CComPtr<IDocumentBase> CreateDocumentObject(const DocumentPtr& document, const BoxContextPtr& boxContext);

  // Fills a new object: called once, by the Wrap helpers, before the object
  // is handed out.
  void Init(DocumentPtr document, BoxContextPtr boxContext);

  // A member's HRESULT for the exception that ended it; the error
  // information names IDocumentBase whatever the object's class.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context);

  // Empties the cached children that are made from the core document on
  // first use; the counteragent, proxy box and metadata stay.
  void ResetCachedChildren();

 protected:
  // The core document, taken once per member call.
  DocumentPtr Document() const;
  // Replaces the core document from any thread while the object lives; a
  // call after the object is gone does nothing.
  std::function<void(const DocumentPtr&)> DocumentReplacer() const;

 private:
  // The core document and the lock that guards it, shared with the
  // background work that may replace it. Made by the first DocumentReplacer:
  // until then the document is the one the object was made on, and the
  // objects of a listing, which are never replaced, keep no slot and no lock.
  struct CurrentDocument : std::enable_shared_from_this<CurrentDocument> {
    std::mutex lock;
    DocumentPtr document;
  };
  // The slot, made at most once; the first published stays.
  CurrentDocument& Slot() const;
  // The usage event of a counted member, sent before its work.
  void SendStatistic(std::string_view action) const;
  // The receipts loop started in the background; the result goes to the host.
  HRESULT StartReceipts(std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                        IAsyncResult** result);
  HRESULT SignatureMember(const char16_t* context, int titleIndex, ATL::CComPtr<ISignature>& slot, VARIANT* result);
  // The cached parties, made on their first read.
  ATL::CComPtr<IBoxInfo>& Counteragent();
  ATL::CComPtr<IBoxInfo>& ProxyBox();

  // An object made on first use and owned here. Threads that race to make
  // it each build one and the first published stays, so that no lock is
  // kept in every object of a long listing for it.
  template <class T>
  class FirstMade {
   public:
    FirstMade() = default;
    FirstMade(const FirstMade&) = delete;
    FirstMade& operator=(const FirstMade&) = delete;
    ~FirstMade() { std::default_delete<T>()(made.load(std::memory_order_acquire)); }
    // The object, if it has been made.
    T* IfMade() const { return made.load(std::memory_order_acquire); }
    template <class... Args>
    T& Get(Args&&... args) const {
      T* published = made.load(std::memory_order_acquire);
      if (published) return *published;
      auto fresh = std::make_unique<T>(std::forward<Args>(args)...);
      if (made.compare_exchange_strong(published, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *fresh.release();
      return *published;
    }

   private:
    mutable std::atomic<T*> made{nullptr};
  };

  // A helper over the box context, made by the first member that uses it:
  // most objects of a long listing never call one. A helper only holds the
  // box context, so a spare made by a race is simply dropped.
  template <class Helper>
  class MadeOnFirstUse {
   public:
    explicit MadeOnFirstUse(const BoxContextPtr& context) : context(context) {}
    Helper* operator->() const { return &helper.Get(context); }
    Helper& operator*() const { return helper.Get(context); }

   private:
    const BoxContextPtr& context;
    FirstMade<Helper> helper;
  };

  mutable std::atomic<CurrentDocument*> current{nullptr};
  // Owns the slot that `current` points to; written once, by its maker.
  mutable std::shared_ptr<CurrentDocument> currentOwner;
  BoxContextPtr boxContext;
  // The document the object was made on.
  DocumentPtr made;
  MadeOnFirstUse<core::zendra::document::DocumentOperations> operations;
  MadeOnFirstUse<core::zendra::document::DocumentContext> documentContext;

  // The cached children, in a block made with the first of them: most
  // objects of a long listing never make one. Released in reverse order.
  struct Children {
    ATL::CComPtr<IValueCollection> resolutions;
    ATL::CComPtr<IValueCollection> resolutionRequests;
    ATL::CComPtr<IValueCollection> resolutionRequestDenials;
    ATL::CComPtr<IValueCollection> lastExternalStatuses;
    ATL::CComPtr<IBoxInfo> counteragent;
    ATL::CComPtr<IBoxInfo> proxyBox;
    ATL::CComPtr<IValueCollection> metadata;
    ATL::CComPtr<IRecipientReceiptMetadata> recipientReceiptMetadata;
    ATL::CComPtr<ISenderReceiptMetadata> senderReceiptMetadata;
    ATL::CComPtr<IConfirmationMetadata> confirmationMetadata;
    ATL::CComPtr<IAmendmentRequestMetadata> amendmentRequestMetadata;
    ATL::CComPtr<IDocflowStatus> docflowStatus;
    ATL::CComPtr<ISignature> senderSignature;
    ATL::CComPtr<ISignature> recipientSignature;
    ATL::CComPtr<IFlatDocumentTypeInfo> typeInfo;
  };
  // The block, made at most once. Last, so that it is freed before the
  // other members.
  Children& Cached() { return children.Get(); }
  FirstMade<Children> children;
};

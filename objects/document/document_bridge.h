/*
 * Puts the IDocumentBase members onto each document class's own interface, so a script calling by
 * name through IDispatch and a client calling the vtable both end up in CDocumentBase.
 * IDispatchImpl answers a late-bound call by looking the name up in the type library and invoking
 * the vtable entry, which is one of the forwarders below. CDocumentBase is inherited protected, so
 * outside code reaches it only through the interfaces, the re-exported Init and the
 * IDocumentHolder view. Calls that CDocumentBase makes through its own virtuals land back on these
 * forwarders, and from there on its own implementation.
 */
#pragma once

// The bridge that gives a document class its IDocumentBase members: it
// implements the class's dual interface IX over the component's type
// library, contains the one implementation CDocumentBase, and forwards each
// of the 112 members to it. A forwarder has the member's name and signature,
// so it overrides the interface's entry and CDocumentBase's virtual at once;
// it calls CDocumentBase's implementation non-virtually and passes arguments
// and result through untouched.
//
// The forwarders are instantiated for the fifteen document classes in one
// translation unit (document_classes.cpp); document_classes.h declares those
// instantiations extern.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/document/document_base.h"
#include "objects/document/document_holder.h"

// Every pure virtual of IX needs a body here or in the class built on this bridge, or that class
// stays abstract and cannot be created. A forwarder whose signature drifts from the interface will
// not compile, because of override. The order of the forwarders does not matter, since the vtable
// layout comes from IX's declaration.
template <class IX>
class CDocumentBaseBridge
    : public ATL::IDispatchImpl<IX, kIidOf<IX>, &ATL::CAtlModule::m_libid, 0xFFFF, 0xFFFF, ATL::CComTypeInfoHolder>,
      protected CDocumentBase,
      public IDocumentHolder {
 public:
  using CDocumentBase::Init;

  // Init, re-exported above, is the member that WrapDocument calls right after creating the
  // object. This override is the other way in from outside: it hands out the shared pointer
  // itself, so an IDocumentHolder caller shares ownership of the core document with this object.
  std::shared_ptr<core::zendra::document::Document> GetDocument() override { return CDocumentBase::Document(); }

  // What the private IZendraOwnObject hands out besides the object itself.
  void* BridgedObjectOf(REFIID iid) noexcept {
    // Only IID_IDocumentHolder is answered. The static_cast moves this to the IDocumentHolder
    // subobject, whose address under multiple inheritance differs from that of the other bases.
    // Every other iid gets nullptr.
    return iid == IID_IDocumentHolder ? static_cast<IDocumentHolder*>(this) : nullptr;
  }

  // The CDocumentBase:: qualifier is what stops recursion. An unqualified get_Type would dispatch
  // back to this very override, which overrides CDocumentBase's virtual too, and would call itself
  // without end.
  STDMETHOD(get_Type)(BSTR* value) override { return CDocumentBase::get_Type(value); }
  STDMETHOD(get_TypeNamedId)(BSTR* value) override { return CDocumentBase::get_TypeNamedId(value); }
  STDMETHOD(get_AttachmentVersion)(BSTR* value) override { return CDocumentBase::get_AttachmentVersion(value); }
  STDMETHOD(get_Version)(BSTR* value) override { return CDocumentBase::get_Version(value); }
  // The first successful read wraps the type record and keeps it in the cached children. A
  // document without a type record fails with E_UNSUPPORTED_DOCUMENT_TYPE. The statistic is sent
  // on every read, cached or not.
  STDMETHOD(get_TypeInfo)(IFlatDocumentTypeInfo** value) override { return CDocumentBase::get_TypeInfo(value); }
  STDMETHOD(get_DocumentFunction)(BSTR* value) override { return CDocumentBase::get_DocumentFunction(value); }
  STDMETHOD(get_WorkflowId)(INT* value) override { return CDocumentBase::get_WorkflowId(value); }
  // BOOL outs such as this one hold TRUE or FALSE, unlike the VARIANT_BOOL flags that some
  // document classes add.
  STDMETHOD(get_isDeleted)(BOOL* value) override { return CDocumentBase::get_isDeleted(value); }
  STDMETHOD(get_IsTest)(BOOL* value) override { return CDocumentBase::get_IsTest(value); }
  STDMETHOD(get_PackageId)(BSTR* value) override { return CDocumentBase::get_PackageId(value); }
  STDMETHOD(get_IsLockedPackage)(BOOL* value) override { return CDocumentBase::get_IsLockedPackage(value); }
  STDMETHOD(get_IsRead)(BOOL* value) override { return CDocumentBase::get_IsRead(value); }
  STDMETHOD(get_IsEncryptedContent)(BOOL* value) override { return CDocumentBase::get_IsEncryptedContent(value); }
  STDMETHOD(get_Timestamp)(DATE* value) override { return CDocumentBase::get_Timestamp(value); }
  STDMETHOD(get_TimestampSeconds)(DOUBLE* value) override { return CDocumentBase::get_TimestampSeconds(value); }
  STDMETHOD(get_FileName)(BSTR* value) override { return CDocumentBase::get_FileName(value); }
  STDMETHOD(get_Title)(BSTR* value) override { return CDocumentBase::get_Title(value); }
  STDMETHOD(get_DocumentDate)(DATE* value) override { return CDocumentBase::get_DocumentDate(value); }
  STDMETHOD(get_DocumentNumber)(BSTR* value) override { return CDocumentBase::get_DocumentNumber(value); }
  STDMETHOD(get_PathURL)(BSTR* value) override { return CDocumentBase::get_PathURL(value); }
  STDMETHOD(get_OrganizationId)(BSTR* value) override { return CDocumentBase::get_OrganizationId(value); }
  STDMETHOD(get_OrganizationGuid)(BSTR* value) override { return CDocumentBase::get_OrganizationGuid(value); }
  STDMETHOD(get_Organization)(IBox** value) override { return CDocumentBase::get_Organization(value); }
  STDMETHOD(get_Counteragent)(VARIANT* value) override { return CDocumentBase::get_Counteragent(value); }
  STDMETHOD(get_ProxyBox)(VARIANT* value) override { return CDocumentBase::get_ProxyBox(value); }
  STDMETHOD(get_Department)(VARIANT* value) override { return CDocumentBase::get_Department(value); }
  STDMETHOD(get_Department2)(VARIANT* value) override { return CDocumentBase::get_Department2(value); }
  STDMETHOD(get_FromDepartment)(VARIANT* value) override { return CDocumentBase::get_FromDepartment(value); }
  STDMETHOD(get_FromDepartment2)(VARIANT* value) override { return CDocumentBase::get_FromDepartment2(value); }
  STDMETHOD(get_ToDepartment)(VARIANT* value) override { return CDocumentBase::get_ToDepartment(value); }
  STDMETHOD(get_ToDepartment2)(VARIANT* value) override { return CDocumentBase::get_ToDepartment2(value); }
  STDMETHOD(get_ProxyDepartment)(VARIANT* value) override { return CDocumentBase::get_ProxyDepartment(value); }
  STDMETHOD(get_ProxyDepartment2)(VARIANT* value) override { return CDocumentBase::get_ProxyDepartment2(value); }
  STDMETHOD(get_Direction)(BSTR* value) override { return CDocumentBase::get_Direction(value); }
  STDMETHOD(get_RouteId)(BSTR* value) override { return CDocumentBase::get_RouteId(value); }
  STDMETHOD(get_EditingSettingId)(BSTR* value) override { return CDocumentBase::get_EditingSettingId(value); }
  STDMETHOD(get_DocumentId)(BSTR* value) override { return CDocumentBase::get_DocumentId(value); }
  STDMETHOD(get_OneSDocumentId)(BSTR* value) override { return CDocumentBase::get_OneSDocumentId(value); }
  STDMETHOD(get_CustomDocumentId)(BSTR* value) override { return CDocumentBase::get_CustomDocumentId(value); }
  STDMETHOD(get_InitialDocumentIds)(IValueCollection** value) override {
    return CDocumentBase::get_InitialDocumentIds(value);
  }
  STDMETHOD(get_SubordinateDocumentIds)(IValueCollection** value) override {
    return CDocumentBase::get_SubordinateDocumentIds(value);
  }
  STDMETHOD(get_DraftInfo)(VARIANT* value) override { return CDocumentBase::get_DraftInfo(value); }
  STDMETHOD(get_Status)(BSTR* value) override { return CDocumentBase::get_Status(value); }
  STDMETHOD(get_DocflowStatus)(IDocflowStatus** value) override { return CDocumentBase::get_DocflowStatus(value); }
  STDMETHOD(get_RevocationStatus)(BSTR* value) override { return CDocumentBase::get_RevocationStatus(value); }
  // When the document has no resolution status record, the VARIANT holds a null IDispatch rather
  // than the call failing.
  STDMETHOD(get_ResolutionStatus)(VARIANT* value) override { return CDocumentBase::get_ResolutionStatus(value); }
  STDMETHOD(get_RoamingNotificationStatus)(BSTR* value) override {
    return CDocumentBase::get_RoamingNotificationStatus(value);
  }
  STDMETHOD(get_RoamingNotificationStatusDescription)(BSTR* value) override {
    return CDocumentBase::get_RoamingNotificationStatusDescription(value);
  }
  STDMETHOD(get_SenderSignatureStatus)(BSTR* value) override { return CDocumentBase::get_SenderSignatureStatus(value); }
  STDMETHOD(get_ProxySignatureStatus)(BSTR* value) override { return CDocumentBase::get_ProxySignatureStatus(value); }
  STDMETHOD(get_RecipientResponseStatus)(BSTR* value) override {
    return CDocumentBase::get_RecipientResponseStatus(value);
  }
  // Built anew from the document's custom data on each read, unlike the cached resolution lists
  // further down.
  STDMETHOD(get_CustomData)(IValueCollection** value) override { return CDocumentBase::get_CustomData(value); }
  STDMETHOD(get_Metadata)(IValueCollection** value) override { return CDocumentBase::get_Metadata(value); }
  STDMETHOD(get_RecipientReceiptMetadata)(IRecipientReceiptMetadata** value) override {
    return CDocumentBase::get_RecipientReceiptMetadata(value);
  }
  STDMETHOD(get_SenderReceiptMetadata)(ISenderReceiptMetadata** value) override {
    return CDocumentBase::get_SenderReceiptMetadata(value);
  }
  STDMETHOD(get_ConfirmationMetadata)(IConfirmationMetadata** value) override {
    return CDocumentBase::get_ConfirmationMetadata(value);
  }
  STDMETHOD(get_AmendmentRequestMetadata)(IAmendmentRequestMetadata** value) override {
    return CDocumentBase::get_AmendmentRequestMetadata(value);
  }
  STDMETHOD(get_LastExternalStatuses)(IValueCollection** value) override {
    return CDocumentBase::get_LastExternalStatuses(value);
  }
  STDMETHOD(get_NeedReceipts)(BOOL* value) override { return CDocumentBase::get_NeedReceipts(value); }
  STDMETHOD(GetContent)(VARIANT* result) override { return CDocumentBase::GetContent(result); }
  STDMETHOD(GetContentAsync)(IAsyncResult** result) override { return CDocumentBase::GetContentAsync(result); }
  STDMETHOD(GetBuyerContent)(VARIANT* result) override { return CDocumentBase::GetBuyerContent(result); }
  // title_index is a COM in-parameter, so it stays owned by the caller; the forwarder neither
  // frees nor keeps it.
  STDMETHOD(GetDynamicContent)(BSTR title_index, VARIANT* result) override {
    return CDocumentBase::GetDynamicContent(title_index, result);
  }
  STDMETHOD(GetBase64Content)(BSTR title_index, BSTR* result) override {
    return CDocumentBase::GetBase64Content(title_index, result);
  }
  STDMETHOD(GetBase64ContentAsync)(BSTR title_index, IAsyncResult** result) override {
    return CDocumentBase::GetBase64ContentAsync(title_index, result);
  }
  STDMETHOD(SaveContent)(BSTR FileName) override { return CDocumentBase::SaveContent(FileName); }
  STDMETHOD(SaveSenderContent)(BSTR FileName) override { return CDocumentBase::SaveSenderContent(FileName); }
  STDMETHOD(SaveBuyerContent)(BSTR FileName) override { return CDocumentBase::SaveBuyerContent(FileName); }
  STDMETHOD(SaveAllContent)(BSTR path, BOOL with_protocol) override {
    return CDocumentBase::SaveAllContent(path, with_protocol);
  }
  STDMETHOD(SaveAllContentAsync)(BSTR path, BOOL with_protocol, IAsyncResult** result) override {
    return CDocumentBase::SaveAllContentAsync(path, with_protocol, result);
  }
  STDMETHOD(SaveAllContentZip)(BSTR file_path) override { return CDocumentBase::SaveAllContentZip(file_path); }
  STDMETHOD(SaveAllContentZipAsync)(BSTR file_path, IAsyncResult** result) override {
    return CDocumentBase::SaveAllContentZipAsync(file_path, result);
  }
  STDMETHOD(GetAnyComment)(BSTR comment_type, BSTR* result) override {
    return CDocumentBase::GetAnyComment(comment_type, result);
  }
  STDMETHOD(GetComment)(BSTR* result) override { return CDocumentBase::GetComment(result); }
  STDMETHOD(GetRejectionComment)(BSTR* result) override { return CDocumentBase::GetRejectionComment(result); }
  STDMETHOD(GetAmendmentRequestedComment)(BSTR* result) override {
    return CDocumentBase::GetAmendmentRequestedComment(result);
  }
  STDMETHOD(SendReceiptsAsync)(IAsyncResult** result) override { return CDocumentBase::SendReceiptsAsync(result); }
  STDMETHOD(SendReceiptsWithPowerOfAttorney)(VARIANT poa_info, IAsyncResult** result) override {
    return CDocumentBase::SendReceiptsWithPowerOfAttorney(poa_info, result);
  }
  STDMETHOD(Approve)(BSTR comment) override { return CDocumentBase::Approve(comment); }
  STDMETHOD(Disapprove)(BSTR comment) override { return CDocumentBase::Disapprove(comment); }
  STDMETHOD(Move)(BSTR departmentId) override { return CDocumentBase::Move(departmentId); }
  STDMETHOD(AssignToResolutionRoute)(BSTR route_id, BSTR comment) override {
    return CDocumentBase::AssignToResolutionRoute(route_id, comment);
  }
  STDMETHOD(RemoveFromResolutionRoute)(BSTR route_id, BSTR comment) override {
    return CDocumentBase::RemoveFromResolutionRoute(route_id, comment);
  }
  STDMETHOD(Delete)() override { return CDocumentBase::Delete(); }
  STDMETHOD(MarkAsRead)() override { return CDocumentBase::MarkAsRead(); }
  STDMETHOD(SetOneSDocumentId)(BSTR external_code) override { return CDocumentBase::SetOneSDocumentId(external_code); }
  STDMETHOD(ReSetOneSDocumentId)() override { return CDocumentBase::ReSetOneSDocumentId(); }
  STDMETHOD(AddSubordinateOneSDocumentId)(BSTR doc_id) override {
    return CDocumentBase::AddSubordinateOneSDocumentId(doc_id);
  }
  STDMETHOD(RemoveSubordinateOneSDocumentId)(BSTR doc_id) override {
    return CDocumentBase::RemoveSubordinateOneSDocumentId(doc_id);
  }
  STDMETHOD(DetectCustomPrintForm)(BOOL* result) override { return CDocumentBase::DetectCustomPrintForm(result); }
  // Each of these three lists is built from the document's timeline on the first call, one wrapper
  // per event of its kind, and kept in the cached children. Later calls hand back the same
  // collection object, even if the timeline has grown since.
  STDMETHOD(GetResolutions)(IValueCollection** result) override { return CDocumentBase::GetResolutions(result); }
  STDMETHOD(GetResolutionRequests)(IValueCollection** result) override {
    return CDocumentBase::GetResolutionRequests(result);
  }
  STDMETHOD(GetResolutionRequestDenials)(IValueCollection** result) override {
    return CDocumentBase::GetResolutionRequestDenials(result);
  }
  STDMETHOD(GetPrintForm)(BSTR FileName, INT timeout) override {
    return CDocumentBase::GetPrintForm(FileName, timeout);
  }
  STDMETHOD(GetSenderSignature)(VARIANT* result) override { return CDocumentBase::GetSenderSignature(result); }
  STDMETHOD(GetRecipientSignature)(VARIANT* result) override { return CDocumentBase::GetRecipientSignature(result); }
  STDMETHOD(GetBase64Signature)(BSTR title_index, BSTR* result) override {
    return CDocumentBase::GetBase64Signature(title_index, result);
  }
  STDMETHOD(GetBase64OriginalSignature)(BSTR title_index, BSTR* result) override {
    return CDocumentBase::GetBase64OriginalSignature(title_index, result);
  }
  STDMETHOD(GetDocumentPackage)(IDocumentPackage** result) override {
    return CDocumentBase::GetDocumentPackage(result);
  }
  STDMETHOD(GetPackageDocuments)(BOOL auto_detect_cpf, IValueCollection** result) override {
    return CDocumentBase::GetPackageDocuments(auto_detect_cpf, result);
  }
  STDMETHOD(GetExternalStatuses)(IValueCollection** result) override {
    return CDocumentBase::GetExternalStatuses(result);
  }
  STDMETHOD(GetPowersOfAttorney)(IValueCollection** result) override {
    return CDocumentBase::GetPowersOfAttorney(result);
  }
  STDMETHOD(CreateReplySendTask)(BSTR Type, IReplySendTask** result) override {
    return CDocumentBase::CreateReplySendTask(Type, result);
  }
  STDMETHOD(CreateReplySendTask2)(BSTR Type, IReplySendTask2** result) override {
    return CDocumentBase::CreateReplySendTask2(Type, result);
  }
  // CDocumentBase gives a new sign task over a one-document list on each call.
  STDMETHOD(CreateOutDocumentSignTask)(IOutDocumentSignTask** result) override {
    return CDocumentBase::CreateOutDocumentSignTask(result);
  }
  // Like the sign task, this task is given a list holding only this document, while the custom
  // data patch task below is given the document itself.
  STDMETHOD(CreateResolutionRequestTask)(IResolutionRequestTask** result) override {
    return CDocumentBase::CreateResolutionRequestTask(result);
  }
  STDMETHOD(CreateCustomDataPatchTask)(ICustomDataPatchTask** result) override {
    return CDocumentBase::CreateCustomDataPatchTask(result);
  }
  STDMETHOD(get_HasCustomPrintForm)(BOOL* value) override { return CDocumentBase::get_HasCustomPrintForm(value); }
  // The path runs from this forwarder to CDocumentBase::get_Resolutions, which sends its statistic
  // and then calls GetResolutions through the vtable. That call lands on the forwarder above and
  // from there on CDocumentBase::GetResolutions. If the statistic step fails, its HRESULT is
  // returned and the list is not read.
  STDMETHOD(get_Resolutions)(IValueCollection** value) override { return CDocumentBase::get_Resolutions(value); }
  // The same two-step path as Resolutions, ending at GetResolutionRequests. A failure while
  // building the list is reported under DocumentBase.GetResolutionRequests, not under this
  // property's name.
  STDMETHOD(get_ResolutionRequests)(IValueCollection** value) override {
    return CDocumentBase::get_ResolutionRequests(value);
  }
  // The same path again, with list failures reported under
  // DocumentBase.GetResolutionRequestDenials.
  STDMETHOD(get_ResolutionRequestDenials)(IValueCollection** value) override {
    return CDocumentBase::get_ResolutionRequestDenials(value);
  }
  STDMETHOD(SendRevocationRequest)(BSTR comment) override { return CDocumentBase::SendRevocationRequest(comment); }
};

/*
 * CBox exposes one box to the host as IBox and keeps the box context that every member reads from
 * or passes on. Each member runs its body through RunMember under a "Box.<member>" label. Errors
 * thrown in the body, such as the not-an-admin refusal, are left to RunMember. The "metric"
 * members call SendUsageEvent first and then do their work. The document type catalogues are built
 * on first use and kept in fields, so later calls return the same collection.
 */
#pragma once

// One box of one of the user's organizations, bound to one box context: the
// box's card, its head department and certificate, the session it was opened
// in, and the box-level operations.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
class BoxOperations;
class EventOperations;
}  // namespace core::zendra::api

// Instances come from the static Wrap, which returns the IBox interface pointer rather than the
// implementation.
class CBox : public ComClassBase<CBox, IBox> {
 public:
  // Asks the service for nothing: every value comes from the context's records.
  static ATL::CComPtr<IBox> Wrap(std::shared_ptr<core::zendra::api::BoxContext> context);

  ~CBox();

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_DepartmentsTree)(IDepartment** value) override;
  STDMETHOD(get_FnsParticipantId)(BSTR* value) override;
  STDMETHOD(get_FnsRegistrationDate)(DATE* value) override;
  STDMETHOD(get_Guid)(BSTR* value) override;
  STDMETHOD(get_IsTest)(BOOL* value) override;
  STDMETHOD(get_IsPilot)(BOOL* value) override;
  STDMETHOD(get_IsLiquidated)(BOOL* value) override;
  STDMETHOD(get_MyEmployee)(IMyEmployee** value) override;
  STDMETHOD(GetDocumentById)(BSTR DocumentId, BOOL with_external_id, IDocumentBase** result) override;
  STDMETHOD(GetDocumentsTask)(ISearchDocumentTask** result) override;
  STDMETHOD(CreatePackageSendTask2)(IPackageSendTask2** result) override;
  STDMETHOD(GetReceiptGenerationProcess)(IMagic** result) override;
  STDMETHOD(RestoreDocument)(BSTR document_id) override;
  STDMETHOD(RecycleDraft)(BSTR message_id) override;
  // Reads through eventOperations from the given event id; each record is wrapped as an IBoxEvent
  // that shares this box's context.
  STDMETHOD(GetDocumentEventList)(BSTR eventId, IValueCollection** result) override;
  STDMETHOD(GetTemplate)(BSTR TemplateId, ITemplate** result) override;
  STDMETHOD(CreateTemplateSendTask)(ITemplateSendTask** result) override;
  STDMETHOD(CreateTransformTemplateTask)(BSTR template_id, ITransformTemplateTask** result) override;
  STDMETHOD(GetCounteragentById)(BSTR BoxId, ICounteragentBox** result) override;
  STDMETHOD(GetCounteragentByOrgId)(BSTR orgId, ICounteragentBox** result) override;
  STDMETHOD(GetCounteragentByFNSParticipantId)(BSTR FnsParticipantId, ICounteragentBox** result) override;
  STDMETHOD(GetCounteragentListByStatus)(BSTR Status, IValueCollection** result) override;
  STDMETHOD(GetCounteragentListByStatusAsync)(BSTR Status, IAsyncResult** result) override;
  STDMETHOD(GetCounteragentListByInnKpp)(BSTR Inn, BSTR Kpp, IValueCollection** result) override;
  STDMETHOD(GetCounteragentListByInnKppAsync)(BSTR Inn, BSTR Kpp, IAsyncResult** result) override;
  STDMETHOD(GetCounteragentListByInnList)(BSTR innList, IAsyncResult** result) override;
  // Checks the path length before anything else; a null path yields a task with an empty file
  // text.
  STDMETHOD(CreateAcquireCounteragentTask)(BSTR path, IAcquireCounteragentTask** result) override;
  // Refused with E_ZENDRA_CLIENT_YOU_ARE_NOT_AN_ADMIN unless the box's own employee exists, has a
  // permissions block and IsAdministrator is true.
  STDMETHOD(CreateAdminTools)(IAdminTools** result) override;
  // Cached in documentTypes and sends no usage event.
  STDMETHOD(GetDocumentTypes)(IValueCollection** result) override;
  // Cached in flatDocumentTypes, yet the usage event is sent on every call, cached or not.
  STDMETHOD(GetFlatDocumentTypes)(IValueCollection** result) override;
  // Never cached: each call looks up the type, function and version triple through the context.
  STDMETHOD(GetDocumentType)(BSTR Type, BSTR Function, BSTR doc_version, IFlatDocumentTypeInfo** result) override;
  STDMETHOD(GetFeatures)(IValueCollection** result) override;
  STDMETHOD(GetEmployees)(IValueCollection** result) override;
  STDMETHOD(GetResolutionRoutes)(IValueCollection** result) override;
  STDMETHOD(CreateDataTask)(IDataTask** result) override;
  STDMETHOD(RegisterPowerOfAttorneyById)(BSTR reg_number, BSTR issuer_inn, IAsyncResult** result) override;
  STDMETHOD(RegisterPowerOfAttorneyByContent)(BSTR base64_poa_xml, BSTR base64_poa_sig, IAsyncResult** result) override;
  STDMETHOD(SaveTitleDynamicContentXSD)
  (BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR file_path) override;
  STDMETHOD(GetBase64TitleDynamicContentXSD)
  (BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR* result) override;
  STDMETHOD(SaveSignersDynamicContentXSD)
  (BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR file_path) override;
  STDMETHOD(GetBase64SignersDynamicContentXSD)
  (BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR* result) override;
  STDMETHOD(CreatePatchTask)(IPatchTask** result) override;
  STDMETHOD(get_Departments)(IValueCollection** value) override;
  STDMETHOD(get_Certificate)(VARIANT* value) override;
  STDMETHOD(get_Login)(BSTR* value) override;
  STDMETHOD(get_AuthenticateType)(BSTR* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_EncryptedDocumentsAllowed)(BOOL* value) override;
  STDMETHOD(GetUsers)(IValueCollection** result) override;
  STDMETHOD(CreatePackageSendTask)(IPackageSendTask** result) override;
  STDMETHOD(SendFnsRegistrationMessage)(BSTR Thumbprint) override;
  STDMETHOD(GetUserPermissions)(IUserPermissions** result) override;
  STDMETHOD(CanSendInvoice)(BSTR thumbrint, BSTR* result) override;
  // Looks up the personal certificate by thumbprint, then asks boxOperations for the details of
  // that title type; each call builds a fresh result.
  STDMETHOD(GetExtendedSignerDetails2)
  (BSTR CertificateThumbprint, BSTR docTitleType, IExtendedSignerDetails** result) override;
  // Resolves the certificate by thumbprint now and hands it to the task together with the context.
  STDMETHOD(CreateSetExtendedSignerDetailsTask)
  (BSTR CertificateThumbprint, ISetExtendedSignerDetailsTask** result) override;
  STDMETHOD(SaveUserDataXSD)(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR file_path) override;
  STDMETHOD(GetBase64UserDataXSD)(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR* result) override;
  STDMETHOD(CreateSendDraftTask)(BSTR MessageId, ISendDraftTask** result) override;
  STDMETHOD(SetAndValidateAddressForCounteragent)
  (BSTR key1S, BSTR addressTypeKey, BOOL isForeign, BSTR zipCode, BSTR regionCode, BSTR territory, BSTR city,
   BSTR locality, BSTR street, BSTR building, BSTR block, BSTR apartment, IValueCollection** result) override;
  STDMETHOD(GetSentDocuments)(BSTR oneSDocumentIdList, BOOL returnDocumentId, IValueCollection** result) override;
  STDMETHOD(SetData)(BSTR Key, BSTR in_value) override;
  STDMETHOD(GetData)(BSTR Key, BSTR* result) override;
  STDMETHOD(GetAddressForCounteragent)(BSTR key1S, BSTR addressTypeKey, IContentAddress** result) override;
  STDMETHOD(CreateCertificateVerificationTask)(ICertificateVerificationTask** result) override;

 private:
  // The usage event of a "metric" member, sent before its work.
  void SendUsageEvent(const char* action) const;

  // Shared ownership: the same context is handed to each task, view and event object the box
  // creates, alongside the box itself.
  std::shared_ptr<core::zendra::api::BoxContext> context;
  // The box's event feed, with its message cache, for as long as the object lives.
  std::unique_ptr<core::zendra::api::EventOperations> eventOperations;
  // Serves the extended signer details request.
  std::unique_ptr<core::zendra::api::BoxOperations> boxOperations;
  ATL::CComPtr<ICertificateInfo> certificate;
  // The document type catalogue, built by the first call that succeeds.
  ATL::CComPtr<IValueCollection> documentTypes;
  // Same caching rule as documentTypes, filled by GetFlatDocumentTypes; a failed build leaves it
  // null so the next call tries again.
  ATL::CComPtr<IValueCollection> flatDocumentTypes;
  ATL::CComPtr<IValueCollection> resolutionRoutes;
  ATL::CComPtr<IDepartment> headDepartment;
};

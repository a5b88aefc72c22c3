/*
 * Declares Api, a facade whose public operations are all const and return a libhttp reply. The two
 * operations that fetch service-given URLs return an optional reply instead. Each operation takes
 * whatever one request needs: ids, strings, flags, byte blocks or a generated protobuf message.
 * Three private Call overloads differ only in the body they attach: none, raw bytes, or any
 * protobuf message viewed as MessageLite. CallHandedOut serves URLs returned by the service. Send
 * is the single step that passes a finished request to the shared client pointer, which is the
 * class's only state.
 */
#pragma once

// The client of the service's HTTP API: one operation per endpoint, each
// building its request from its row of the catalogue (endpoint_table.inc),
// sending it through the connection's client and returning the reply
// unexamined; the caller reads it with one reader of reply.h. An Api holds
// nothing but the shared client, so copies share it and any number of threads
// may call one Api at once.
//
// Messages and byte blocks are taken by value and gone when the call returns.
// Include the message's generated header to call an operation that takes it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/endpoint.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"

namespace google::protobuf {
// Only declared here, so the private Call overload can take any generated message by reference
// through its common base without this header pulling in protobuf's full headers.
class MessageLite;
}

namespace Zendra::Api::Proto {
// Message classes are declared, not defined. A by-value parameter of an incomplete type is legal
// in a declaration, but the definition and every call site need the complete type.
class AcquireCounteragentRequest;
class CustomPrintFormDetectionRequest;
class GetOrganizationsByInnListRequest;
class LoginPassword;
namespace Certificates {
class CertificateVerificationRequest;
}
namespace Docflow {
class GetDocflowBatchRequest;
class GetDocflowsByPacketIdRequest;
}  // namespace Docflow
namespace Documents {
class DocumentsMoveOperation;
}
namespace Employees::PowersOfAttorney {
class EmployeePowerOfAttorneyToUpdate;
}
namespace Events {
class DraftToSend;
class MessagePatchToPost;
class MessageToPost;
class PrepareDocumentsToSignRequest;
class TemplateToPost;
class TemplateTransformationToPost;
}  // namespace Events
namespace Invoicing {
// The seller-title types here are taken by const reference further down, unlike most messages,
// which are taken by value. The caller keeps ownership of those.
class AcceptanceCertificate552SellerTitleInfo;
class AcceptanceCertificateSellerTitleInfo;
class FnsRegistrationMessageInfo;
class InvoiceCorrectionInfo;
class InvoiceCorrectionRequestGenerationRequestV2;
class InvoiceInfo;
class ReceiptGenerationRequestV2;
class RevocationRequestInfo;
class SignatureRejectionGenerationRequestV2;
class Torg12SellerTitleInfo;
class TovTorgSellerTitleInfo;
class UniversalCorrectionDocumentSellerTitleInfo;
class UniversalTransferDocumentSellerTitleInfo;
namespace Signers {
class ExtendedSignerDetailsToPost;
}
}  // namespace Invoicing
namespace KeyValueStorage {
class KeyValueStorageApiGetRequest;
class KeyValueStorageApiPutRequest;
}  // namespace KeyValueStorage
namespace PowersOfAttorney {
class PowerOfAttorneyPrevalidateRequest;
class PowerOfAttorneyToRegister;
}  // namespace PowersOfAttorney
}  // namespace Zendra::Api::Proto

namespace core::zendra::api {

// Only declared; GetDocuments takes it by const reference, so its definition is needed only where
// the filter is built or read.
struct GetDocumentsFilter;

// Every public member is const and the sole data member is a shared pointer. Copying an Api
// therefore copies the pointer, and no call changes the object itself.
class Api {
 public:
  using Response = libhttp::HttpResponse;
  using Bytes = std::vector<std::byte>;
  using BoxId = id::BoxId;
  using OrgId = id::OrgId;

  // Explicit, so a client pointer never converts silently into an Api. The parameter shadows the
  // member, and the initializer moves the parameter into the member.
  explicit Api(std::shared_ptr<utils::http_transport::UpdatableHttpClient> client) : client(std::move(client)) {}

  // Sign-in and the session.
  Response AuthenticateByPassword(Zendra::Api::Proto::LoginPassword message) const;
  // The certificate is a byte block passed by value, so the caller can move its buffer in and
  // avoid a copy.
  Response AuthenticateByCertificate(Bytes certificate) const;
  // Both strings are taken by value, so temporaries are fine here.
  Response AuthenticateConfirm(std::string token, std::string thumbprint) const;
  Response VerifyThatUserHasAccessToAnyBox(Bytes certificate) const;
  Response GetMyUser() const;
  Response GetMyOrganizations() const;
  // INN and KPP are passed as owned strings.
  Response GetOrganizationsByInnKpp(std::string inn, std::string kpp) const;

  // Organizations, boxes, users and the key-value storage.
  Response GetBox(const BoxId& boxId) const;
  Response GetOrganizationByOrgId(const OrgId& orgId) const;
  Response GetOrganizationByFnsParticipantId(std::string fnsParticipantId) const;
  Response GetRoamingOperators(const BoxId& boxId) const;
  Response GetWorkflowsSettings(const BoxId& boxId) const;
  Response GetOrganizationFeatures(const BoxId& boxId) const;
  Response GetOrganizationUsers(const OrgId& orgId) const;
  Response GetMyEmployee(const BoxId& boxId) const;
  // The page number is unsigned 32-bit, so a negative page cannot be passed.
  Response GetEmployees(const BoxId& boxId, std::uint32_t page) const;
  Response GetResolutionRoutesForOrganization(const OrgId& orgId) const;
  Response GetDocumentTypes(const BoxId& boxId) const;
  // A URL the service handed out: resolved against the server URL and sent
  // only when it has the server's scheme, host and port (else
  // E_UNSUPPORTED_PARAMETER), so that the connection's Authorization header
  // never leaves for another origin. An empty URL sends nothing.
  std::optional<Response> GetSignersXsd(std::string_view signersXsdUrl) const;
  // Like GetSignersXsd, it takes the URL as a view and returns an optional reply. The caller's
  // string only has to live until the call returns.
  std::optional<Response> GetByUrl(std::string_view url) const;
  // The request message is moved in by value; the box id is read by reference.
  Response KeyValueStorageGet(Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiGetRequest message,
                              const BoxId& boxId) const;
  Response KeyValueStoragePut(Zendra::Api::Proto::KeyValueStorage::KeyValueStorageApiPutRequest message,
                              const BoxId& boxId) const;

  // Counteragents.
  Response GetCounteragent(const OrgId& myOrgId, const OrgId& counteragentOrgId) const;
  // The status and afterIndexKey are passed through as plain strings.
  Response GetCounteragents(const OrgId& myOrgId, std::string counteragentStatus, std::string afterIndexKey) const;
  Response GetCounteragentCertificates(const OrgId& myOrgId, const OrgId& counteragentOrgId) const;
  Response GetOrganizationsByInnList(Zendra::Api::Proto::GetOrganizationsByInnListRequest message,
                                     const OrgId& myOrgId) const;
  Response AcquireCounteragent(Zendra::Api::Proto::AcquireCounteragentRequest message, const OrgId& myOrgId) const;
  // Takes only the task id as a string; no organization id is passed.
  Response AcquireCounteragentResult(std::string taskId) const;
  // The comment text is an owned string alongside the two organization ids.
  Response BreakWithCounteragent(const OrgId& myOrgId, const OrgId& counteragentOrgId, std::string comment) const;

  // Documents and docflows.
  Response GetDocuments(const GetDocumentsFilter& filter) const;
  Response GetDocflows(Zendra::Api::Proto::Docflow::GetDocflowBatchRequest message, const BoxId& boxId) const;
  Response GetDocflowsByPacketId(Zendra::Api::Proto::Docflow::GetDocflowsByPacketIdRequest message,
                                 const BoxId& boxId) const;
  Response DetectCustomPrintForms(Zendra::Api::Proto::CustomPrintFormDetectionRequest message, const BoxId& boxId) const;

  // Messages, entities and events.
  Response GetMessage(const BoxId& boxId, std::string_view messageId, bool originalSignature, std::string entityId,
                      bool injectEntityContent) const;
  // With a sink, the body of the reply goes where the sink says (libhttp::BodySink).
  Response GetEntityContent(const BoxId& boxId, std::string_view messageId, std::string_view entityId,
                            libhttp::BodySink* sink = nullptr) const;
  // Both ids are views and must stay valid until the call returns.
  Response GetEvent(const BoxId& boxId, std::string_view eventId) const;
  // afterEventId is a view into the caller's string.
  Response GetNewEvents(const BoxId& boxId, std::string_view afterEventId) const;
  Response MarkAsRead(const BoxId& boxId, std::string messageId, std::string entityId) const;
  // Delete and Restore have the same parameters: box, message id and document id.
  Response Delete(const BoxId& boxId, std::string messageId, std::string documentId) const;
  Response Restore(const BoxId& boxId, std::string messageId, std::string documentId) const;
  // Has no box id parameter, so the request can be built only from the message and the operation's
  // row.
  Response MoveDocuments(Zendra::Api::Proto::Documents::DocumentsMoveOperation message) const;

  // Generated files and the shelf.
  Response GeneratePrintForm(const BoxId& boxId, std::string messageId, std::string documentId) const;
  Response GenerateDocumentProtocol(const BoxId& boxId, std::string messageId, std::string documentId) const;
  Response GenerateDocumentZip(const BoxId& boxId, std::string messageId, std::string documentId,
                               bool fullDocflow) const;
  // The shelf name alone identifies what is downloaded.
  Response ShelfDownload(std::string nameOnShelf) const;
  // Sends one part per call. partIndex gives its position and isLastPart marks the final one, so a
  // multi-part upload is a sequence of these calls.
  Response ShelfUpload(Bytes part, std::string nameOnShelf, std::uint32_t partIndex, bool isLastPart) const;

  // Seller titles generated from typed messages.
  Response GenerateAcceptanceCertificateXmlForSeller(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo& message,
      std::string_view documentVersion, bool disableValidation) const;
  // Same pattern as the other seller-title generators: message by const reference, version as a
  // view, and a flag to skip validation.
  Response GenerateAcceptanceCertificate552XmlForSeller(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo& message,
      std::string_view documentVersion, bool disableValidation) const;
  // Takes invoiceType where the other generators take documentVersion.
  Response GenerateInvoiceXml(const Zendra::Api::Proto::Invoicing::InvoiceInfo& message, std::string_view invoiceType,
                              bool disableValidation) const;
  Response GenerateInvoiceCorrectionXml(const Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo& message,
                                        std::string_view invoiceType, bool disableValidation) const;
  Response GenerateTorg12XmlForSeller(const Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo& message,
                                      std::string_view documentVersion, bool disableValidation) const;
  Response GenerateTovTorgXmlForSeller(const Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo& message,
                                       std::string_view documentVersion, bool disableValidation) const;
  Response GenerateUniversalTransferDocumentXmlForSeller(
      const Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo& message,
      std::string_view documentVersion, bool disableValidation) const;
  Response GenerateUniversalCorrectionDocumentXmlForSeller(
      const Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo& message,
      std::string_view documentVersion, bool disableValidation) const;

  // Other generated documents.
  Response GenerateTitleXml(Bytes userDataXml, const BoxId& boxId, std::string_view documentTypeNamedId,
                            std::string_view documentFunction, std::string_view documentVersion,
                            std::uint32_t titleIndex, std::string_view editingSettingId, bool disableValidation,
                            std::string letterId, std::string documentId) const;
  // The V2 request message is moved in by value alongside the box id.
  Response GenerateReceiptXml(Zendra::Api::Proto::Invoicing::ReceiptGenerationRequestV2 message,
                              const BoxId& boxId) const;
  Response GenerateInvoiceCorrectionRequestXml(
      Zendra::Api::Proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2 message, const BoxId& boxId) const;
  // Besides the box, takes owned strings for the message and the attachment.
  Response GenerateRevocationRequestXml(Zendra::Api::Proto::Invoicing::RevocationRequestInfo message,
                                        const BoxId& boxId, std::string messageId, std::string attachmentId) const;
  Response GenerateSignatureRejectionXml(Zendra::Api::Proto::Invoicing::SignatureRejectionGenerationRequestV2 message,
                                         const BoxId& boxId) const;

  // Parsing title XML. ParseTitleXml takes the four values it reads of the
  // document title's description.
  Response ParseTitleXml(Bytes titleXml, const BoxId& boxId, std::string_view documentTypeNamedId,
                         std::string_view documentFunction, std::string_view documentVersion,
                         std::uint32_t titleIndex) const;
  // Each parser takes the title XML as owned bytes plus the document version as a view.
  Response ParseAcceptanceCertificateSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  Response ParseAcceptanceCertificateBuyerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  Response ParseTorg12SellerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  Response ParseTorg12BuyerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  Response ParseUniversalTransferDocumentSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  Response ParseUniversalCorrectionDocumentSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const;
  // The two universal buyer-title parsers take no document version, only the XML bytes.
  Response ParseUniversalTransferDocumentBuyerTitleXml(Bytes titleXml) const;
  Response ParseUniversalCorrectionDocumentBuyerTitleXml(Bytes titleXml) const;

  // Extended signer details.
  Response GetExtendedSignerDetails(const BoxId& boxId, std::string thumbprint, std::int32_t documentTitleType) const;
  // Takes the thumbprint as a view, while GetExtendedSignerDetails takes it as an owned string.
  // documentTitleType is signed 32-bit in both.
  Response PostExtendedSignerDetails(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost message,
                                     const BoxId& boxId, std::string_view thumbprint,
                                     std::int32_t documentTitleType) const;

  // Posting.
  Response PostMessage(Zendra::Api::Proto::Events::MessageToPost message, std::string operationId) const;
  // Every posting operation in this group takes an operationId string next to its message.
  Response PostMessagePatch(Zendra::Api::Proto::Events::MessagePatchToPost message, std::string operationId) const;
  Response PostTemplate(Zendra::Api::Proto::Events::TemplateToPost message, std::string operationId) const;
  Response SendDraft(Zendra::Api::Proto::Events::DraftToSend message, std::string operationId) const;
  Response TransformTemplateToMessage(Zendra::Api::Proto::Events::TemplateTransformationToPost message,
                                      std::string operationId) const;
  // Takes the draft id as an owned string with the box.
  Response RecycleDraft(const BoxId& boxId, std::string draftId) const;
  // Takes only the message; no box id or operation id is passed.
  Response PrepareDocumentsToSign(Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest message) const;

  // Certificates and the tax service.
  Response VerifyCertificate(Zendra::Api::Proto::Certificates::CertificateVerificationRequest message,
                             const BoxId& boxId) const;
  // The certificate bytes are moved in with the box id.
  Response CanSendInvoice(Bytes certificate, const BoxId& boxId) const;
  Response SendFnsRegistrationMessage(Zendra::Api::Proto::Invoicing::FnsRegistrationMessageInfo message,
                                      const BoxId& boxId) const;

  // Employees' powers of attorney.
  Response AddEmployeePowerOfAttorney(const BoxId& boxId, std::string userId, std::string registrationNumber,
                                      std::string issuerInn) const;
  // Identified, like Add and Delete, by the user id, registration number and issuer INN, plus the
  // update message.
  Response UpdateEmployeePowerOfAttorney(
      Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorneyToUpdate message, const BoxId& boxId,
      std::string userId, std::string registrationNumber, std::string issuerInn) const;
  Response DeleteEmployeePowerOfAttorney(const BoxId& boxId, std::string userId, std::string registrationNumber,
                                         std::string issuerInn) const;
  // userId is a view here, while the other power-of-attorney calls take it as an owned string.
  Response GetEmployeePowersOfAttorney(const BoxId& boxId, std::string_view userId, bool onlyActual) const;

  // Registered powers of attorney.
  Response PrevalidatePowerOfAttorney(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateRequest message,
                                      const BoxId& boxId, std::string registrationNumber,
                                      std::string issuerInn) const;
  Response RegisterPowerOfAttorney(Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister message,
                                   const BoxId& boxId) const;
  // Takes the box and a task id string.
  Response RegisterPowerOfAttorneyResult(const BoxId& boxId, std::string taskId) const;
  // Content and info take the same three identifiers: box, message id and entity id.
  Response GetPowerOfAttorneyContent(const BoxId& boxId, std::string_view messageId, std::string_view entityId) const;
  Response GetPowerOfAttorneyInfo(const BoxId& boxId, std::string_view messageId, std::string_view entityId) const;

 private:
  using Values = std::initializer_list<std::string_view>;

  // The one path of every operation: compose the row's target, build the
  // request with the row's body kind, send.
  Response Call(Operation operation, Values values) const;
  // Values holds string_views inside an initializer_list whose backing array ends with the
  // caller's full expression. Call may read them only during the call and must not keep them.
  Response Call(Operation operation, Values values, Bytes body) const;
  // Takes the message by const reference to MessageLite, so one overload covers every generated
  // request type.
  Response Call(Operation operation, Values values, const google::protobuf::MessageLite& body) const;
  // Returns an optional reply, matching the two public operations that take service-given URLs.
  std::optional<Response> CallHandedOut(Operation operation, std::string_view url) const;
  // Takes the finished request by value and returns the client's reply; the Call overloads and
  // CallHandedOut end here.
  Response Send(libhttp::HttpRequest request) const;

  // Shared with every copy of this Api and with whoever else holds the pointer.
  std::shared_ptr<utils::http_transport::UpdatableHttpClient> client;
};

}  // namespace core::zendra::api

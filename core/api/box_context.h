#pragma once

// Everything that works on one box goes through its BoxContext: the shared
// Api, the record of the box and the connection it was opened from, the
// box's signer, its reference data (made on first use) and the lookups of
// the process-wide caches. Shared through std::shared_ptr by every object
// that works on the box; it holds nothing of the connection that opened it,
// so it keeps working after the host releases the connection.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/api.h"
#include "core/api/api_cache.h"
#include "core/api/get_documents_filter.h"
#include "core/api/info/box_context_info.h"
#include "core/api/info/box_reference_data.h"
#include "core/domain/document/document_id.h"
#include "foundation/core/utils/clock.h"

namespace core::utils::fs {
class File;
}

namespace Zendra::Api::Proto::Workflows {
class ParticipantSetting;
}
namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyPrevalidateResult;
class PowerOfAttorneyRegisterResult;
}
namespace Zendra::Api::Proto::Documents {
class DocumentList;
}
namespace Zendra::Api::Proto::Docflow {
class GetDocflowsByPacketIdResponseV3;
}
namespace Zendra::Api::Proto::Events {
class BoxEvent;
class BoxEventList;
class PrepareDocumentsToSignResponse;
}  // namespace Zendra::Api::Proto::Events
namespace core::zendra::message {
class Entity;
class Message;
}  // namespace core::zendra::message
namespace core::zendra::document::message::old {
class EventMessage;
}
namespace core::zendra::content::common {
class Signer;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::box::features {
class OrganizationFeatures;
}
namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificate552BuyerTitleInfo;
class TovTorgBuyerTitleInfo;
class UniversalTransferDocumentBuyerTitleInfo;
}  // namespace Zendra::Api::Proto::Invoicing
namespace core::zendra::box {
class Counteragent;
}
namespace core::zendra::certificate {
class VerifiedCertificate;
}

namespace Zendra::Api::Proto::Employees::PowersOfAttorney {
class EmployeePowerOfAttorney;
class EmployeePowerOfAttorneyList;
}  // namespace Zendra::Api::Proto::Employees::PowersOfAttorney
namespace core::zendra::content::common {
class ExtendedSignerDetails;
}

namespace core::zendra::api {

class BoxContext {
 public:
  // Run only through std::make_shared by the authorized context. `kind` is
  // the EmployeeSource of the record. Sends nothing.
  BoxContext(std::shared_ptr<Api> api, info::AuthorizedContextInfo info, std::shared_ptr<box::Box> box, int kind);
  ~BoxContext();
  BoxContext(const BoxContext&) = delete;
  BoxContext& operator=(const BoxContext&) = delete;

  const std::shared_ptr<Api>& GetApi() const { return api; }
  const info::BoxContextInfo& GetInfo() const { return info; }
  const std::shared_ptr<content::common::Signer>& GetDefaultSigner() const { return DefaultSigner; }

  int GetAuthenticateType() const { return info.AuthenticateType; }
  const std::shared_ptr<box::Box>& GetBox() const { return info.Box; }
  const std::shared_ptr<utils::crypto::Certificate>& GetCertificate() const { return info.GetCertificate(); }
  // My employee in this box: the first caller runs the request (or makes the
  // local record) on its own thread; a failure is kept and thrown to every
  // later caller.
  std::shared_ptr<user::employee::EmployeeV2> GetMyEmployee() const;
  bool NeedToAttachPowerOfAttorney() const { return needToAttachPowerOfAttorney; }
  // With the empty certificate of a login session the personal stores are
  // searched for the recipient's key.
  std::vector<std::byte> DecryptWithCertificate(const void* data, std::size_t size) const;

  // The employee record of this box's EmployeeSource; runs once, inside
  // MyEmployee.
  std::shared_ptr<user::employee::EmployeeV2> RequestMyEmployee() const;

  // The box's reference data, made on first use from my employee; a failed
  // creation (my employee's request failed, say) is tried again next time.
  const std::unique_ptr<info::BoxReferenceData>& GetReferenceData();
  std::vector<info::DocumentTypeEntry> GetDocumentTypes();
  std::vector<document::description::FlatDocumentTypeInfo> GetFlatDocumentTypes();
  document::description::FlatDocumentTypeInfo FindDocumentType(const document::description::DocumentTypeId& id);
  document::description::FlatDocumentTypeInfo GetDocumentType(const document::description::DocumentTypeId& id);
  std::shared_ptr<user::employee::EmployeeV2> GetUser(const std::string& id);
  std::vector<std::shared_ptr<user::employee::Employee>> GetUsers();
  std::shared_ptr<user::employee::Employee> GetEmployee(const std::string& id);
  std::vector<std::shared_ptr<user::employee::EmployeeV2>> GetEmployees();
  // One request on every call.
  box::features::OrganizationFeatures GetOrganizationFeatures();
  // The organization's routes, {name, id} each, in the reply's order.
  std::vector<std::pair<std::string, std::string>> GetResolutionRoutes();
  // The schemas of a title's dynamic content and of its signers.
  std::span<const std::byte> GetTitleXsd(const document::description::FlatDocumentTitleData& title);
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetTitleRepresentation(
      const document::description::FlatDocumentTitleData& title);
  std::span<const std::byte> GetSignersXsd(const document::description::FlatDocumentTitleData& title);
  std::shared_ptr<content::representation::xsd::XmlRepresentation> GetSignersRepresentation(
      const document::description::FlatDocumentTitleData& title);

  // Lookups in the process-wide caches (modes as ApiCache's).
  std::shared_ptr<box::Box> GetBoxById(const id::BoxId& boxId, int mode);
  std::shared_ptr<box::Box> GetBoxByOrgId(const id::OrgId& orgId, int mode);
  std::shared_ptr<box::Box> GetBoxByFnsParticipantId(const std::string& participantId, int mode);
  std::shared_ptr<power_of_attorney::PowerOfAttorney> GetPowerOfAttorneyInfo(const power_of_attorney::POAId& id,
                                                                             const document::DocumentId& document);
  std::shared_ptr<power_of_attorney::PowerOfAttorney> GetCachedPowerOfAttorney(const power_of_attorney::POAId& id);
  std::shared_ptr<power_of_attorney::PowerOfAttorneyContent> GetCachedPowerOfAttorneyContent(
      const power_of_attorney::POAId& id);
  void CachePowerOfAttorney(const power_of_attorney::POAId& id,
                            std::future<std::shared_ptr<power_of_attorney::PowerOfAttorneyContent>> content);
  // Asks whether the confidant's certificate may act under the power of
  // attorney (by the certificate's thumbprint alone).
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyPrevalidateResult PrevalidatePowerOfAttorney(
      const utils::crypto::Certificate& certificate, const power_of_attorney::POAId& id);
  // The first setting of the participant type in the workflow's settings, or
  // the default (all fields unset). A copy: the cache may replace the
  // settings at any time.
  Zendra::Api::Proto::Workflows::ParticipantSetting GetWorkflowParticipantSetting(const int& workflowId,
                                                                                 int participantType);

  // Reads the map's keys in batches of 100, in key order; a key the service
  // has no value for keeps the value it had, and one it was not asked for is
  // ignored. When a batch fails, the replies of the batches before it are
  // still merged, then the error is thrown.
  void KeyValueStorageGet(std::map<std::string, std::string>& values);
  // Stores the pairs in batches of 100, in key order; a failing batch ends
  // the call, the batches before it stay stored.
  void KeyValueStoragePut(std::map<std::string, std::string> values);

  // Documents, messages, events and the long operations.

  // The search's pages merged, in page order. The filter's box is this box.
  // Paging stops after an empty page, after a page of at least TotalCount
  // documents, or once `maxCount` (0: no maximum) documents have arrived; the
  // list is not cut to `maxCount`. A page whose last document repeats an
  // earlier cursor, or has none, while more pages are due, raises
  // E_ZENDRA_CLIENT_COMMON_ERROR rather than asking for ever.
  Zendra::Api::Proto::Documents::DocumentList GetDocuments(GetDocumentsFilter filter, unsigned maxCount);
  // The documents made from a template entity: one id per letter, each with
  // the entity's own entity id. Empty when the service lists no document.
  std::vector<document::DocumentId> GetDocflows(const std::shared_ptr<message::Entity>& entity);
  // Every page of the packet in order, each handed to onPage as soon as it
  // is read; a repeated page key raises E_ZENDRA_CLIENT_COMMON_ERROR. The
  // pages are parsed one after another into one message, so a page is valid
  // only until onPage returns, and onPage may take what it wants out of it.
  void GetDocflowsByPacketId(
      const id::PacketId& packetId,
      const std::function<void(Zendra::Api::Proto::Docflow::GetDocflowsByPacketIdResponseV3& page)>& onPage);
  // The message without entity contents, read in this box.
  message::Message GetMessage(const document::DocumentId& documentId, bool originalSignature);
  std::shared_ptr<document::message::old::EventMessage> GetEventMessage(std::string_view messageId);
  // Raises E_ZENDRA_MESSAGE_IS_NOT_TEMPLATE for a letter or a draft.
  std::shared_ptr<message::Message> GetTemplate(std::string messageId);
  Zendra::Api::Proto::Events::BoxEvent GetEvent(std::string_view eventId);
  // One page of the event feed, drafts included; an empty id asks for the
  // first page.
  Zendra::Api::Proto::Events::BoxEventList GetNewEvents(std::string_view afterEventId);
  // The content's bytes as a string, which an entity can take over whole.
  std::string GetEntityContent(const document::DocumentId& documentId);
  // The content written to `file` as it arrives, raising what
  // GetEntityContent raises (the file then keeps its content). An empty
  // content replaces the file only with `writeEmpty`. Returns the size.
  std::uint64_t SaveEntityContent(const document::DocumentId& documentId,
                                  const std::function<utils::fs::File()>& file, bool writeEmpty);
  void MarkAsRead(const document::DocumentId& documentId);
  // An empty entity id deletes the whole message.
  void Delete(const document::DocumentId& documentId);
  void Restore(const document::DocumentId& documentId);
  void RecycleDraft(std::string draftId);
  // The caller fills the operation, box id included.
  void MoveDocuments(Zendra::Api::Proto::Documents::DocumentsMoveOperation operation);

  // The long operations wait on the calling thread, through this context's
  // clock, while the service answers with "Retry-After"; no wait is longer
  // than a minute. The print form and the protocol fail with their timeout
  // errors as soon as a wait would carry them past `limit`; the archive and
  // the counteragent fail with E_ZENDRA_CLIENT_COMMON_ERROR past ten minutes
  // or a hundred repeated requests.
  std::vector<std::byte> GeneratePrintForm(const document::DocumentId& documentId, std::chrono::seconds limit);
  // {print form, signature}; an unset half is empty.
  std::pair<std::vector<std::byte>, std::vector<std::byte>> GenerateDocumentProtocol(
      const document::DocumentId& documentId, std::chrono::seconds limit);
  // The archive with the whole docflow, downloaded once from the shelf.
  std::vector<std::byte> GenerateDocumentZip(const document::DocumentId& documentId);
  id::OrgId AcquireCounteragent(Zendra::Api::Proto::AcquireCounteragentRequest request);

  // The clock of the long operations' waits, and of the pauses of work done
  // for this box (the receipts loop); it must outlive the context.
  void SetClock(utils::Clock& waits) { clock = &waits; }
  utils::Clock& GetClock() const { return *clock; }

  // Powers of attorney, signers and invoices.

  // The employee powers of attorney of a user of this box. Any status but
  // 200 is the "HTTP error" WebException.
  Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorney AddEmployeePowerOfAttorney(
      const user::User& user, const power_of_attorney::POAId& id);
  // An empty user raises E_ZENDRA_CLIENT_COMMON_ERROR; nothing is sent.
  void DeleteEmployeePowerOfAttorney(const std::shared_ptr<user::User>& user, const power_of_attorney::POAId& id);
  // Sends only the default flag, present also when false.
  Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorney UpdateEmployeePowerOfAttorney(
      const user::User& user, const power_of_attorney::POAId& id, bool isDefault);
  Zendra::Api::Proto::Employees::PowersOfAttorney::EmployeePowerOfAttorneyList GetEmployeePowersOfAttorney(
      const user::User& user, bool onlyActual);

  // The details the service keeps for the certificate and the title type
  // (a DocumentTitleType number). No certificate raises
  // E_ZENDRA_CLIENT_CERT_EMPTY, then -1 (Absent) and 14 (UNKNOWN) raise
  // E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE, before anything is sent.
  content::common::ExtendedSignerDetails GetExtendedSignerDetails(
      const std::shared_ptr<utils::crypto::Certificate>& certificate, int documentTitleType);
  void PostExtendedSignerDetails(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost details,
                                 std::string_view thumbprint, int documentTitleType);

  // "" when the service lets the certificate sign invoices (status 200);
  // otherwise the reply's text, or "HTTP error <status>" when it has none,
  // so a refusal never reads as permission. Never raises for a status.
  // No certificate raises E_ZENDRA_CLIENT_CERT_EMPTY; nothing is sent.
  std::string CanSendInvoice(const std::shared_ptr<utils::crypto::Certificate>& certificate);
  // Registers the certificate with the tax service. No certificate raises
  // E_ZENDRA_CLIENT_CERT_EMPTY; nothing is sent.
  void SendFnsRegistrationMessage(const std::shared_ptr<utils::crypto::Certificate>& certificate);

  // Custom print forms.

  // Asks the service which of the documents whose custom print form flag is
  // not known yet have one, and sets their flags. The documents go in
  // batches of at most 100, one request each, all started before any is
  // awaited; failures come out as WaitAll gives them. A document the reply
  // omits keeps its unknown flag; a reply that names a document its batch did
  // not ask about ends that batch with std::out_of_range
  // "invalid map<K, T> key", the flags its earlier items set staying set.
  void DetectCustomPrintForms(const std::vector<std::shared_ptr<document::Document>>& documents);

  // Generating and parsing titles.

  // Each sends one request and reads its reply: any status but 200 is the
  // "HTTP error" WebException; an empty body gives empty XML or an empty
  // message. Messages and XML go into the request unread and unchanged (the
  // title messages are taken by reference: they are serialized where they
  // lie, on the caller's arena or not). The generators never disable
  // validation.

  // Empty ids of the document and an empty editing setting id are left out.
  std::vector<std::byte> GenerateTitleXml(std::vector<std::byte> userDataXml,
                                          const document::description::FlatDocumentTitleData& title,
                                          std::string_view editingSettingId, const document::DocumentId& documentId);
  std::vector<std::byte> GenerateAcceptanceCertificate552XmlForSeller(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo& info,
      std::string_view documentVersion);
  std::vector<std::byte> GenerateAcceptanceCertificateXmlForSeller(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo& info,
      std::string_view documentVersion);
  std::vector<std::byte> GenerateTorg12XmlForSeller(const Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo& info,
                                                    std::string_view documentVersion);
  std::vector<std::byte> GenerateTovTorgXmlForSeller(const Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo& info,
                                                     std::string_view documentVersion);
  std::vector<std::byte> GenerateUniversalTransferDocumentXmlForSeller(
      const Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo& info,
      std::string_view documentVersion);
  std::vector<std::byte> GenerateUniversalCorrectionDocumentXmlForSeller(
      const Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo& info,
      std::string_view documentVersion);
  std::vector<std::byte> GenerateInvoiceXml(const Zendra::Api::Proto::Invoicing::InvoiceInfo& info,
                                            std::string_view invoiceType);
  std::vector<std::byte> GenerateInvoiceCorrectionXml(const Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo& info,
                                                      std::string_view invoiceType);
  std::vector<std::byte> GenerateReceiptXml(Zendra::Api::Proto::Invoicing::ReceiptGenerationRequestV2 request);
  std::vector<std::byte> GenerateSignatureRejectionXml(
      Zendra::Api::Proto::Invoicing::SignatureRejectionGenerationRequestV2 request);
  std::vector<std::byte> GenerateInvoiceCorrectionRequestXml(
      Zendra::Api::Proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2 request);
  // The document's message id, and its entity id as the attachment id.
  std::vector<std::byte> GenerateRevocationRequestXml(Zendra::Api::Proto::Invoicing::RevocationRequestInfo info,
                                                      const document::DocumentId& documentId);
  // The reply's bytes as they are.
  std::vector<std::byte> ParseTitleXml(std::vector<std::byte> xml,
                                       const document::description::FlatDocumentTitleData& title);
  // The two acceptance certificate parsers read the 552 messages.
  Zendra::Api::Proto::Invoicing::AcceptanceCertificate552BuyerTitleInfo ParseAcceptanceCertificateBuyerTitleXml(
      std::vector<std::byte> xml, std::string_view documentVersion);
  Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo ParseAcceptanceCertificateSellerTitleXml(
      std::vector<std::byte> xml, std::string_view documentVersion);
  Zendra::Api::Proto::Invoicing::TovTorgBuyerTitleInfo ParseTorg12BuyerTitleXml(std::vector<std::byte> xml,
                                                                                std::string_view documentVersion);
  Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo ParseTorg12SellerTitleXml(std::vector<std::byte> xml,
                                                                                  std::string_view documentVersion);
  Zendra::Api::Proto::Invoicing::UniversalTransferDocumentBuyerTitleInfo ParseUniversalTransferDocumentBuyerTitleXml(
      std::vector<std::byte> xml);
  Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo
  ParseUniversalTransferDocumentSellerTitleXml(std::vector<std::byte> xml, std::string_view documentVersion);
  // The correction document's buyer title reads into the transfer
  // document's buyer message.
  Zendra::Api::Proto::Invoicing::UniversalTransferDocumentBuyerTitleInfo
  ParseUniversalCorrectionDocumentBuyerTitleXml(std::vector<std::byte> xml);
  Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo
  ParseUniversalCorrectionDocumentSellerTitleXml(std::vector<std::byte> xml, std::string_view documentVersion);

  // Counteragents and organizations.

  // Every box that arrives inside a counteragent is handed to the
  // process-wide box cache. Any status but 200 is the "HTTP error"
  // WebException, except where said.

  // An empty comment is left out of the request.
  void BreakWithCounteragent(const id::OrgId& counteragentOrgId, std::string comment);
  // Empty when the service answers 404 (no such counteragent).
  std::shared_ptr<box::Counteragent> GetCounteragent(const id::OrgId& counteragentOrgId);
  // In the reply's order; an entry with no certificate bytes is skipped.
  std::vector<std::shared_ptr<utils::crypto::Certificate>> GetCounteragentCertificates(
      const id::OrgId& counteragentOrgId);
  // Every page, asked for with the last index key of the page before, until
  // a page is empty or holds TotalCount counteragents or more. `statusText`
  // filters on the service; for status 5 (RejectsMe) and 6 (IsRejectedByMe)
  // the counteragents of another status are dropped here as well. A page
  // whose last index key repeats the one it was asked with raises
  // E_ZENDRA_CLIENT_COMMON_ERROR rather than asking for ever.
  std::vector<std::shared_ptr<box::Counteragent>> GetCounteragents(std::string_view statusText, int status);
  // The caller fills the INNs.
  std::vector<std::shared_ptr<box::Counteragent>> GetOrganizationsByInnList(
      Zendra::Api::Proto::GetOrganizationsByInnListRequest request);

  // Certificates.

  // The service's verdict on the certificate. An empty pointer raises
  // E_ZENDRA_CLIENT_CERT_EMPTY before anything is sent. Safe to run from
  // several threads at once.
  std::shared_ptr<certificate::VerifiedCertificate> VerifyCertificate(
      const std::shared_ptr<utils::crypto::Certificate>& certificate);

  // Posting messages, templates, drafts and patches.

  // Each posts the message it is given, moved into the request, and reads the
  // reply: any status but 200 is the "HTTP error" WebException. An empty
  // operation id sends no "?operationId=" part. SendDraft and
  // PostMessagePatch first set the message's BoxId to this box's id.
  std::shared_ptr<message::Message> PostMessage(Zendra::Api::Proto::Events::MessageToPost message,
                                                std::string operationId);
  std::shared_ptr<message::Message> PostTemplate(Zendra::Api::Proto::Events::TemplateToPost templ,
                                                 std::string operationId);
  std::shared_ptr<message::Message> SendDraft(Zendra::Api::Proto::Events::DraftToSend draft, std::string operationId);
  // Sends no operation id.
  message::Message TransformTemplateToMessage(Zendra::Api::Proto::Events::TemplateTransformationToPost transformation);
  // Requires status 200; the reply body is not read.
  void PostMessagePatch(Zendra::Api::Proto::Events::MessagePatchToPost patch, std::string operationId);
  // The box id of the request is the caller's.
  Zendra::Api::Proto::Events::PrepareDocumentsToSignResponse PrepareDocumentsToSign(
      Zendra::Api::Proto::Events::PrepareDocumentsToSignRequest request);
  // One part of an upload to the shelf; safe to run from several threads.
  void ShelfUpload(std::vector<std::byte> part, std::string nameOnShelf, unsigned partIndex, bool isLastPart);

  // Power-of-attorney registration.

  // Posts the registration, then asks for the task's result: a first result
  // that holds the power of attorney is returned at once; otherwise the
  // question is repeated, a second apart through this context's clock, while
  // the status is "Processing" or "Queued" (in any letter case), and the last
  // result is returned. Past ten minutes or 600 repeats it raises
  // E_ZENDRA_CLIENT_COMMON_ERROR rather than asking for ever. Any status but
  // 200 is the "HTTP error" WebException.
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyRegisterResult RegisterPowerOfAttorney(
      Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister message);

 private:
  std::shared_ptr<Api> api;
  info::BoxContextInfo info;
  std::shared_ptr<content::common::Signer> DefaultSigner;
  ApiCache cache;
  // One-time creation that retries after a throw: a mutex and a flag.
  std::mutex referenceDataLock;
  std::atomic<bool> referenceDataMade{false};
  std::unique_ptr<info::BoxReferenceData> ReferenceData;
  bool needToAttachPowerOfAttorney;
  utils::Clock* clock = &utils::SteadyClock();
};

}  // namespace core::zendra::api

/*
 * Turns each service operation into one HTTP request. Every public method picks an Operation and
 * passes its target values in order to one of three Call overloads, sometimes with a body. Each
 * Call first checks through RequireBody that the endpoint row's body kind matches what it was
 * given: "none", "raw", or the protobuf message's type name. It then fills the row's target with
 * the values through ComposeTarget, builds a request with the row's method and sends it.
 * CallHandedOut serves URLs taken from the server's replies, and sends them only when they are
 * relative or share the base origin.
 */
#include "core/api/api.h"

#include <google/protobuf/message_lite.h>

#include <stdexcept>

#include "core/api/get_documents_filter.h"
#include "core/api/request.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/certificates/certificates.pb.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::api {
namespace {

using Response = Api::Response;
using Op = Operation;
namespace proto = Zendra::Api::Proto;

// Gives plain std::to_string text with no padding or grouping: page 3 becomes "3" and a title type
// of -1 becomes "-1".
std::string Decimal(std::int64_t value) { return std::to_string(value); }
// Spells a boolean as the words true or false. Only GenerateDocumentZip and
// GetEmployeePowersOfAttorney send their flag this way; the other methods go through Flag.
std::string_view TrueFalse(bool value) { return value ? "true" : "false"; }

// The row says what the body is; an operation that sends another is a fault.
void RequireBody(Operation operation, std::string_view body) {
  // A mismatch is thrown as std::logic_error, unlike the add-in Exception with an error code that
  // CallHandedOut throws for bad input. EndpointOf is looked up a second time only to name the
  // operation in the message.
  if (EndpointOf(operation).body != body)
    throw std::logic_error("wrong body for " + std::string(EndpointOf(operation).operation));
}

// Lower-cases ASCII A-Z only, for host comparison. Other bytes, including UTF-8 of non-ASCII
// hosts, are kept as they are, so "Api.Host" and "api.host" compare equal.
std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A port of -1 means the URI named none, so the scheme's default fills in. That makes an explicit
// :443 on https equal to an omitted one. Any scheme other than https falls back to 80.
std::int32_t EffectivePort(const libhttp::Uri& uri) {
  return uri.port != -1 ? uri.port : (uri.is_https() ? 443 : 80);
}

bool SameOrigin(const libhttp::Uri& a, const libhttp::Uri& b) {
  return a.scheme == b.scheme && LowerCase(a.host) == LowerCase(b.host) && EffectivePort(a) == EffectivePort(b);
}

// A date of the search as the service reads it: empty, or the ticks of its UTC value.
std::string Ticks(const utils::DateTime& time) {
  // The time is converted to UTC before taking ticks, so two local times naming the same instant
  // send the same value.
  return time.IsEmpty() ? std::string() : Decimal(static_cast<std::int64_t>(time.ToUniversalTime().ToTicks()));
}

}  // namespace

// Every request built in this file passes through here. The response is returned as the client
// gives it, with no status check here.
Response Api::Send(libhttp::HttpRequest request) const { return client->Send(request); }

// The values must follow the order of the placeholders in the row's target. Each method below
// lists them in that order, which may differ from its own parameter order.
Response Api::Call(Operation operation, Values values) const {
  RequireBody(operation, "none");
  const Endpoint& row = EndpointOf(operation);
  return Send(MakeRequest(ComposeTarget(row.target, values), row.method));
}

// The bytes are moved into the request, so callers passing std::move give up their buffer.
Response Api::Call(Operation operation, Values values, Bytes body) const {
  RequireBody(operation, "raw");
  const Endpoint& row = EndpointOf(operation);
  return Send(MakeRequestWithBody(ComposeTarget(row.target, values), row.method, std::move(body)));
}

// The row's body must equal the message's full type name. A row naming one message type rejects
// every other message, even one with the same fields.
Response Api::Call(Operation operation, Values values, const google::protobuf::MessageLite& body) const {
  RequireBody(operation, body.GetTypeName());
  const Endpoint& row = EndpointOf(operation);
  return Send(MakeRequestWithProtobufBody(ComposeTarget(row.target, values), row.method, body));
}

// An empty URL sends nothing and gives nullopt. Unlike Call, the row's body kind is not checked;
// only its method and its operation name for errors are used.
std::optional<Response> Api::CallHandedOut(Operation operation, std::string_view url) const {
  if (url.empty()) return std::nullopt;
  const Endpoint& row = EndpointOf(operation);
  const auto scheme = url.find("://");
  const bool absolute = scheme != std::string_view::npos && url.find_first_of("/?#") > scheme;
  // A relative URL becomes the request's target unchanged. An absolute one starts with an empty
  // target and then has its whole uri replaced by the parse.
  libhttp::HttpRequest request = MakeRequest(absolute ? std::string() : std::string(url), row.method);
  if (absolute) request.uri = libhttp::Uri::parse(url, false);
  // Any request that names a host must share the base URL's origin. With no base URL, every such
  // request is refused with E_UNSUPPORTED_PARAMETER before anything is sent.
  if (!request.uri.host.empty()) {
    const auto base = client->GetBaseUrl();
    if (!base || !SameOrigin(*base, request.uri))
      throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER,
                                        std::string(row.operation) + ": not an address of the server: " +
                                            std::string(url));
  }
  return Send(std::move(request));
}

// Sign-in and the session.
Response Api::AuthenticateByPassword(proto::LoginPassword message) const {
  // The message is the body and the target has no values.
  return Call(Op::AuthenticateByPassword, {}, message);
}
Response Api::AuthenticateByCertificate(Bytes certificate) const {
  // The certificate's bytes are the raw body.
  return Call(Op::AuthenticateByCertificate, {}, std::move(certificate));
}
Response Api::AuthenticateConfirm(std::string token, std::string thumbprint) const {
  // Both values go into the target, token first; there is no body.
  return Call(Op::AuthenticateConfirm, {token, thumbprint});
}
Response Api::VerifyThatUserHasAccessToAnyBox(Bytes certificate) const {
  return Call(Op::VerifyThatUserHasAccessToAnyBox, {}, std::move(certificate));
}
Response Api::GetMyUser() const { return Call(Op::GetMyUser, {}); }
Response Api::GetMyOrganizations() const { return Call(Op::GetMyOrganizations, {}); }
Response Api::GetOrganizationsByInnKpp(std::string inn, std::string kpp) const {
  // The values are inn then kpp, with no body.
  return Call(Op::GetOrganizationsByInnKpp, {inn, kpp});
}

// Organizations, boxes, users and the key-value storage.
Response Api::GetBox(const BoxId& boxId) const { return Call(Op::GetBox, {boxId.Text()}); }
Response Api::GetOrganizationByOrgId(const OrgId& orgId) const { return Call(Op::GetOrganizationByOrgId, {orgId.Text()}); }
Response Api::GetOrganizationByFnsParticipantId(std::string fnsParticipantId) const {
  return Call(Op::GetOrganizationByFnsParticipantId, {fnsParticipantId});
}
Response Api::GetRoamingOperators(const BoxId& boxId) const { return Call(Op::GetRoamingOperators, {boxId.Text()}); }
Response Api::GetWorkflowsSettings(const BoxId& boxId) const { return Call(Op::GetWorkflowsSettings, {boxId.Text()}); }
Response Api::GetOrganizationFeatures(const BoxId& boxId) const {
  return Call(Op::GetOrganizationFeatures, {boxId.Text()});
}
Response Api::GetOrganizationUsers(const OrgId& orgId) const { return Call(Op::GetOrganizationUsers, {orgId.Text()}); }
Response Api::GetMyEmployee(const BoxId& boxId) const { return Call(Op::GetMyEmployee, {boxId.Text()}); }
Response Api::GetEmployees(const BoxId& boxId, std::uint32_t page) const {
  // The page number goes as decimal text.
  return Call(Op::GetEmployees, {boxId.Text(), Decimal(page)});
}
Response Api::GetResolutionRoutesForOrganization(const OrgId& orgId) const {
  return Call(Op::GetResolutionRoutesForOrganization, {orgId.Text()});
}
Response Api::GetDocumentTypes(const BoxId& boxId) const { return Call(Op::GetDocumentTypes, {boxId.Text()}); }
// Sends to the URL the caller got from the server rather than to a composed target. Empty gives
// nullopt, and a foreign origin throws.
std::optional<Response> Api::GetSignersXsd(std::string_view signersXsdUrl) const {
  return CallHandedOut(Op::GetSignersXsd, signersXsdUrl);
}
// Works the same as GetSignersXsd, but under the GetByUrl row, whose method is used.
std::optional<Response> Api::GetByUrl(std::string_view url) const { return CallHandedOut(Op::GetByUrl, url); }
Response Api::KeyValueStorageGet(proto::KeyValueStorage::KeyValueStorageApiGetRequest message,
                                 const BoxId& boxId) const {
  // The message is the body and the box goes in the target, although the parameters put the
  // message first.
  return Call(Op::KeyValueStorageGet, {boxId.Text()}, message);
}
Response Api::KeyValueStoragePut(proto::KeyValueStorage::KeyValueStorageApiPutRequest message,
                                 const BoxId& boxId) const {
  return Call(Op::KeyValueStoragePut, {boxId.Text()}, message);
}

// Counteragents.
Response Api::GetCounteragent(const OrgId& myOrgId, const OrgId& counteragentOrgId) const {
  return Call(Op::GetCounteragent, {myOrgId.Text(), counteragentOrgId.Text()});
}
Response Api::GetCounteragents(const OrgId& myOrgId, std::string counteragentStatus, std::string afterIndexKey) const {
  // Status and index key are passed through as given, empty ones included.
  return Call(Op::GetCounteragents, {myOrgId.Text(), counteragentStatus, afterIndexKey});
}
Response Api::GetCounteragentCertificates(const OrgId& myOrgId, const OrgId& counteragentOrgId) const {
  return Call(Op::GetCounteragentCertificates, {myOrgId.Text(), counteragentOrgId.Text()});
}
Response Api::GetOrganizationsByInnList(proto::GetOrganizationsByInnListRequest message, const OrgId& myOrgId) const {
  return Call(Op::GetOrganizationsByInnList, {myOrgId.Text()}, message);
}
Response Api::AcquireCounteragent(proto::AcquireCounteragentRequest message, const OrgId& myOrgId) const {
  return Call(Op::AcquireCounteragent, {myOrgId.Text()}, message);
}
Response Api::AcquireCounteragentResult(std::string taskId) const { return Call(Op::AcquireCounteragentResult, {taskId}); }
Response Api::BreakWithCounteragent(const OrgId& myOrgId, const OrgId& counteragentOrgId, std::string comment) const {
  return Call(Op::BreakWithCounteragent, {myOrgId.Text(), counteragentOrgId.Text(), comment});
}

// Documents and docflows.
Response Api::GetDocuments(const GetDocumentsFilter& filter) const {
  // Only the upper bound of the document dates carries its time; the lower bound is sent as a date
  // alone. The send dates go as UTC ticks instead. An empty date in any bound sends an empty
  // value.
  const auto dateOf = [](const utils::DateTime& date, bool withTime) {
    if (date.IsEmpty()) return std::string();
    return withTime ? date.ToDateTimeString() : date.ToString();
  };
  // These are twelve values in the row's order. An empty counteragent box is sent as an empty view
  // rather than through its Text.
  return Call(Op::GetDocuments,
              {filter.BoxId.Text(), filter.Category,
               filter.CounteragentBoxId.IsEmpty() ? std::string_view() : filter.CounteragentBoxId.Text(),
               Ticks(filter.FromSendDate), Ticks(filter.ToSendDate), dateOf(filter.FromDocumentDate, false),
               dateOf(filter.ToDocumentDate, true), filter.DepartmentId, filter.FromDepartmentId, filter.ToDepartmentId,
               Flag(filter.ExcludeSubdepartments), filter.AfterIndexKey});
}
Response Api::GetDocflows(proto::Docflow::GetDocflowBatchRequest message, const BoxId& boxId) const {
  return Call(Op::GetDocflows, {boxId.Text()}, message);
}
Response Api::GetDocflowsByPacketId(proto::Docflow::GetDocflowsByPacketIdRequest message, const BoxId& boxId) const {
  return Call(Op::GetDocflowsByPacketId, {boxId.Text()}, message);
}
Response Api::DetectCustomPrintForms(proto::CustomPrintFormDetectionRequest message, const BoxId& boxId) const {
  return Call(Op::DetectCustomPrintForms, {boxId.Text()}, message);
}

// Messages, entities and events.
Response Api::GetMessage(const BoxId& boxId, std::string_view messageId, bool originalSignature, std::string entityId,
                         bool injectEntityContent) const {
  // The value order differs from the parameters: entityId comes before the two flags.
  return Call(Op::GetMessage,
              {boxId.Text(), messageId, entityId, Flag(originalSignature), Flag(injectEntityContent)});
}
Response Api::GetEntityContent(const BoxId& boxId, std::string_view messageId, std::string_view entityId,
                                libhttp::BodySink* sink) const {
  // Without a sink this is an ordinary Call. With one, the request is built here so that the sink
  // can be set before sending, with the same body check and target.
  if (sink == nullptr) return Call(Op::GetEntityContent, {boxId.Text(), messageId, entityId});
  RequireBody(Op::GetEntityContent, "none");
  const Endpoint& row = EndpointOf(Op::GetEntityContent);
  libhttp::HttpRequest request = MakeRequest(ComposeTarget(row.target, {boxId.Text(), messageId, entityId}), row.method);
  // The response body goes to the sink. The caller keeps the sink alive across Send.
  request.sink = sink;
  return Send(std::move(request));
}
Response Api::GetEvent(const BoxId& boxId, std::string_view eventId) const {
  return Call(Op::GetEvent, {boxId.Text(), eventId});
}
Response Api::GetNewEvents(const BoxId& boxId, std::string_view afterEventId) const {
  return Call(Op::GetNewEvents, {boxId.Text(), afterEventId});
}
Response Api::MarkAsRead(const BoxId& boxId, std::string messageId, std::string entityId) const {
  return Call(Op::MarkAsRead, {boxId.Text(), messageId, entityId});
}
Response Api::Delete(const BoxId& boxId, std::string messageId, std::string documentId) const {
  return Call(Op::Delete, {boxId.Text(), messageId, documentId});
}
Response Api::Restore(const BoxId& boxId, std::string messageId, std::string documentId) const {
  return Call(Op::Restore, {boxId.Text(), messageId, documentId});
}
Response Api::MoveDocuments(proto::Documents::DocumentsMoveOperation message) const {
  return Call(Op::MoveDocuments, {}, message);
}

// Generated files and the shelf.
Response Api::GeneratePrintForm(const BoxId& boxId, std::string messageId, std::string documentId) const {
  return Call(Op::GeneratePrintForm, {boxId.Text(), messageId, documentId});
}
Response Api::GenerateDocumentProtocol(const BoxId& boxId, std::string messageId, std::string documentId) const {
  return Call(Op::GenerateDocumentProtocol, {boxId.Text(), messageId, documentId});
}
Response Api::GenerateDocumentZip(const BoxId& boxId, std::string messageId, std::string documentId,
                                  bool fullDocflow) const {
  // fullDocflow is spelled as the words true or false, not through Flag.
  return Call(Op::GenerateDocumentZip, {boxId.Text(), messageId, documentId, TrueFalse(fullDocflow)});
}
Response Api::ShelfDownload(std::string nameOnShelf) const { return Call(Op::ShelfDownload, {nameOnShelf}); }
Response Api::ShelfUpload(Bytes part, std::string nameOnShelf, std::uint32_t partIndex, bool isLastPart) const {
  // The part is the raw body. The part index as decimal text and the last-part flag go in the
  // target, so the first part of a one-part upload sends "0" with isLastPart true.
  return Call(Op::ShelfUpload, {nameOnShelf, Decimal(partIndex), Flag(isLastPart)}, std::move(part));
}

// Seller titles generated from typed messages.
Response Api::GenerateAcceptanceCertificateXmlForSeller(
    const proto::Invoicing::AcceptanceCertificateSellerTitleInfo& message, std::string_view documentVersion,
    bool disableValidation) const {
  // The seller title is the protobuf body. The version and the validation switch fill the target,
  // and the same shape holds for each generator down to the universal correction document.
  return Call(Op::GenerateAcceptanceCertificateXmlForSeller, {documentVersion, Flag(disableValidation)}, message);
}
Response Api::GenerateAcceptanceCertificate552XmlForSeller(
    const proto::Invoicing::AcceptanceCertificate552SellerTitleInfo& message, std::string_view documentVersion,
    bool disableValidation) const {
  return Call(Op::GenerateAcceptanceCertificate552XmlForSeller, {documentVersion, Flag(disableValidation)}, message);
}
Response Api::GenerateInvoiceXml(const proto::Invoicing::InvoiceInfo& message, std::string_view invoiceType,
                                 bool disableValidation) const {
  return Call(Op::GenerateInvoiceXml, {invoiceType, Flag(disableValidation)}, message);
}
Response Api::GenerateInvoiceCorrectionXml(const proto::Invoicing::InvoiceCorrectionInfo& message,
                                           std::string_view invoiceType, bool disableValidation) const {
  return Call(Op::GenerateInvoiceCorrectionXml, {invoiceType, Flag(disableValidation)}, message);
}
Response Api::GenerateTorg12XmlForSeller(const proto::Invoicing::Torg12SellerTitleInfo& message,
                                         std::string_view documentVersion, bool disableValidation) const {
  return Call(Op::GenerateTorg12XmlForSeller, {documentVersion, Flag(disableValidation)}, message);
}
Response Api::GenerateTovTorgXmlForSeller(const proto::Invoicing::TovTorgSellerTitleInfo& message,
                                          std::string_view documentVersion, bool disableValidation) const {
  return Call(Op::GenerateTovTorgXmlForSeller, {documentVersion, Flag(disableValidation)}, message);
}
Response Api::GenerateUniversalTransferDocumentXmlForSeller(
    const proto::Invoicing::UniversalTransferDocumentSellerTitleInfo& message, std::string_view documentVersion,
    bool disableValidation) const {
  return Call(Op::GenerateUniversalTransferDocumentXmlForSeller, {documentVersion, Flag(disableValidation)}, message);
}
Response Api::GenerateUniversalCorrectionDocumentXmlForSeller(
    const proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo& message, std::string_view documentVersion,
    bool disableValidation) const {
  return Call(Op::GenerateUniversalCorrectionDocumentXmlForSeller, {documentVersion, Flag(disableValidation)},
              message);
}

// Other generated documents.
Response Api::GenerateTitleXml(Bytes userDataXml, const BoxId& boxId, std::string_view documentTypeNamedId,
                               std::string_view documentFunction, std::string_view documentVersion,
                               std::uint32_t titleIndex, std::string_view editingSettingId, bool disableValidation,
                               std::string letterId, std::string documentId) const {
  // The value order differs from the parameters: titleIndex comes before letterId and documentId,
  // and editingSettingId and the validation flag come last.
  return Call(Op::GenerateTitleXml,
              {boxId.Text(), documentTypeNamedId, documentFunction, documentVersion, Decimal(titleIndex), letterId,
               documentId, editingSettingId, Flag(disableValidation)},
              std::move(userDataXml));
}
Response Api::GenerateReceiptXml(proto::Invoicing::ReceiptGenerationRequestV2 message, const BoxId& boxId) const {
  // The request message is the body and the box is the only target value.
  return Call(Op::GenerateReceiptXml, {boxId.Text()}, message);
}
Response Api::GenerateInvoiceCorrectionRequestXml(proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2 message,
                                                  const BoxId& boxId) const {
  return Call(Op::GenerateInvoiceCorrectionRequestXml, {boxId.Text()}, message);
}
Response Api::GenerateRevocationRequestXml(proto::Invoicing::RevocationRequestInfo message, const BoxId& boxId,
                                           std::string messageId, std::string attachmentId) const {
  // The box, message and attachment fill the target in that order.
  return Call(Op::GenerateRevocationRequestXml, {boxId.Text(), messageId, attachmentId}, message);
}
Response Api::GenerateSignatureRejectionXml(proto::Invoicing::SignatureRejectionGenerationRequestV2 message,
                                            const BoxId& boxId) const {
  return Call(Op::GenerateSignatureRejectionXml, {boxId.Text()}, message);
}

// Parsing title XML.
Response Api::ParseTitleXml(Bytes titleXml, const BoxId& boxId, std::string_view documentTypeNamedId,
                            std::string_view documentFunction, std::string_view documentVersion,
                            std::uint32_t titleIndex) const {
  // The title XML is the raw body and the index goes as decimal text.
  return Call(Op::ParseTitleXml,
              {boxId.Text(), documentTypeNamedId, documentFunction, documentVersion, Decimal(titleIndex)},
              std::move(titleXml));
}
Response Api::ParseAcceptanceCertificateSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  // Only the document version goes in the target, and the XML is the raw body.
  return Call(Op::ParseAcceptanceCertificateSellerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseAcceptanceCertificateBuyerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  return Call(Op::ParseAcceptanceCertificateBuyerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseTorg12SellerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  return Call(Op::ParseTorg12SellerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseTorg12BuyerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  return Call(Op::ParseTorg12BuyerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseUniversalTransferDocumentSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  return Call(Op::ParseUniversalTransferDocumentSellerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseUniversalCorrectionDocumentSellerTitleXml(Bytes titleXml, std::string_view documentVersion) const {
  return Call(Op::ParseUniversalCorrectionDocumentSellerTitleXml, {documentVersion}, std::move(titleXml));
}
Response Api::ParseUniversalTransferDocumentBuyerTitleXml(Bytes titleXml) const {
  // There are no target values, only the raw body.
  return Call(Op::ParseUniversalTransferDocumentBuyerTitleXml, {}, std::move(titleXml));
}
Response Api::ParseUniversalCorrectionDocumentBuyerTitleXml(Bytes titleXml) const {
  return Call(Op::ParseUniversalCorrectionDocumentBuyerTitleXml, {}, std::move(titleXml));
}

// Extended signer details.
Response Api::GetExtendedSignerDetails(const BoxId& boxId, std::string thumbprint,
                                       std::int32_t documentTitleType) const {
  // The title type is signed and sent in decimal, so a negative value keeps its minus sign.
  return Call(Op::GetExtendedSignerDetails, {boxId.Text(), thumbprint, Decimal(documentTitleType)});
}
Response Api::PostExtendedSignerDetails(proto::Invoicing::Signers::ExtendedSignerDetailsToPost message,
                                        const BoxId& boxId, std::string_view thumbprint,
                                        std::int32_t documentTitleType) const {
  // The target is the same as for GetExtendedSignerDetails, with the details as the protobuf body.
  return Call(Op::PostExtendedSignerDetails, {boxId.Text(), thumbprint, Decimal(documentTitleType)}, message);
}

// Posting.
Response Api::PostMessage(proto::Events::MessageToPost message, std::string operationId) const {
  // operationId is the only target value and the posting is the body. The same holds for the next
  // four methods.
  return Call(Op::PostMessage, {operationId}, message);
}
Response Api::PostMessagePatch(proto::Events::MessagePatchToPost message, std::string operationId) const {
  return Call(Op::PostMessagePatch, {operationId}, message);
}
Response Api::PostTemplate(proto::Events::TemplateToPost message, std::string operationId) const {
  return Call(Op::PostTemplate, {operationId}, message);
}
Response Api::SendDraft(proto::Events::DraftToSend message, std::string operationId) const {
  return Call(Op::SendDraft, {operationId}, message);
}
Response Api::TransformTemplateToMessage(proto::Events::TemplateTransformationToPost message,
                                         std::string operationId) const {
  return Call(Op::TransformTemplateToMessage, {operationId}, message);
}
Response Api::RecycleDraft(const BoxId& boxId, std::string draftId) const {
  // There are no body and two target values, box first.
  return Call(Op::RecycleDraft, {boxId.Text(), draftId});
}
Response Api::PrepareDocumentsToSign(proto::Events::PrepareDocumentsToSignRequest message) const {
  // The message is the body and the target has no values.
  return Call(Op::PrepareDocumentsToSign, {}, message);
}

// Certificates and the tax service.
Response Api::VerifyCertificate(proto::Certificates::CertificateVerificationRequest message, const BoxId& boxId) const {
  // The verification request is the body and the box goes in the target.
  return Call(Op::VerifyCertificate, {boxId.Text()}, message);
}
Response Api::CanSendInvoice(Bytes certificate, const BoxId& boxId) const {
  // The certificate goes as the raw body and the box in the target.
  return Call(Op::CanSendInvoice, {boxId.Text()}, std::move(certificate));
}
Response Api::SendFnsRegistrationMessage(proto::Invoicing::FnsRegistrationMessageInfo message,
                                         const BoxId& boxId) const {
  return Call(Op::SendFnsRegistrationMessage, {boxId.Text()}, message);
}

// Employees' powers of attorney.
Response Api::AddEmployeePowerOfAttorney(const BoxId& boxId, std::string userId, std::string registrationNumber,
                                         std::string issuerInn) const {
  // There are four target values, box first, and no body. Update and Delete use the same four in
  // the same order.
  return Call(Op::AddEmployeePowerOfAttorney, {boxId.Text(), userId, registrationNumber, issuerInn});
}
Response Api::UpdateEmployeePowerOfAttorney(proto::Employees::PowersOfAttorney::EmployeePowerOfAttorneyToUpdate message,
                                            const BoxId& boxId, std::string userId, std::string registrationNumber,
                                            std::string issuerInn) const {
  // The same four values fill the target, with the update as the protobuf body.
  return Call(Op::UpdateEmployeePowerOfAttorney, {boxId.Text(), userId, registrationNumber, issuerInn}, message);
}
Response Api::DeleteEmployeePowerOfAttorney(const BoxId& boxId, std::string userId, std::string registrationNumber,
                                            std::string issuerInn) const {
  return Call(Op::DeleteEmployeePowerOfAttorney, {boxId.Text(), userId, registrationNumber, issuerInn});
}
Response Api::GetEmployeePowersOfAttorney(const BoxId& boxId, std::string_view userId, bool onlyActual) const {
  // onlyActual is spelled as the words true or false.
  return Call(Op::GetEmployeePowersOfAttorney, {boxId.Text(), userId, TrueFalse(onlyActual)});
}

// Registered powers of attorney.
Response Api::PrevalidatePowerOfAttorney(proto::PowersOfAttorney::PowerOfAttorneyPrevalidateRequest message,
                                         const BoxId& boxId, std::string registrationNumber,
                                         std::string issuerInn) const {
  // Box, registration number and issuer INN fill the target, with the request as the body.
  return Call(Op::PrevalidatePowerOfAttorney, {boxId.Text(), registrationNumber, issuerInn}, message);
}
Response Api::RegisterPowerOfAttorney(proto::PowersOfAttorney::PowerOfAttorneyToRegister message,
                                      const BoxId& boxId) const {
  return Call(Op::RegisterPowerOfAttorney, {boxId.Text()}, message);
}
Response Api::RegisterPowerOfAttorneyResult(const BoxId& boxId, std::string taskId) const {
  // Box and task id fill the target; there is no body.
  return Call(Op::RegisterPowerOfAttorneyResult, {boxId.Text(), taskId});
}
Response Api::GetPowerOfAttorneyContent(const BoxId& boxId, std::string_view messageId,
                                        std::string_view entityId) const {
  // Content and info take the same three values in the same order.
  return Call(Op::GetPowerOfAttorneyContent, {boxId.Text(), messageId, entityId});
}
Response Api::GetPowerOfAttorneyInfo(const BoxId& boxId, std::string_view messageId, std::string_view entityId) const {
  return Call(Op::GetPowerOfAttorneyInfo, {boxId.Text(), messageId, entityId});
}

}  // namespace core::zendra::api

// Every operation of the catalogue, sent to the test service's catch-all: the
// method, the request target exactly as it arrived and the body.

#include "core/api/api.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/api/get_documents_filter.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/environment.h"
#include "support/test_service.h"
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

namespace {

using core::utils::DateTime;
using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::Api;
using core::zendra::api::EndpointOf;
using core::zendra::api::Endpoints;
using core::zendra::api::GetDocumentsFilter;
using core::zendra::api::Operation;
using core::zendra::id::BoxId;
using core::zendra::id::OrgId;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

// The ids are kept as plain string literals so that they can be pasted into the expected targets
// by literal concatenation, as in "/GetBox?boxId=" B. The ids the calls take are built from the
// same literals, so the two always agree character for character.
#define B "11111111-2222-3333-4444-555555555555"
#define O "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"
#define O2 "99999999-8888-7777-6666-555555555555"

// These ids are built from the same literals as the macros above, so each expected target holds
// exactly the text the id should be written as.
const BoxId kBox{std::string_view(B)};
const OrgId kOrg{std::string_view(O)};
const OrgId kOrg2{std::string_view(O2)};

// Field 1999, length-delimited "marker": kept by any message as an unknown
// field and sent back as it came, so the body shows that the message went out.
const std::string kMarker = std::string("\xFA\x7C\x06", 3) + "marker";

// Builds a message of type T whose only content is kMarker. It uses a partial parse, so required
// fields left unset do not make it fail. EXPECT_TRUE only records a failure; the message is still
// returned, so one bad type fails its own row instead of stopping the catalogue. ExpectBody then
// checks that the serialized body equals kMarker byte for byte.
template <typename T>
T Marked() {
  T message;
  EXPECT_TRUE(message.ParsePartialFromString(kMarker));
  return message;
}

// Three bytes spelling "raw". ExpectBody's "raw" branch relies on exactly this content and on its
// length of 3.
Api::Bytes Raw() { return {std::byte{'r'}, std::byte{'a'}, std::byte{'w'}}; }

// Each client gets fresh default settings and the test service's URL as its base. Relative request
// targets therefore land on the service, and absolute URLs can be compared against it.
std::shared_ptr<UpdatableHttpClient> ClientFor(const TestService& service) {
  auto client = std::make_shared<UpdatableHttpClient>(std::make_shared<HttpSettings>());
  client->SetBaseUrl(service.url());
  return client;
}

class ApiTest : public ::testing::Test {
 protected:
  // service is declared before api, so it is constructed first and its url() is ready when
  // ClientFor reads it. Swapping the two member declarations would hand the client an
  // unconstructed service. The catch-all replies 200 "ok" to every method and target, so any path
  // the Api builds reaches a handler.
  ApiTest() : api(ClientFor(service)) {
    service.Fallback([](const Received&) { return Reply::With(200, "ok"); });
  }

  // Sends one call and gives what the service received.
  Received Sent(const std::function<Api::Response(const Api&)>& call) {
    // The count is taken before and checked after the call, so a call that sends nothing, or sends
    // twice, fails here. In that case back() may be a request left over from an earlier row. If
    // the call throws, the exception escapes and fails the test.
    const std::size_t before = service.request_count();
    // Every call is expected to answer 200, which holds only because the fallback set in the
    // constructor replies 200 to any request.
    const Api::Response response = call(api);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(service.request_count(), before + 1);
    return service.requests().back();
  }

  // Owned by the fixture and declared first; see the constructor for why this order matters.
  TestService service;
  Api api;
};

// One row per Operation. The body column must also equal the endpoint table's body entry: "none",
// "raw", or the full protobuf name of the request message.
struct Case {
  Operation operation;
  std::function<Api::Response(const Api&)> call;
  std::string method;
  std::string target;
  std::string body;  // "none", "raw" or the message's full name
};

// Both macros make captureless lambdas that invoke one Api member on the fixture's api.
// CALL_OPTIONAL dereferences the result for the members that return an optional (GetSignersXsd and
// GetByUrl). The rows using it pass non-empty, same-server URLs, so a value is present.
#define CALL(expr) [](const Api& a) { return a.expr; }
#define CALL_OPTIONAL(expr) [](const Api& a) { return *a.expr; }

// The full filter sets every field, so the GetDocuments row exercises every query piece at once.
// The expected target fixes the order the Api writes them in: boxId, filterCategory,
// sortDirection, counteragentBoxId, both tick bounds, both document dates, the three department
// ids, the excludeSubdepartments flag, then afterIndexKey.
std::vector<Case> Catalogue() {
  GetDocumentsFilter full;
  full.BoxId = kBox;
  full.CounteragentBoxId = BoxId(std::string_view(O2));
  full.Category = "Any.Inbound";
  full.DepartmentId = "dep";
  full.FromDepartmentId = "from";
  full.ToDepartmentId = "to";
  // Both send dates are given as raw UTC ticks. The expected target shows them written unchanged
  // as timestampFromTicks and timestampToTicks.
  full.FromSendDate = DateTime(std::int64_t{638448480000000000}, DateTime::kUtc);
  full.ToSendDate = DateTime(std::int64_t{638449344000000000}, DateTime::kUtc);
  // StartOfDay renders as the bare date "01.03.2024". EndOfDay adds the time, so the upper bound
  // goes out as "05.03.2024 23:59:59", with the space as %20 and the colons as %3A.
  full.FromDocumentDate = DateTime(std::string("01.03.2024"), DateTime::kLocal).StartOfDay();
  full.ToDocumentDate = DateTime(std::string("05.03.2024"), DateTime::kLocal).EndOfDay();
  full.ExcludeSubdepartments = true;
  full.AfterIndexKey = "key1";

  // Targets are compared exactly, so the casing of names matters, as in "boxid" against "boxId"
  // and "taskid" against "taskId". Several operations share one path and differ only in query
  // pieces: GetOrganization, GenerateInvoiceXml, GenerateTorg12XmlForSeller, and
  // GenerateUniversalTransferDocumentXmlForSeller with correction=true. Flags such as
  // excludeSubdepartments, originalSignature, includeDrafts and disableValidation go as bare names
  // without "=". Reserved characters in values are percent-encoded, as in the token "a+b/c=="
  // becoming a%2Bb%2Fc%3D%3D.
  const std::string none = "none", raw = "raw";
  return {
      // Sign-in and the session.
      {Operation::AuthenticateByPassword, CALL(AuthenticateByPassword(Marked<proto::LoginPassword>())), "POST",
       "/V3/Authenticate?type=password", "Zendra.Api.Proto.LoginPassword"},
      {Operation::AuthenticateByCertificate, CALL(AuthenticateByCertificate(Raw())), "POST",
       "/V3/Authenticate?type=certificate", raw},
      {Operation::AuthenticateConfirm, CALL(AuthenticateConfirm("a+b/c==", "0fa1")), "POST",
       "/V2/AuthenticateConfirm?token=a%2Bb%2Fc%3D%3D&thumbprint=0fa1", none},
      {Operation::VerifyThatUserHasAccessToAnyBox, CALL(VerifyThatUserHasAccessToAnyBox(Raw())), "POST",
       "/VerifyThatUserHasAccessToAnyBox", raw},
      {Operation::GetMyUser, CALL(GetMyUser()), "GET", "/V2/GetMyUser", none},
      {Operation::GetMyOrganizations, CALL(GetMyOrganizations()), "GET", "/GetMyOrganizations", none},
      {Operation::GetOrganizationsByInnKpp, CALL(GetOrganizationsByInnKpp("1", "1")), "GET",
       "/GetOrganizationsByInnKpp?inn=1&kpp=1", none},
      // Organizations, boxes, users and the key-value storage.
      {Operation::GetBox, CALL(GetBox(kBox)), "GET", "/GetBox?boxId=" B, none},
      {Operation::GetOrganizationByOrgId, CALL(GetOrganizationByOrgId(kOrg)), "GET", "/GetOrganization?orgId=" O, none},
      {Operation::GetOrganizationByFnsParticipantId, CALL(GetOrganizationByFnsParticipantId("2BE-x1")), "GET",
       "/GetOrganization?fnsParticipantId=2BE-x1", none},
      {Operation::GetRoamingOperators, CALL(GetRoamingOperators(kBox)), "GET", "/GetRoamingOperators?boxId=" B, none},
      {Operation::GetWorkflowsSettings, CALL(GetWorkflowsSettings(kBox)), "GET", "/GetWorkflowsSettings?boxId=" B,
       none},
      {Operation::GetOrganizationFeatures, CALL(GetOrganizationFeatures(kBox)), "GET",
       "/GetOrganizationFeatures?boxId=" B, none},
      {Operation::GetOrganizationUsers, CALL(GetOrganizationUsers(kOrg)), "GET", "/GetOrganizationUsers?orgId=" O,
       none},
      {Operation::GetMyEmployee, CALL(GetMyEmployee(kBox)), "GET", "/GetMyEmployee?boxId=" B, none},
      {Operation::GetEmployees, CALL(GetEmployees(kBox, 3)), "GET", "/GetEmployees?boxId=" B "&page=3", none},
      {Operation::GetResolutionRoutesForOrganization, CALL(GetResolutionRoutesForOrganization(kOrg)), "GET",
       "/GetResolutionRoutesForOrganization?orgId=" O, none},
      {Operation::GetDocumentTypes, CALL(GetDocumentTypes(kBox)), "GET", "/V2/GetDocumentTypes?boxId=" B, none},
      {Operation::GetSignersXsd, CALL_OPTIONAL(GetSignersXsd("/xsd/signers.xsd")), "GET", "/xsd/signers.xsd", none},
      {Operation::GetByUrl, CALL_OPTIONAL(GetByUrl("xsd/user data.xsd?v=1")), "GET", "/xsd/user%20data.xsd?v=1",
       none},
      {Operation::KeyValueStorageGet,
       CALL(KeyValueStorageGet(Marked<proto::KeyValueStorage::KeyValueStorageApiGetRequest>(), kBox)), "POST",
       "/V2/KeyValueStorageGet?BoxId=" B, "Zendra.Api.Proto.KeyValueStorage.KeyValueStorageApiGetRequest"},
      {Operation::KeyValueStoragePut,
       CALL(KeyValueStoragePut(Marked<proto::KeyValueStorage::KeyValueStorageApiPutRequest>(), kBox)), "POST",
       "/V2/KeyValueStoragePut?BoxId=" B, "Zendra.Api.Proto.KeyValueStorage.KeyValueStorageApiPutRequest"},
      // Counteragents.
      {Operation::GetCounteragent, CALL(GetCounteragent(kOrg, kOrg2)), "GET",
       "/V2/GetCounteragent?myOrgId=" O "&counteragentOrgId=" O2, none},
      {Operation::GetCounteragents, CALL(GetCounteragents(kOrg, "IsMyCounteragent", "k1")), "GET",
       "/GetCounteragents?myOrgId=" O "&counteragentStatus=IsMyCounteragent&afterIndexKey=k1", none},
      {Operation::GetCounteragentCertificates, CALL(GetCounteragentCertificates(kOrg, kOrg2)), "GET",
       "/GetCounteragentCertificates?myOrgId=" O "&counteragentOrgId=" O2, none},
      {Operation::GetOrganizationsByInnList,
       CALL(GetOrganizationsByInnList(Marked<proto::GetOrganizationsByInnListRequest>(), kOrg)), "POST",
       "/GetOrganizationsByInnList?myOrgId=" O, "Zendra.Api.Proto.GetOrganizationsByInnListRequest"},
      {Operation::AcquireCounteragent, CALL(AcquireCounteragent(Marked<proto::AcquireCounteragentRequest>(), kOrg)),
       "POST", "/V2/AcquireCounteragent?myOrgId=" O, "Zendra.Api.Proto.AcquireCounteragentRequest"},
      {Operation::AcquireCounteragentResult, CALL(AcquireCounteragentResult("t1")), "GET",
       "/AcquireCounteragentResult?taskId=t1", none},
      {Operation::BreakWithCounteragent, CALL(BreakWithCounteragent(kOrg, kOrg2, "bye")), "POST",
       "/BreakWithCounteragent?myOrgId=" O "&counteragentOrgId=" O2 "&comment=bye", none},
      // Documents and docflows.
      {Operation::GetDocuments, [full](const Api& a) { return a.GetDocuments(full); }, "GET",
       "/V3/GetDocuments?boxId=" B "&filterCategory=Any.Inbound&sortDirection=Descending&counteragentBoxId=" O2
       "&timestampFromTicks=638448480000000000&timestampToTicks=638449344000000000&fromDocumentDate=01.03.2024"
       "&toDocumentDate=05.03.2024%2023%3A59%3A59&departmentId=dep&fromDepartmentId=from&toDepartmentId=to"
       "&excludeSubdepartments&afterIndexKey=key1",
       none},
      {Operation::GetDocflows, CALL(GetDocflows(Marked<proto::Docflow::GetDocflowBatchRequest>(), kBox)), "POST",
       "/V3/GetDocflows?boxId=" B, "Zendra.Api.Proto.Docflow.GetDocflowBatchRequest"},
      {Operation::GetDocflowsByPacketId,
       CALL(GetDocflowsByPacketId(Marked<proto::Docflow::GetDocflowsByPacketIdRequest>(), kBox)), "POST",
       "/V3/GetDocflowsByPacketId?boxId=" B, "Zendra.Api.Proto.Docflow.GetDocflowsByPacketIdRequest"},
      {Operation::DetectCustomPrintForms,
       CALL(DetectCustomPrintForms(Marked<proto::CustomPrintFormDetectionRequest>(), kBox)), "POST",
       "/DetectCustomPrintForms?boxId=" B, "Zendra.Api.Proto.CustomPrintFormDetectionRequest"},
      // Messages, entities and events.
      {Operation::GetMessage, CALL(GetMessage(kBox, "m1", true, "e1", true)), "GET",
       "/V5/GetMessage?boxId=" B "&messageId=m1&entityId=e1&originalSignature&InjectEntityContent=true", none},
      {Operation::GetEntityContent, CALL(GetEntityContent(kBox, "m1", "e1")), "GET",
       "/V4/GetEntityContent?boxId=" B "&messageId=m1&entityId=e1", none},
      {Operation::GetEvent, CALL(GetEvent(kBox, "ev1")), "GET", "/V2/GetEvent?boxId=" B "&eventId=ev1", none},
      {Operation::GetNewEvents, CALL(GetNewEvents(kBox, "ev1")), "GET",
       "/V5/GetNewEvents?boxId=" B "&includeDrafts&afterEventId=ev1", none},
      {Operation::MarkAsRead, CALL(MarkAsRead(kBox, "m1", "e1")), "POST",
       "/MarkAsRead?boxId=" B "&messageId=m1&entityId=e1", none},
      {Operation::Delete, CALL(Delete(kBox, "m1", "d1")), "POST", "/Delete?boxId=" B "&messageId=m1&documentId=d1",
       none},
      {Operation::Restore, CALL(Restore(kBox, "m1", "d1")), "POST", "/Restore?boxId=" B "&messageId=m1&documentId=d1",
       none},
      {Operation::MoveDocuments, CALL(MoveDocuments(Marked<proto::Documents::DocumentsMoveOperation>())), "POST",
       "/MoveDocuments", "Zendra.Api.Proto.Documents.DocumentsMoveOperation"},
      // Generated files and the shelf.
      {Operation::GeneratePrintForm, CALL(GeneratePrintForm(kBox, "m1", "d1")), "GET",
       "/GeneratePrintForm?boxId=" B "&messageId=m1&documentId=d1", none},
      {Operation::GenerateDocumentProtocol, CALL(GenerateDocumentProtocol(kBox, "m1", "d1")), "GET",
       "/GenerateDocumentProtocol?boxId=" B "&messageId=m1&documentId=d1", none},
      {Operation::GenerateDocumentZip, CALL(GenerateDocumentZip(kBox, "m1", "d1", true)), "GET",
       "/GenerateDocumentZip?boxId=" B "&messageId=m1&documentId=d1&fullDocflow=true", none},
      {Operation::ShelfDownload, CALL(ShelfDownload("n1")), "GET", "/ShelfDownload?nameOnShelf=n1", none},
      {Operation::ShelfUpload, CALL(ShelfUpload(Raw(), "n1", 2, true)), "POST",
       "/ShelfUpload?nameOnShelf=n1&partIndex=2&isLastPart=1", raw},
      // Seller titles generated from typed messages.
      {Operation::GenerateAcceptanceCertificateXmlForSeller,
       CALL(GenerateAcceptanceCertificateXmlForSeller(
           Marked<proto::Invoicing::AcceptanceCertificateSellerTitleInfo>(), "v1", true)),
       "POST", "/GenerateAcceptanceCertificateXmlForSeller?documentVersion=v1&disableValidation",
       "Zendra.Api.Proto.Invoicing.AcceptanceCertificateSellerTitleInfo"},
      {Operation::GenerateAcceptanceCertificate552XmlForSeller,
       CALL(GenerateAcceptanceCertificate552XmlForSeller(
           Marked<proto::Invoicing::AcceptanceCertificate552SellerTitleInfo>(), "v2", false)),
       "POST", "/GenerateAcceptanceCertificateXmlForSeller?documentVersion=v2",
       "Zendra.Api.Proto.Invoicing.AcceptanceCertificate552SellerTitleInfo"},
      {Operation::GenerateInvoiceXml, CALL(GenerateInvoiceXml(Marked<proto::Invoicing::InvoiceInfo>(), "Invoice", true)),
       "POST", "/GenerateInvoiceXml?invoiceType=Invoice&disableValidation", "Zendra.Api.Proto.Invoicing.InvoiceInfo"},
      {Operation::GenerateInvoiceCorrectionXml,
       CALL(GenerateInvoiceCorrectionXml(Marked<proto::Invoicing::InvoiceCorrectionInfo>(), "InvoiceCorrection",
                                         false)),
       "POST", "/GenerateInvoiceXml?invoiceType=InvoiceCorrection", "Zendra.Api.Proto.Invoicing.InvoiceCorrectionInfo"},
      {Operation::GenerateTorg12XmlForSeller,
       CALL(GenerateTorg12XmlForSeller(Marked<proto::Invoicing::Torg12SellerTitleInfo>(), "torg12_05_01_01", false)),
       "POST", "/GenerateTorg12XmlForSeller?documentVersion=torg12_05_01_01",
       "Zendra.Api.Proto.Invoicing.Torg12SellerTitleInfo"},
      {Operation::GenerateTovTorgXmlForSeller,
       CALL(GenerateTovTorgXmlForSeller(Marked<proto::Invoicing::TovTorgSellerTitleInfo>(), "tovtorg_05_01_02", true)),
       "POST", "/GenerateTorg12XmlForSeller?documentVersion=tovtorg_05_01_02&disableValidation",
       "Zendra.Api.Proto.Invoicing.TovTorgSellerTitleInfo"},
      {Operation::GenerateUniversalTransferDocumentXmlForSeller,
       CALL(GenerateUniversalTransferDocumentXmlForSeller(
           Marked<proto::Invoicing::UniversalTransferDocumentSellerTitleInfo>(), "utd_05_01_05", false)),
       "POST", "/GenerateUniversalTransferDocumentXmlForSeller?documentVersion=utd_05_01_05",
       "Zendra.Api.Proto.Invoicing.UniversalTransferDocumentSellerTitleInfo"},
      {Operation::GenerateUniversalCorrectionDocumentXmlForSeller,
       CALL(GenerateUniversalCorrectionDocumentXmlForSeller(
           Marked<proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo>(), "ucd_05_01_03", false)),
       "POST", "/GenerateUniversalTransferDocumentXmlForSeller?correction=true&documentVersion=ucd_05_01_03",
       "Zendra.Api.Proto.Invoicing.UniversalCorrectionDocumentSellerTitleInfo"},
      // Other generated documents.
      {Operation::GenerateTitleXml,
       CALL(GenerateTitleXml(Raw(), kBox, "UniversalTransferDocument", "СЧФ", "utd820", 1, "es1", true, "l1", "d1")),
       "POST",
       "/GenerateTitleXml?boxId=" B "&documentTypeNamedId=UniversalTransferDocument&documentFunction=%D0%A1%D0%A7%D0%A4"
       "&documentVersion=utd820&titleIndex=1&letterId=l1&documentId=d1&editingSettingId=es1&disableValidation",
       raw},
      {Operation::GenerateReceiptXml,
       CALL(GenerateReceiptXml(Marked<proto::Invoicing::ReceiptGenerationRequestV2>(), kBox)), "POST",
       "/V2/GenerateReceiptXml?boxId=" B, "Zendra.Api.Proto.Invoicing.ReceiptGenerationRequestV2"},
      {Operation::GenerateInvoiceCorrectionRequestXml,
       CALL(GenerateInvoiceCorrectionRequestXml(
           Marked<proto::Invoicing::InvoiceCorrectionRequestGenerationRequestV2>(), kBox)),
       "POST", "/V2/GenerateInvoiceCorrectionRequestXml?boxId=" B,
       "Zendra.Api.Proto.Invoicing.InvoiceCorrectionRequestGenerationRequestV2"},
      {Operation::GenerateRevocationRequestXml,
       CALL(GenerateRevocationRequestXml(Marked<proto::Invoicing::RevocationRequestInfo>(), kBox, "m1", "a1")), "POST",
       "/V2/GenerateRevocationRequestXml?boxId=" B "&messageId=m1&attachmentId=a1",
       "Zendra.Api.Proto.Invoicing.RevocationRequestInfo"},
      {Operation::GenerateSignatureRejectionXml,
       CALL(GenerateSignatureRejectionXml(Marked<proto::Invoicing::SignatureRejectionGenerationRequestV2>(), kBox)),
       "POST", "/V2/GenerateSignatureRejectionXml?boxId=" B,
       "Zendra.Api.Proto.Invoicing.SignatureRejectionGenerationRequestV2"},
      // Parsing title XML.
      {Operation::ParseTitleXml, CALL(ParseTitleXml(Raw(), kBox, "Nonformalized", "default", "v1", 0)), "POST",
       "/ParseTitleXml?boxId=" B "&documentTypeNamedId=Nonformalized&documentFunction=default&documentVersion=v1"
       "&titleIndex=0",
       raw},
      {Operation::ParseAcceptanceCertificateSellerTitleXml, CALL(ParseAcceptanceCertificateSellerTitleXml(Raw(), "v1")),
       "POST", "/ParseAcceptanceCertificateSellerTitleXml?documentVersion=v1", raw},
      {Operation::ParseAcceptanceCertificateBuyerTitleXml, CALL(ParseAcceptanceCertificateBuyerTitleXml(Raw(), "v1")),
       "POST", "/ParseAcceptanceCertificateBuyerTitleXml?documentVersion=v1", raw},
      {Operation::ParseTorg12SellerTitleXml, CALL(ParseTorg12SellerTitleXml(Raw(), "v1")), "POST",
       "/ParseTorg12SellerTitleXml?documentVersion=v1", raw},
      {Operation::ParseTorg12BuyerTitleXml, CALL(ParseTorg12BuyerTitleXml(Raw(), "v1")), "POST",
       "/ParseTorg12BuyerTitleXml?documentVersion=v1", raw},
      {Operation::ParseUniversalTransferDocumentSellerTitleXml,
       CALL(ParseUniversalTransferDocumentSellerTitleXml(Raw(), "v1")), "POST",
       "/ParseUniversalTransferDocumentSellerTitleXml?documentVersion=v1", raw},
      {Operation::ParseUniversalCorrectionDocumentSellerTitleXml,
       CALL(ParseUniversalCorrectionDocumentSellerTitleXml(Raw(), "v1")), "POST",
       "/ParseUniversalCorrectionDocumentSellerTitleXml?documentVersion=v1", raw},
      {Operation::ParseUniversalTransferDocumentBuyerTitleXml, CALL(ParseUniversalTransferDocumentBuyerTitleXml(Raw())),
       "POST", "/ParseUniversalTransferDocumentBuyerTitleXml", raw},
      {Operation::ParseUniversalCorrectionDocumentBuyerTitleXml,
       CALL(ParseUniversalCorrectionDocumentBuyerTitleXml(Raw())), "POST",
       "/ParseUniversalCorrectionDocumentBuyerTitleXml", raw},
      // Extended signer details.
      {Operation::GetExtendedSignerDetails, CALL(GetExtendedSignerDetails(kBox, "0fa1", -1)), "GET",
       "/V2/ExtendedSignerDetails?boxId=" B "&thumbprint=0fa1&documentTitleType=-1", none},
      {Operation::PostExtendedSignerDetails,
       CALL(PostExtendedSignerDetails(Marked<proto::Invoicing::Signers::ExtendedSignerDetailsToPost>(), kBox, "0fa1",
                                      3)),
       "POST", "/V2/ExtendedSignerDetails?boxId=" B "&thumbprint=0fa1&documentTitleType=3",
       "Zendra.Api.Proto.Invoicing.Signers.ExtendedSignerDetailsToPost"},
      // Posting.
      {Operation::PostMessage, CALL(PostMessage(Marked<proto::Events::MessageToPost>(), "op1")), "POST",
       "/V3/PostMessage?operationId=op1", "Zendra.Api.Proto.Events.MessageToPost"},
      {Operation::PostMessagePatch, CALL(PostMessagePatch(Marked<proto::Events::MessagePatchToPost>(), "op1")), "POST",
       "/V3/PostMessagePatch?operationId=op1", "Zendra.Api.Proto.Events.MessagePatchToPost"},
      {Operation::PostTemplate, CALL(PostTemplate(Marked<proto::Events::TemplateToPost>(), "op1")), "POST",
       "/PostTemplate?operationId=op1", "Zendra.Api.Proto.Events.TemplateToPost"},
      {Operation::SendDraft, CALL(SendDraft(Marked<proto::Events::DraftToSend>(), "op1")), "POST",
       "/SendDraft?operationId=op1", "Zendra.Api.Proto.Events.DraftToSend"},
      {Operation::TransformTemplateToMessage,
       CALL(TransformTemplateToMessage(Marked<proto::Events::TemplateTransformationToPost>(), "op1")), "POST",
       "/TransformTemplateToMessage?operationId=op1", "Zendra.Api.Proto.Events.TemplateTransformationToPost"},
      {Operation::RecycleDraft, CALL(RecycleDraft(kBox, "dr1")), "POST", "/RecycleDraft?boxId=" B "&draftId=dr1", none},
      {Operation::PrepareDocumentsToSign,
       CALL(PrepareDocumentsToSign(Marked<proto::Events::PrepareDocumentsToSignRequest>())), "POST",
       "/PrepareDocumentsToSign", "Zendra.Api.Proto.Events.PrepareDocumentsToSignRequest"},
      // Certificates and the tax service.
      {Operation::VerifyCertificate,
       CALL(VerifyCertificate(Marked<proto::Certificates::CertificateVerificationRequest>(), kBox)), "POST",
       "/VerifyCertificate?boxId=" B, "Zendra.Api.Proto.Certificates.CertificateVerificationRequest"},
      {Operation::CanSendInvoice, CALL(CanSendInvoice(Raw(), kBox)), "POST", "/CanSendInvoice?boxId=" B, raw},
      {Operation::SendFnsRegistrationMessage,
       CALL(SendFnsRegistrationMessage(Marked<proto::Invoicing::FnsRegistrationMessageInfo>(), kBox)), "POST",
       "/SendFnsRegistrationMessage?boxId=" B, "Zendra.Api.Proto.Invoicing.FnsRegistrationMessageInfo"},
      // Employees' powers of attorney.
      {Operation::AddEmployeePowerOfAttorney, CALL(AddEmployeePowerOfAttorney(kBox, "u1", "r1", "7700000001")), "POST",
       "/AddEmployeePowerOfAttorney?boxid=" B "&userid=u1&registrationNumber=r1&issuerInn=7700000001", none},
      {Operation::UpdateEmployeePowerOfAttorney,
       CALL(UpdateEmployeePowerOfAttorney(
           Marked<proto::Employees::PowersOfAttorney::EmployeePowerOfAttorneyToUpdate>(), kBox, "u1", "r1",
           "7700000001")),
       "POST", "/UpdateEmployeePowerOfAttorney?boxid=" B "&userid=u1&registrationNumber=r1&issuerInn=7700000001",
       "Zendra.Api.Proto.Employees.PowersOfAttorney.EmployeePowerOfAttorneyToUpdate"},
      {Operation::DeleteEmployeePowerOfAttorney, CALL(DeleteEmployeePowerOfAttorney(kBox, "u1", "r1", "7700000001")),
       "POST", "/DeleteEmployeePowerOfAttorney?boxid=" B "&userid=u1&registrationNumber=r1&issuerInn=7700000001",
       none},
      {Operation::GetEmployeePowersOfAttorney, CALL(GetEmployeePowersOfAttorney(kBox, "u1", false)), "GET",
       "/GetEmployeePowersOfAttorney?boxid=" B "&userid=u1&onlyactual=false", none},
      // Registered powers of attorney.
      {Operation::PrevalidatePowerOfAttorney,
       CALL(PrevalidatePowerOfAttorney(Marked<proto::PowersOfAttorney::PowerOfAttorneyPrevalidateRequest>(), kBox,
                                       "r1", "7700000001")),
       "POST", "/PrevalidatePowerOfAttorney?boxId=" B "&registrationNumber=r1&issuerInn=7700000001",
       "Zendra.Api.Proto.PowersOfAttorney.PowerOfAttorneyPrevalidateRequest"},
      {Operation::RegisterPowerOfAttorney,
       CALL(RegisterPowerOfAttorney(Marked<proto::PowersOfAttorney::PowerOfAttorneyToRegister>(), kBox)), "POST",
       "/RegisterPowerOfAttorney?boxId=" B, "Zendra.Api.Proto.PowersOfAttorney.PowerOfAttorneyToRegister"},
      {Operation::RegisterPowerOfAttorneyResult, CALL(RegisterPowerOfAttorneyResult(kBox, "t1")), "GET",
       "/RegisterPowerOfAttorneyResult?boxId=" B "&taskid=t1", none},
      {Operation::GetPowerOfAttorneyContent, CALL(GetPowerOfAttorneyContent(kBox, "m1", "e1")), "GET",
       "/V2/GetPowerOfAttorneyContent?boxid=" B "&messageId=m1&entityId=e1", none},
      {Operation::GetPowerOfAttorneyInfo, CALL(GetPowerOfAttorneyInfo(kBox, "m1", "e1")), "GET",
       "/GetPowerOfAttorneyInfo?boxid=" B "&messageId=m1&entityId=e1", none},
  };
}

// The three body kinds differ in their headers. "none" must send Content-Length 0 and no
// Content-Type header at all. "raw" goes as octet-stream. Every other value means a protobuf
// message, whose body must be exactly kMarker. This shows the Marked message was serialized as it
// came, with nothing added or dropped.
void ExpectBody(const Received& received, const std::string& body) {
  if (body == "none") {
    EXPECT_EQ(received.Header("Content-Length"), "0");
    EXPECT_EQ(received.HeaderCount("Content-Type"), 0u);
    EXPECT_EQ(received.body, "");
  } else if (body == "raw") {
    EXPECT_EQ(received.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(received.Header("Content-Length"), "3");
    EXPECT_EQ(received.body, "raw");
  } else {
    EXPECT_EQ(received.Header("Content-Type"), "application/x-protobuf");
    EXPECT_EQ(received.Header("Content-Length"), std::to_string(kMarker.size()));
    EXPECT_EQ(received.body, kMarker);
  }
}

// Each row is checked twice: against the endpoint table, since the body kinds must agree, and
// against what the service actually received. SCOPED_TRACE labels any failure with the table's
// operation name. covered is a set, so a duplicated row collapses into one entry. The final checks
// pin the table at 89 entries and require 89 distinct operations in the catalogue. An endpoint
// added to the table without a row therefore fails here.
TEST_F(ApiTest, EveryOperationSendsItsRow) {
  const auto cases = Catalogue();
  std::set<Operation> covered;
  for (const Case& c : cases) {
    const auto& row = EndpointOf(c.operation);
    SCOPED_TRACE(std::string(row.operation));
    covered.insert(c.operation);
    EXPECT_EQ(row.body, c.body);
    const Received received = Sent(c.call);
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.target, c.target);
    ExpectBody(received, c.body);
  }
  // The count is fixed on purpose: adding or removing an endpoint means updating both this number
  // and the catalogue.
  EXPECT_EQ(Endpoints().size(), 89u);
  EXPECT_EQ(covered.size(), Endpoints().size());
}

// Optional pieces left out, values always written even when empty, and the
// encoding of values: only letters, digits and "-._~" go as they are.
TEST_F(ApiTest, OptionalPiecesAndEncodedValues) {
  // A filter with only BoxId and a send date of 31.12.1969. Its expected target has no
  // timestampFromTicks, so that date is dropped. filterCategory is written even though it is
  // empty, and sortDirection defaults to Descending.
  GetDocumentsFilter boxOnly;
  boxOnly.BoxId = kBox;
  boxOnly.FromSendDate = DateTime(std::string("31.12.1969"), DateTime::kUtc);
  // A box id built from an empty view. The last case expects it to be written in full, never left
  // out of the target.
  const BoxId emptyBox{std::string_view()};

  // Only the target is checked here; the method and body of each operation are already covered by
  // EveryOperationSendsItsRow.
  const struct {
    std::function<Api::Response(const Api&)> call;
    std::string target;
  } cases[] = {
      {CALL(GetOrganizationsByInnKpp("7700", "")), "/GetOrganizationsByInnKpp?inn=7700"},
      {CALL(GetCounteragents(kOrg, "", "")), "/GetCounteragents?myOrgId=" O},
      {CALL(GetCounteragents(kOrg, "", "k1")), "/GetCounteragents?myOrgId=" O "&afterIndexKey=k1"},
      {CALL(BreakWithCounteragent(kOrg, kOrg2, "")), "/BreakWithCounteragent?myOrgId=" O "&counteragentOrgId=" O2},
      {CALL(BreakWithCounteragent(kOrg, kOrg2, "a+b c&d=e%f#g/h?i")),
       "/BreakWithCounteragent?myOrgId=" O "&counteragentOrgId=" O2 "&comment=a%2Bb%20c%26d%3De%25f%23g%2Fh%3Fi"},
      {CALL(BreakWithCounteragent(kOrg, kOrg2, "Да")),
       "/BreakWithCounteragent?myOrgId=" O "&counteragentOrgId=" O2 "&comment=%D0%94%D0%B0"},
      {[boxOnly](const Api& a) { return a.GetDocuments(boxOnly); },
       "/V3/GetDocuments?boxId=" B "&filterCategory=&sortDirection=Descending"},
      {CALL(GetMessage(kBox, "m1", false, "", false)), "/V5/GetMessage?boxId=" B "&messageId=m1"},
      {CALL(GetNewEvents(kBox, "")), "/V5/GetNewEvents?boxId=" B "&includeDrafts"},
      {CALL(Delete(kBox, "m1", "")), "/Delete?boxId=" B "&messageId=m1"},
      {CALL(Restore(kBox, "m1", "")), "/Restore?boxId=" B "&messageId=m1&documentId="},
      {CALL(ShelfUpload(Raw(), "n1", 0, false)), "/ShelfUpload?nameOnShelf=n1&partIndex=0"},
      {CALL(GenerateTitleXml(Raw(), kBox, "t", "f", "v", 4294967295u, "", false, "", "")),
       "/GenerateTitleXml?boxId=" B "&documentTypeNamedId=t&documentFunction=f&documentVersion=v&titleIndex=4294967295"},
      {CALL(ParseUniversalTransferDocumentSellerTitleXml(Raw(), "")), "/ParseUniversalTransferDocumentSellerTitleXml"},
      {CALL(ParseTorg12SellerTitleXml(Raw(), "")), "/ParseTorg12SellerTitleXml?documentVersion="},
      {CALL(PostMessage(proto::Events::MessageToPost(), "")), "/V3/PostMessage"},
      {CALL(RecycleDraft(kBox, "")), "/RecycleDraft?boxId=" B "&draftId="},
      {CALL(DeleteEmployeePowerOfAttorney(kBox, "", "", "")),
       "/DeleteEmployeePowerOfAttorney?boxid=" B "&userid=&registrationNumber=&issuerInn="},
      {[emptyBox](const Api& a) { return a.GetBox(emptyBox); }, "/GetBox?boxId=00000000-0000-0000-0000-000000000000"},
  };
  // The cases pin behaviour that differs from one operation to the next, so it cannot be folded
  // into one rule. Delete drops an empty documentId, yet Restore keeps "documentId=". An empty
  // documentVersion is left out for the universal transfer seller parse but kept for Torg12.
  // partIndex 0 is written, while isLastPart false is not. The largest 32-bit titleIndex,
  // 4294967295, goes out without wrapping. Non-ASCII text such as "Да" is encoded byte by byte
  // from its UTF-8 form.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Sent(c.call).target, c.target);
  }
}

// The zone object is kept alive for the whole test. The local date is parsed, and its hour is then
// set to 3 directly on the stored fields. The expected ticks equal the UTC ticks given for
// FromSendDate in the catalogue's full filter. So the local fields are turned into ticks without
// any shift for the Moscow zone.
TEST_F(ApiTest, LocalSendTimeCountsAsUtc) {
  const ztest::TimeZoneFor zone("Europe/Moscow");
  GetDocumentsFilter filter;
  filter.BoxId = kBox;
  filter.FromSendDate = DateTime(std::string("01.03.2024"), DateTime::kLocal);
  filter.FromSendDate.value.wHour = 3;
  EXPECT_EQ(Sent([&](const Api& a) { return a.GetDocuments(filter); }).target,
            "/V3/GetDocuments?boxId=" B "&filterCategory=&sortDirection=Descending"
            "&timestampFromTicks=638448480000000000");
}

// A URL handed out by the service goes only to the server it came from.
TEST_F(ApiTest, HandedOutUrlsStayOnTheServer) {
  // An empty URL yields an empty optional, and no request is sent, as the count of 0 checked below
  // shows.
  EXPECT_FALSE(api.GetSignersXsd("").has_value());
  EXPECT_FALSE(api.GetByUrl("").has_value());
  EXPECT_EQ(service.request_count(), 0u);

  // An absolute URL under the service's own base goes out with only its path as the target.
  const std::string own = service.url() + "/xsd/a.xsd";
  EXPECT_EQ(Sent([&](const Api& a) { return *a.GetByUrl(own); }).target, "/xsd/a.xsd");
  // Each URL differs from the service in one respect: the host address, the port, the scheme, or a
  // scheme-relative form naming localhost. Every one must be rejected with an exception by both
  // GetByUrl and GetSignersXsd before anything is sent. The final count of 1 proves that only the
  // same-server URL reached the service.
  const std::string elsewhere[] = {
      "http://127.0.0.2:" + std::to_string(service.port()) + "/a.xsd",
      "http://127.0.0.1:1/a.xsd",
      "https://127.0.0.1:" + std::to_string(service.port()) + "/a.xsd",
      "//localhost:" + std::to_string(service.port()) + "/a.xsd",
  };
  for (const auto& url : elsewhere) {
    SCOPED_TRACE(url);
    EXPECT_THROW(api.GetByUrl(url), core::utils::exception::Exception);
    EXPECT_THROW(api.GetSignersXsd(url), core::utils::exception::Exception);
  }
  EXPECT_EQ(service.request_count(), 1u);
}

}  // namespace

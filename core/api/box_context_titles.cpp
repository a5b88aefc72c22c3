// Titles generated from structured data by the service, and title XML parsed
// back into structured data.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::api {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using Bytes = std::vector<std::byte>;

// Passed unchanged as the last flag of every generator call below that takes one; the receipt,
// signature rejection, correction request and revocation generators take no such flag.
constexpr bool kValidate = false;  // the disableValidation flag

// A description made without a title (a type the catalogue lacks) has no
// index to send.
std::uint32_t TitleIndex(const document::description::FlatDocumentTitleData& title, std::string_view operation) {
  // Runs while the caller's argument list is being evaluated, so a title without an index throws
  // before the service call is made. The message starts with the operation name, e.g.
  // "ParseTitleXml: the document type has no such title".
  if (!title.GetTitle())
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                      std::string(operation) + ": the document type has no such title");
  return static_cast<std::uint32_t>(title.GetTitleIndex());
}

}  // namespace

// Sends the title's type named id, function, version and index with the box id, so the service
// knows which title the user data fills, plus the message and entity ids of the document being
// edited. `userDataXml` is taken by value and moved on, so callers can hand over their buffer
// without a copy.
Bytes BoxContext::GenerateTitleXml(Bytes userDataXml, const document::description::FlatDocumentTitleData& title,
                                   std::string_view editingSettingId, const document::DocumentId& documentId) {
  return ReadReplyBytes(api->GenerateTitleXml(std::move(userDataXml), GetBox()->GetBoxId(), title.GetId().typeNamedId,
                                              title.GetFunction(), title.GetVersion(),
                                              TitleIndex(title, "GenerateTitleXml"), editingSettingId, kValidate,
                                              documentId.messageId, documentId.entityId));
}

// Each seller generator sends only the record, the document version and the validation flag; no
// box id or document id goes with it.
Bytes BoxContext::GenerateAcceptanceCertificate552XmlForSeller(
    const invoicing::AcceptanceCertificate552SellerTitleInfo& info, std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateAcceptanceCertificate552XmlForSeller(info, documentVersion, kValidate));
}

Bytes BoxContext::GenerateAcceptanceCertificateXmlForSeller(const invoicing::AcceptanceCertificateSellerTitleInfo& info,
                                                            std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateAcceptanceCertificateXmlForSeller(info, documentVersion, kValidate));
}

Bytes BoxContext::GenerateTorg12XmlForSeller(const invoicing::Torg12SellerTitleInfo& info,
                                             std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateTorg12XmlForSeller(info, documentVersion, kValidate));
}

Bytes BoxContext::GenerateTovTorgXmlForSeller(const invoicing::TovTorgSellerTitleInfo& info,
                                              std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateTovTorgXmlForSeller(info, documentVersion, kValidate));
}

Bytes BoxContext::GenerateUniversalTransferDocumentXmlForSeller(
    const invoicing::UniversalTransferDocumentSellerTitleInfo& info, std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateUniversalTransferDocumentXmlForSeller(info, documentVersion, kValidate));
}

Bytes BoxContext::GenerateUniversalCorrectionDocumentXmlForSeller(
    const invoicing::UniversalCorrectionDocumentSellerTitleInfo& info, std::string_view documentVersion) {
  return ReadReplyBytes(api->GenerateUniversalCorrectionDocumentXmlForSeller(info, documentVersion, kValidate));
}

// Invoices and invoice corrections are told apart by `invoiceType` rather than by a document
// version.
Bytes BoxContext::GenerateInvoiceXml(const invoicing::InvoiceInfo& info, std::string_view invoiceType) {
  return ReadReplyBytes(api->GenerateInvoiceXml(info, invoiceType, kValidate));
}

Bytes BoxContext::GenerateInvoiceCorrectionXml(const invoicing::InvoiceCorrectionInfo& info,
                                               std::string_view invoiceType) {
  return ReadReplyBytes(api->GenerateInvoiceCorrectionXml(info, invoiceType, kValidate));
}

// Requests are taken by value and moved into the call; the box id is added here, not read from the
// request.
Bytes BoxContext::GenerateReceiptXml(invoicing::ReceiptGenerationRequestV2 request) {
  return ReadReplyBytes(api->GenerateReceiptXml(std::move(request), GetBox()->GetBoxId()));
}

Bytes BoxContext::GenerateSignatureRejectionXml(invoicing::SignatureRejectionGenerationRequestV2 request) {
  return ReadReplyBytes(api->GenerateSignatureRejectionXml(std::move(request), GetBox()->GetBoxId()));
}

Bytes BoxContext::GenerateInvoiceCorrectionRequestXml(invoicing::InvoiceCorrectionRequestGenerationRequestV2 request) {
  return ReadReplyBytes(api->GenerateInvoiceCorrectionRequestXml(std::move(request), GetBox()->GetBoxId()));
}

// Binds the revocation to the document being revoked through its message and entity ids.
Bytes BoxContext::GenerateRevocationRequestXml(invoicing::RevocationRequestInfo info,
                                               const document::DocumentId& documentId) {
  return ReadReplyBytes(
      api->GenerateRevocationRequestXml(info, GetBox()->GetBoxId(), documentId.messageId, documentId.entityId));
}

// Uses the same title fields as GenerateTitleXml but no editing setting, validation flag or
// document ids, and returns the service's reply bytes rather than a typed record.
Bytes BoxContext::ParseTitleXml(Bytes xml, const document::description::FlatDocumentTitleData& title) {
  return ReadReplyBytes(api->ParseTitleXml(std::move(xml), GetBox()->GetBoxId(), title.GetId().typeNamedId,
                                           title.GetFunction(), title.GetVersion(),
                                           TitleIndex(title, "ParseTitleXml")));
}

// ParseReply decodes the reply into the typed record named by its template argument; this one
// yields the 552 buyer record.
invoicing::AcceptanceCertificate552BuyerTitleInfo BoxContext::ParseAcceptanceCertificateBuyerTitleXml(
    Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::AcceptanceCertificate552BuyerTitleInfo>(
      api->ParseAcceptanceCertificateBuyerTitleXml(std::move(xml), documentVersion));
}

invoicing::AcceptanceCertificate552SellerTitleInfo BoxContext::ParseAcceptanceCertificateSellerTitleXml(
    Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::AcceptanceCertificate552SellerTitleInfo>(
      api->ParseAcceptanceCertificateSellerTitleXml(std::move(xml), documentVersion));
}

// Both Torg12 parsers yield the TovTorg record types.
invoicing::TovTorgBuyerTitleInfo BoxContext::ParseTorg12BuyerTitleXml(Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::TovTorgBuyerTitleInfo>(api->ParseTorg12BuyerTitleXml(std::move(xml), documentVersion));
}

invoicing::TovTorgSellerTitleInfo BoxContext::ParseTorg12SellerTitleXml(Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::TovTorgSellerTitleInfo>(
      api->ParseTorg12SellerTitleXml(std::move(xml), documentVersion));
}

// The buyer titles of universal documents are parsed without a document version.
invoicing::UniversalTransferDocumentBuyerTitleInfo BoxContext::ParseUniversalTransferDocumentBuyerTitleXml(Bytes xml) {
  return ParseReply<invoicing::UniversalTransferDocumentBuyerTitleInfo>(
      api->ParseUniversalTransferDocumentBuyerTitleXml(std::move(xml)));
}

invoicing::UniversalTransferDocumentSellerTitleInfo BoxContext::ParseUniversalTransferDocumentSellerTitleXml(
    Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::UniversalTransferDocumentSellerTitleInfo>(
      api->ParseUniversalTransferDocumentSellerTitleXml(std::move(xml), documentVersion));
}

// Yields the same buyer record type as ParseUniversalTransferDocumentBuyerTitleXml.
invoicing::UniversalTransferDocumentBuyerTitleInfo BoxContext::ParseUniversalCorrectionDocumentBuyerTitleXml(
    Bytes xml) {
  return ParseReply<invoicing::UniversalTransferDocumentBuyerTitleInfo>(
      api->ParseUniversalCorrectionDocumentBuyerTitleXml(std::move(xml)));
}

invoicing::UniversalCorrectionDocumentSellerTitleInfo BoxContext::ParseUniversalCorrectionDocumentSellerTitleXml(
    Bytes xml, std::string_view documentVersion) {
  return ParseReply<invoicing::UniversalCorrectionDocumentSellerTitleInfo>(
      api->ParseUniversalCorrectionDocumentSellerTitleXml(std::move(xml), documentVersion));
}

}  // namespace core::zendra::api

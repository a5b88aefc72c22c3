/*
 * Implements the seller file titles that post a file's bytes unchanged, with a few header values
 * as metadata. A macro gives each fixed kind a constructor that passes its type name with function
 * "default" and version "v1". Each fixed kind's AddMetadata appends its items in a fixed order
 * through the Append helpers, and the list always begins with FileName. The universal kind passes
 * an empty triple and sets strictTriple instead.
 */
#include "core/posting/attachment/metadata_seller_attachments.h"

#include <utility>

#include "core/domain/document/metadata/metadata.h"
#include "foundation/core/utils/string/conversions.h"

namespace core::zendra::posting::attachment {

// Every call pushes a new Metadata item, even when the value is empty, so a field never set is
// posted as an empty string.
void NumberedFileAttachment::Append(MetadataList& items, std::string key, std::string value) const {
  items.push_back(std::make_shared<document::metadata::Metadata>(std::move(key), std::move(value)));
}

void NumberedFileAttachment::AppendFileName(MetadataList& items) const {
  Append(items, "FileName", std::string(GetFileName()));
}

// Total holds a single string, so this call overwrites whatever the string setter stored, and the
// reverse is also true.
void TotalsFileAttachment::SetTotal(double value) { Total = utils::string::DoubleToString(value, 6, true); }

void TotalsFileAttachment::SetVat(double value) { Vat = utils::string::DoubleToString(value, 6, true); }

// Defines Class's constructor so that it forwards the bytes and the file name to Base along with
// the fixed triple. The macro is undefined after the list so the name does not leak into other
// code.
#define ZENDRA_FILE_KIND(Class, Base, TypeNamedId)                                                            \
  Class::Class(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName) \
      : Base(std::move(context), std::move(content), std::move(fileName), TypeNamedId, "default", "v1") {}

ZENDRA_FILE_KIND(AccetanceCertificateSellerAttachment, TotalsFileAttachment, "AcceptanceCertificate")
ZENDRA_FILE_KIND(ProformaInvoiceSellerAttachment, TotalsFileAttachment, "ProformaInvoice")
ZENDRA_FILE_KIND(Torg12SellerAttachment, TotalsFileAttachment, "Torg12")
ZENDRA_FILE_KIND(ContractSellerAttachment, NumberedFileAttachment, "Contract")
ZENDRA_FILE_KIND(CertificateRegistrySellerAttachment, NumberedFileAttachment, "CertificateRegistry")
ZENDRA_FILE_KIND(NonformalizedSellerAttachment, NumberedFileAttachment, "Nonformalized")
ZENDRA_FILE_KIND(PriceListAgreementSellerAttachment, NumberedFileAttachment, "PriceListAgreement")
ZENDRA_FILE_KIND(ServiceDetailsSellerAttachment, NumberedFileAttachment, "ServiceDetails")
ZENDRA_FILE_KIND(ReconciliationActSellerAttachment, NumberedFileAttachment, "ReconciliationAct")
#undef ZENDRA_FILE_KIND

OldUniversalSellerTitleAttachment::OldUniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                                                     std::vector<std::byte> content,
                                                                     std::string fileName)
    : FileSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), "", "", "") {
  // The only kind in this file that sets strictTriple; the fixed kinds keep the base's value.
  strictTriple = true;
}

// Order: FileName, DocumentDate, TotalSum, DocumentNumber, Grounds, TotalVat. Here the date comes
// before the number, unlike the proforma invoice and Torg12.
void AccetanceCertificateSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendDate(items);
  AppendTotal(items);
  AppendNumber(items);
  AppendGrounds(items);
  AppendVat(items);
}

// Order: FileName, DocumentNumber, DocumentDate, TotalSum, Grounds, TotalVat, the same as Torg12.
void ProformaInvoiceSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
  AppendTotal(items);
  AppendGrounds(items);
  AppendVat(items);
}

void Torg12SellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
  AppendTotal(items);
  AppendGrounds(items);
  AppendVat(items);
}

// ContractType and ContractPrice are appended after the date even when they were never set.
void ContractSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
  Append(items, "ContractType", ContractType);
  Append(items, "ContractPrice", ContractPrice);
}

// Like the other number-and-date kinds: FileName, DocumentNumber, DocumentDate.
void CertificateRegistrySellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
}

void NonformalizedSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
}

void PriceListAgreementSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
}

void ServiceDetailsSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendNumber(items);
  AppendDate(items);
}

void ReconciliationActSellerAttachment::AddMetadata(MetadataList& items) const {
  AppendFileName(items);
  AppendDate(items);
  AppendNumber(items);
}

}  // namespace core::zendra::posting::attachment

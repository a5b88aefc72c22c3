/*
 * Holds the value-to-name tables for attachment, document, comment, title, docflow and metadata
 * enums declared in the header, each reached only through its EnumNames specialization. The
 * unknown row sits at -1 in the first three tables, at 0 in entityTypeNames and at the highest
 * value in the last four, while commentTypeNames has none. attachmentTypeNames skips 31 to 33, 43
 * and 44, 46 to 48, 52 to 63 and 70, so a value in those gaps has no name.
 */
#include "core/names/document_type_names.h"

namespace {

// One row a line, as the tables are written.
// clang-format off
const EnumNameTable attachmentTypeNames{
    {-1, "UnknownAttachmentType"},
    {0, "Nonformalized"},
    {1, "Invoice"},
    {2, "InvoiceReceipt"},
    {3, "InvoiceConfirmation"},
    {4, "InvoiceCorrectionRequest"},
    {5, "AttachmentComment"},
    {6, "DeliveryFailureNotification"},
    {7, "EancomInvoic"},
    {8, "SignatureRequestRejection"},
    {9, "EcrCatConformanceCertificateMetadata"},
    {10, "SignatureVerificationReport"},
    {11, "TrustConnectionRequest"},
    {12, "Torg12"},
    {13, "InvoiceRevision"},
    {14, "InvoiceCorrection"},
    {15, "InvoiceCorrectionRevision"},
    {16, "AcceptanceCertificate"},
    {17, "StructuredData"},
    {18, "ProformaInvoice"},
    {19, "XmlTorg12"},
    {20, "XmlAcceptanceCertificate"},
    {21, "XmlTorg12BuyerTitle"},
    {22, "XmlAcceptanceCertificateBuyerTitle"},
    {23, "Resolution"},
    {24, "ResolutionRequest"},
    {25, "ResolutionRequestDenia"},
    {26, "PriceList"},
    {27, "Receipt"},
    {28, "XmlSignatureRejection"},
    {29, "RevocationRequest"},
    {30, "PriceListAgreement"},
    {34, "CertificateRegistry"},
    {35, "ReconciliationAct"},
    {36, "Contract"},
    {37, "Torg13"},
    {38, "ServiceDetails"},
    {39, "RoamingNotification"},
    {40, "SupplementaryAgreement"},
    {41, "UniversalTransferDocument"},
    {42, "UniversalTransferDocumentBuyerTitle"},
    {45, "UniversalTransferDocumentRevision"},
    {49, "UniversalCorrectionDocument"},
    {50, "UniversalCorrectionDocumentRevision"},
    {51, "UniversalCorrectionDocumentBuyerTitle"},
    {64, "CustomData"},
    {65, "MoveDocument"},
    {66, "ResolutionRouteAssignmentAttachment"},
    {67, "ResolutionRouteRemovalAttachment"},
    {68, "Title"},
    {69, "Cancellation"},
    {71, "Edition"},
    {72, "DeletionRestoration"},
    {73, "TemplateTransformation"},
    {74, "TemplateRefusal"},
};

// Shares many numbers with attachmentTypeNames but not all meanings: 49 is TovTorgBuyerTitle here
// and UniversalCorrectionDocument there, which sits at 46 in this table. Values from 1000 up have
// no counterpart in the other tables, and 1001 is absent.
const EnumNameTable documentToSendTypeNames{
    {-1, "Unknown"},
    {0, "Nonformalized"},
    {1, "Invoice"},
    {3, "InvoiceConfirmation"},
    {4, "InvoiceCorrectionRequest"},
    {12, "Torg12"},
    {13, "InvoiceRevision"},
    {14, "InvoiceCorrection"},
    {15, "InvoiceCorrectionRevision"},
    {16, "AcceptanceCertificate"},
    {18, "NonformalizedProforma"},
    {19, "XmlTorg12"},
    {20, "XmlAcceptanceCertificate"},
    {21, "XmlTorg12BuyerTitle"},
    {22, "XmlAcceptanceCertificateBuyerTitle"},
    {23, "Resolution"},
    {24, "ResolutionRequest"},
    {25, "ResolutionRequestDenial"},
    {26, "PriceList"},
    {27, "Receipt"},
    {28, "XmlSignatureRejection"},
    {29, "RevocationRequest"},
    {30, "PriceListAgreement"},
    {34, "CertificateRegistry"},
    {35, "ReconciliationAct"},
    {36, "Contract"},
    {38, "ServiceDetails"},
    {40, "SupplementaryAgreement"},
    {41, "UniversalTransferDocument"},
    {42, "UniversalTransferDocumentBuyerTitle"},
    {45, "UniversalTransferDocumentRevision"},
    {46, "UniversalCorrectionDocument"},
    {47, "UniversalCorrectionDocumentRevision"},
    {48, "TovTorg"},
    {49, "TovTorgBuyerTitle"},
    {50, "XmlAcceptanceCertificate552"},
    {51, "XmlAcceptanceCertificate552BuyerTitle"},
    {64, "CustomData"},
    {66, "ResolutionRequestCancellation"},
    {67, "ResolutionRequestDenialCancellation"},
    {68, "Document"},
    {69, "RecipientTitle"},
    {1000, "DocumentSignature"},
    {1002, "OutDocumentSignature"},
    {1003, "UtdTorg12"},
    {1004, "UtdAcceptanceCertificate"},
    {1005, "UtdInvoice"},
    {1006, "UcdInvoiceCorrection"},
    {1007, "PrepareToSign"},
};

// Every number here also appears in attachmentTypeNames, but 12 and 16 read NonformalizedTorg12
// and NonformalizedAcceptanceCertificate where that table says Torg12 and AcceptanceCertificate.
const EnumNameTable documentKindNames{
    {-1, "UnknownDocumentType"},
    {0, "Nonformalized"},
    {1, "Invoice"},
    {11, "TrustConnectionRequest"},
    {12, "NonformalizedTorg12"},
    {13, "InvoiceRevision"},
    {14, "InvoiceCorrection"},
    {15, "InvoiceCorrectionRevision"},
    {16, "NonformalizedAcceptanceCertificate"},
    {18, "NonformalizedProforma"},
    {19, "XmlTorg12"},
    {20, "XmlAcceptanceCertificate"},
    {26, "PriceList"},
    {30, "PriceListAgreement"},
    {34, "CertificateRegistry"},
    {35, "ReconciliationAct"},
    {36, "Contract"},
    {37, "Torg13"},
    {38, "ServiceDetails"},
    {40, "SupplementaryAgreement"},
    {41, "UniversalTransferDocument"},
    {45, "UniversalTransferDocumentRevision"},
    {49, "UniversalCorrectionDocument"},
    {50, "UniversalCorrectionDocumentRevision"},
};

// Unlike the three tables above, the unknown row here is 0, not -1.
const EnumNameTable entityTypeNames{
    {0, "UnknownEntityType"},
    {1, "Attachment"},
    {2, "Signature"},
};

// No unknown row: 0 already names AttachmentComment, so a zero value reads as that type.
const EnumNameTable commentTypeNames{
    {0, "AttachmentComment"},
    {1, "SignatureRejectionComment"},
    {2, "AmendmentComment"},
    {3, "RecipientAttachmentComment"},
};

// Unknown is the last row, 2, so 0 reads as Seller rather than unknown.
const EnumNameTable titleIndexNames{
    {0, "Seller"},
    {1, "Buyer"},
    {2, "Unknown"},
};

// UNKNOWN is written in capitals at 2, after External at 0 and Internal at 1.
const EnumNameTable docflowTypeNames{
    {0, "External"},
    {1, "Internal"},
    {2, "UNKNOWN"},
};

// Same layout as docflowTypeNames: two named sources at 0 and 1, with UNKNOWN at 2.
const EnumNameTable metadataItemSourceNames{
    {0, "Xml"},
    {1, "User"},
    {2, "UNKNOWN"},
};

// Five value kinds take 0 to 4, with UNKNOWN at 5.
const EnumNameTable metadataItemTypeNames{
    {0, "String"},
    {1, "Integer"},
    {2, "Decimal"},
    {3, "Date"},
    {4, "Time"},
    {5, "UNKNOWN"},
};
// clang-format on

}  // namespace

// Returns a reference to a namespace-scope table with static storage, so it stays valid for the
// whole program.
template <>
const EnumNameTable& EnumNames<AttachmentType>() {
  return attachmentTypeNames;
}
template <>
const EnumNameTable& EnumNames<DocumentToSendType>() {
  // Large values such as 1007 are plain table keys; nothing here requires values to be small or
  // dense.
  return documentToSendTypeNames;
}
template <>
const EnumNameTable& EnumNames<DocumentKind>() {
  return documentKindNames;
}
template <>
const EnumNameTable& EnumNames<EntityType>() {
  return entityTypeNames;
}
template <>
const EnumNameTable& EnumNames<CommentType>() {
  return commentTypeNames;
}
template <>
const EnumNameTable& EnumNames<TitleIndex>() {
  return titleIndexNames;
}
template <>
const EnumNameTable& EnumNames<DocflowType>() {
  return docflowTypeNames;
}
template <>
const EnumNameTable& EnumNames<MetadataItemSource>() {
  return metadataItemSourceNames;
}
template <>
const EnumNameTable& EnumNames<MetadataItemType>() {
  // As with the other specializations, the returned table is const and shared by every caller.
  return metadataItemTypeNames;
}

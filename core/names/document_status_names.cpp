/*
 * Holds the value-to-name tables for the document status and direction enums declared in the
 * header, each reached only through its EnumNames specialization since the tables sit in an
 * anonymous namespace. All 13 tables put their unknown row at 0. Tables that share names do not
 * share numbers, so a value means something only within the table of its own type.
 */
#include "core/names/document_status_names.h"

namespace {

// One row a line, as the tables are written.
// clang-format off
const EnumNameTable bilateralDocumentStatusNames{
    {0, "UnknownBilateralDocumentStatus"},
    {1, "OutboundWaitingForRecipientSignature"},
    {2, "OutboundWithRecipientSignature"},
    {3, "OutboundRecipientSignatureRequestRejected"},
    {4, "InboundWaitingForRecipientSignature"},
    {5, "InboundWithRecipientSignature"},
    {6, "InboundRecipientSignatureRequestRejected"},
    {7, "InternalWaitingForRecipientSignature"},
    {8, "InternalWithRecipientSignature"},
    {9, "InternalRecipientSignatureRequestRejected"},
    {10, "OutboundWaitingForSenderSignature"},
    {11, "OutboundInvalidSenderSignature"},
    {12, "InboundInvalidRecipientSignature"},
    {13, "InternalWaitingForSenderSignature"},
    {14, "InternalInvalidSenderSignature"},
    {15, "InternalInvalidRecipientSignature"},
    {19, "OutboundWithRecipientPartiallySignature"},
    {20, "InboundWithRecipientPartiallySignature"},
    {21, "InternalWithRecipientPartiallySignature"},
};

// Matches bilateralDocumentStatusNames row for row except at 0, and adds 16 to 18, which the
// bilateral table skips after 15: 17 is InboundNoRecipientSignatureRequest here and has no name
// there. With those three rows this table runs from 0 to 21 without a gap.
const EnumNameTable acceptanceCertificateDocumentStatusNames{
    {0, "UnknownAcceptanceCertificateDocumentStatus"},
    {1, "OutboundWaitingForRecipientSignature"},
    {2, "OutboundWithRecipientSignature"},
    {3, "OutboundRecipientSignatureRequestRejected"},
    {4, "InboundWaitingForRecipientSignature"},
    {5, "InboundWithRecipientSignature"},
    {6, "InboundRecipientSignatureRequestRejected"},
    {7, "InternalWaitingForRecipientSignature"},
    {8, "InternalWithRecipientSignature"},
    {9, "InternalRecipientSignatureRequestRejected"},
    {10, "OutboundWaitingForSenderSignature"},
    {11, "OutboundInvalidSenderSignature"},
    {12, "InboundInvalidRecipientSignature"},
    {13, "InternalWaitingForSenderSignature"},
    {14, "InternalInvalidSenderSignature"},
    {15, "InternalInvalidRecipientSignature"},
    {16, "OutboundNoRecipientSignatureRequest"},
    {17, "InboundNoRecipientSignatureRequest"},
    {18, "InternalNoRecipientSignatureRequest"},
    {19, "OutboundWithRecipientPartiallySignature"},
    {20, "InboundWithRecipientPartiallySignature"},
    {21, "InternalWithRecipientPartiallySignature"},
};

// Invoice states run 0 to 7; no row in this table names a recipient-signature state.
const EnumNameTable invoiceStatusNames{
    {0, "UnknownInvoiceStatus"},
    {1, "OutboundWaitingForInvoiceReceipt"},
    {2, "OutboundNotFinished"},
    {3, "OutboundFinished"},
    {4, "InboundNotFinished"},
    {5, "InboundFinished"},
    {6, "OutboundWaitingForSenderSignature"},
    {7, "OutboundInvalidSenderSignature"},
};

// Outbound states take 1 to 9 and inbound states 16 to 21; 10 to 15 have no row and there is no
// internal state.
const EnumNameTable universalTransferDocumentStatusNames{
    {0, "UnknownDocumentStatus"},
    {1, "OutboundWaitingForSenderSignature"},
    {2, "OutboundWaitingForInvoiceReceiptAndRecipientSignature"},
    {3, "OutboundWaitingForInvoiceReceipt"},
    {4, "OutboundWaitingForRecipientSignature"},
    {5, "OutboundWithRecipientSignature"},
    {6, "OutboundRecipientSignatureRequestRejected"},
    {7, "OutboundInvalidSenderSignature"},
    {8, "OutboundNotFinished"},
    {9, "OutboundFinished"},
    {16, "InboundWaitingForRecipientSignature"},
    {17, "InboundWithRecipientSignature"},
    {18, "InboundRecipientSignatureRequestRejected"},
    {19, "InboundInvalidRecipientSignature"},
    {20, "InboundNotFinished"},
    {21, "InboundFinished"},
};

// Uses the bilateral names at other numbers: OutboundWaitingForRecipientSignature is 2 here and 1
// in bilateralDocumentStatusNames, since NoRecipientSignatureRequest takes the first slot of each
// direction block.
const EnumNameTable nonformalizedDocumentStatusNames{
    {0, "UnknownNonformalizedDocumentStatus"},
    {1, "OutboundNoRecipientSignatureRequest"},
    {2, "OutboundWaitingForRecipientSignature"},
    {3, "OutboundWithRecipientSignature"},
    {4, "OutboundRecipientSignatureRequestRejected"},
    {5, "InboundNoRecipientSignatureRequest"},
    {6, "InboundWaitingForRecipientSignature"},
    {7, "InboundWithRecipientSignature"},
    {8, "InboundRecipientSignatureRequestRejected"},
    {9, "InternalNoRecipientSignatureRequest"},
    {10, "InternalWaitingForRecipientSignature"},
    {11, "InternalWithRecipientSignature"},
    {12, "InternalRecipientSignatureRequestRejected"},
    {13, "OutboundWaitingForSenderSignature"},
    {14, "OutboundInvalidSenderSignature"},
    {15, "InboundInvalidRecipientSignature"},
    {16, "InternalWaitingForSenderSignature"},
    {17, "InternalInvalidSenderSignature"},
    {18, "InternalInvalidRecipientSignature"},
};

// Plain Outbound, Inbound and Internal take 1 to 3, then sender-signature states take 4 to 7.
const EnumNameTable unilateralDocumentStatusNames{
    {0, "UnknownUnilateralDocumentStatus"},
    {1, "Outbound"},
    {2, "Inbound"},
    {3, "Internal"},
    {4, "OutboundWaitingForSenderSignature"},
    {5, "OutboundInvalidSenderSignature"},
    {6, "InternalWaitingForSenderSignature"},
    {7, "InternalInvalidSenderSignature"},
};

// Inbound is 1 and Outbound 2, the reverse of unilateralDocumentStatusNames where 1 is Outbound,
// so reading a value through the wrong table turns the direction around.
const EnumNameTable documentDirectionNames{
    {0, "UnknownDocumentDirection"},
    {1, "Inbound"},
    {2, "Outbound"},
    {3, "Internal"},
};

// Rows 2 to 4 tell an unchecked sender signature apart from one checked as valid or invalid.
const EnumNameTable senderSignatureStatusNames{
    {0, "UnknownSenderSignatureStatus"},
    {1, "WaitingForSenderSignature"},
    {2, "SenderSignatureUnchecked"},
    {3, "SenderSignatureCheckedAndValid"},
    {4, "SenderSignatureCheckedAndInvalid"},
};

// Row 0 puts Unknown at the end of its name, as generalReceiptStatusNames does, unlike most tables
// here; 6 covers a partial recipient signature.
const EnumNameTable recipientResponseStatusNames{
    {0, "RecipientResponseStatusUnknown"},
    {1, "RecipientResponseStatusNotAcceptable"},
    {2, "WaitingForRecipientSignature"},
    {3, "WithRecipientSignature"},
    {4, "RecipientSignatureRequestRejected"},
    {5, "InvalidRecipientSignature"},
    {6, "WithRecipientPartiallySignature"},
};

// 0 is unknown and 1 is the none state; the rows after it follow a proxy signature from waiting to
// invalid.
const EnumNameTable proxySignatureStatusNames{
    {0, "UnknownProxySignatureStatus"},
    {1, "ProxySignatureStatusNone"},
    {2, "WaitingForProxySignature"},
    {3, "WithProxySignature"},
    {4, "ProxySignatureRejected"},
    {5, "InvalidProxySignature"},
};

// Rows 2 and 3 keep a revocation requested by this side apart from one requested of it.
const EnumNameTable revocationStatusNames{
    {0, "UnknownRevocationStatus"},
    {1, "RevocationStatusNone"},
    {2, "RevocationIsRequestedByMe"},
    {3, "RequestsMyRevocation"},
    {4, "RevocationAccepted"},
    {5, "RevocationRejected"},
};

// Four rows, 0 to 3, with None kept apart from the unknown row.
const EnumNameTable roamingNotificationStatusNames{
    {0, "UnknownRoamingNotificationStatus"},
    {1, "RoamingNotificationStatusNone"},
    {2, "RoamingNotificationStatusSuccess"},
    {3, "RoamingNotificationStatusError"},
};

// Finished at 4 is the last row; 2 and 3 separate a receipt still to be made from one being waited
// for.
const EnumNameTable generalReceiptStatusNames{
    {0, "GeneralReceiptStatusUnknown"},
    {1, "GeneralReceiptStatusNotAcceptable"},
    {2, "HaveToCreateReceipt"},
    {3, "WaitingForReceipt"},
    {4, "Finished"},
};
// clang-format on

}  // namespace

// Each specialization returns a reference to its static table, valid for the whole run of the
// program.
template <>
const EnumNameTable& EnumNames<BilateralDocumentStatus>() {
  return bilateralDocumentStatusNames;
}
template <>
const EnumNameTable& EnumNames<AcceptanceCertificateDocumentStatus>() {
  return acceptanceCertificateDocumentStatusNames;
}
template <>
const EnumNameTable& EnumNames<InvoiceStatus>() {
  return invoiceStatusNames;
}
template <>
const EnumNameTable& EnumNames<UniversalTransferDocumentStatus>() {
  return universalTransferDocumentStatusNames;
}
template <>
const EnumNameTable& EnumNames<NonformalizedDocumentStatus>() {
  return nonformalizedDocumentStatusNames;
}
template <>
const EnumNameTable& EnumNames<UnilateralDocumentStatus>() {
  return unilateralDocumentStatusNames;
}
// The header declares every specialization, so files that include it link to these definitions.
template <>
const EnumNameTable& EnumNames<DocumentDirection>() {
  return documentDirectionNames;
}
template <>
const EnumNameTable& EnumNames<SenderSignatureStatus>() {
  return senderSignatureStatusNames;
}
template <>
const EnumNameTable& EnumNames<RecipientResponseStatus>() {
  return recipientResponseStatusNames;
}
template <>
const EnumNameTable& EnumNames<ProxySignatureStatus>() {
  return proxySignatureStatusNames;
}
template <>
const EnumNameTable& EnumNames<RevocationStatus>() {
  return revocationStatusNames;
}
template <>
const EnumNameTable& EnumNames<RoamingNotificationStatus>() {
  return roamingNotificationStatusNames;
}
template <>
const EnumNameTable& EnumNames<GeneralReceiptStatus>() {
  return generalReceiptStatusNames;
}

/*
 * Checks the document status name tables: how many rows each has, and which values inside the
 * numbering have no row and so give an empty string. It also checks that each enumeration resolves
 * numbers through its own table.
 */
#include "core/names/document_status_names.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentStatusNames, RowsAndGaps) {
  EXPECT_EQ(EnumNames<BilateralDocumentStatus>().Rows().size(), 19u);
  EXPECT_EQ(EnumNames<AcceptanceCertificateDocumentStatus>().Rows().size(), 22u);
  EXPECT_EQ(EnumNames<NonformalizedDocumentStatus>().Rows().size(), 19u);
  EXPECT_EQ(EnumNames<UniversalTransferDocumentStatus>().Rows().size(), 16u);

  // The gaps sit on both sides of 21, a value that does have a row.
  for (int gap : {16, 17, 18, 22}) EXPECT_EQ(EnumToString<BilateralDocumentStatus>(gap), "");
  EXPECT_EQ(EnumToString<BilateralDocumentStatus>(8), "InternalWithRecipientSignature");
  EXPECT_EQ(EnumToString<BilateralDocumentStatus>(21), "InternalWithRecipientPartiallySignature");
  EXPECT_EQ(EnumToString<AcceptanceCertificateDocumentStatus>(16), "OutboundNoRecipientSignatureRequest");
  // UniversalTransferDocumentStatus has no names for 10 through 15, yet it names 21.
  for (int gap = 10; gap <= 15; ++gap) EXPECT_EQ(EnumToString<UniversalTransferDocumentStatus>(gap), "");
  EXPECT_EQ(EnumToString<UniversalTransferDocumentStatus>(21), "InboundFinished");

  // One number, two kinds of document.
  EXPECT_EQ(EnumToString<InvoiceStatus>(3), "OutboundFinished");
  // Value 3 resolves to a different name per enumeration because each has a separate table.
  EXPECT_EQ(EnumToString<UniversalTransferDocumentStatus>(3), "OutboundWaitingForInvoiceReceipt");

  EXPECT_EQ(EnumToString<UnilateralDocumentStatus>(7), "InternalInvalidSenderSignature");
  EXPECT_EQ(EnumToString<DocumentDirection>(3), "Internal");
  EXPECT_EQ(EnumToString<SenderSignatureStatus>(4), "SenderSignatureCheckedAndInvalid");
  EXPECT_EQ(EnumToString<RecipientResponseStatus>(6), "WithRecipientPartiallySignature");
  EXPECT_EQ(EnumToString<ProxySignatureStatus>(1), "ProxySignatureStatusNone");
  EXPECT_EQ(EnumToString<RevocationStatus>(3), "RequestsMyRevocation");
  EXPECT_EQ(EnumToString<RoamingNotificationStatus>(4), "");
  EXPECT_EQ(EnumToString<GeneralReceiptStatus>(4), "Finished");
  // GeneralReceiptStatus ends at 4, so 5 has no row.
  EXPECT_EQ(EnumToString<GeneralReceiptStatus>(5), "");
}

}  // namespace

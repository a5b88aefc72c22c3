/*
 * Checks the document type name tables: row counts, gaps, negative values, and names stored with
 * shortened spellings that are returned exactly as stored. It also checks that the same name
 * carries different numbers in different tables, and that conversion from names keeps case and
 * raises the enumeration exception on failure.
 */
#include "core/names/document_type_names.h"

#include <gtest/gtest.h>

#include "foundation/core/utils/exception/exception.h"

namespace {

TEST(DocumentTypeNames, RowsGapsAndKeptMisspellings) {
  EXPECT_EQ(EnumNames<AttachmentType>().Rows().size(), 55u);
  EXPECT_EQ(EnumNames<DocumentToSendType>().Rows().size(), 49u);
  EXPECT_EQ(EnumNames<DocumentKind>().Rows().size(), 24u);

  // Names come back exactly as stored, shortened endings included.
  EXPECT_EQ(EnumToString<AttachmentType>(7), "EancomInvoic");
  EXPECT_EQ(EnumToString<AttachmentType>(25), "ResolutionRequestDenia");
  EXPECT_EQ(EnumToString<AttachmentType>(-1), "UnknownAttachmentType");
  EXPECT_EQ(EnumToString<AttachmentType>(74), "TemplateRefusal");
  // Values missing from the AttachmentType table give an empty string, even between named ones.
  for (int gap : {31, 32, 33, 43, 44, 46, 47, 48, 52, 63, 70, 75}) EXPECT_EQ(EnumToString<AttachmentType>(gap), "");

  // The same kind carries different numbers in the two tables.
  EXPECT_EQ(EnumFromString<AttachmentType>("UniversalCorrectionDocument"), AttachmentType{49});
  EXPECT_EQ(EnumFromString<DocumentToSendType>("UniversalCorrectionDocument"), DocumentToSendType{46});
  // DocumentToSendType also uses values above 1000, which leaves gaps such as 1001.
  EXPECT_EQ(EnumFromString<DocumentToSendType>("UtdTorg12"), DocumentToSendType{1003});
  EXPECT_EQ(EnumToString<DocumentToSendType>(25), "ResolutionRequestDenial");
  EXPECT_EQ(EnumToString<DocumentToSendType>(1001), "");

  EXPECT_EQ(EnumToString<DocumentKind>(16), "NonformalizedAcceptanceCertificate");
  EXPECT_EQ(EnumToString<MetadataItemType>(5), "UNKNOWN");
  EXPECT_EQ(EnumToString<DocflowType>(0) + "," + EnumToString<DocflowType>(1), "External,Internal");
  EXPECT_EQ(EnumToString<EntityType>(2), "Signature");
  EXPECT_EQ(EnumToString<MetadataItemSource>(1), "User");
}

TEST(DocumentTypeNames, NamesMatchWithTheirCase) {
  EXPECT_EQ(EnumFromString<CommentType>("AttachmentComment"), CommentType{0});
  // Lowercase input finds nothing.
  EXPECT_FALSE(EnumFromString<CommentType>("attachmentcomment"));
  EXPECT_EQ(EnumFromStringOrThrow<TitleIndex>("Unknown"), TitleIndex{2});  // a name with a row
  try {
    EnumFromStringOrThrow<TitleIndex>("seller");
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_EQ(e.GetId(), 1016);
    // The message field holds the fixed text, a newline and the unmatched name.
    EXPECT_EQ(e.message, u"Неверное значение перечисления\nseller");
  }
}

}  // namespace

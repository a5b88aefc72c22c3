/*
 * Checks the signer and power-of-attorney name tables: row counts and gaps, values such as 0 that
 * have no row, and byte-exact matching of tax-rate names. It also checks that only the joint and
 * transfer permission tables ignore case.
 */
#include "core/names/signer_names.h"

#include <gtest/gtest.h>

namespace {

TEST(SignerNames, RowsAndGaps) {
  EXPECT_EQ(EnumNames<SignerPowers>().Rows().size(), 14u);
  // The gaps lie inside the numbering, yet 29 above them has a row.
  for (int gap : {9, 20, 24, 28}) EXPECT_EQ(EnumToString<SignerPowers>(gap), "");
  EXPECT_EQ(EnumToString<SignerPowers>(29), "PersonOtherPower");
  // SignerType names -1 but has no row for 0.
  EXPECT_EQ(EnumToString<SignerType>(0), "");
  EXPECT_EQ(EnumToString<SignerType>(-1), "SignerTypeUnspecified");
  EXPECT_EQ(EnumToString<SignerStatus>(0), "");
  EXPECT_EQ(EnumToString<OrganizationType>(0), "");
  EXPECT_EQ(EnumToString<DocumentTitleType>(-1), "Absent");
  EXPECT_EQ(EnumToString<DocumentTitleType>(14), "UNKNOWN");
  EXPECT_EQ(EnumToString<SellerTitleFunction>(2), "InvoiceAndBasic");
  EXPECT_EQ(EnumToString<IssuerType>(4), "PhysicalEntity");
  EXPECT_EQ(EnumToString<PermissionType>(1), "MachineReadable");
  EXPECT_EQ(EnumToString<PowerOfAttorneyAffiliation>(6), "ForDocumentSignature");
  EXPECT_EQ(EnumToString<SendingType>(2), "File");
  EXPECT_EQ(EnumToString<PowerOfAttorneySignatureType>(0), "UNKNOWN");
  EXPECT_EQ(EnumToString<PowerOfAttorneyValidationStatus>(4), "ValidationError");
  EXPECT_EQ(EnumToString<ItemMark>(4), "PropertyRights");
}

TEST(SignerNames, TaxRatesMatchByteForByte) {
  EXPECT_EQ(EnumFromString<TaxRate>("без НДС"), TaxRate{0});
  EXPECT_EQ(EnumToString<TaxRate>(0), "без НДС");
  EXPECT_EQ(EnumToString<TaxRate>(7), "ИсчНалАг");
  // Matching is byte for byte, so a capitalised Cyrillic first letter misses.
  EXPECT_FALSE(EnumFromString<TaxRate>("Без НДС"));
  EXPECT_EQ(EnumFromString<TaxRate>("20/120"), TaxRate{8});
  // Spaces around the slash also break the match.
  EXPECT_FALSE(EnumFromString<TaxRate>("20 / 120"));
}

TEST(SignerNames, OnlyThePermissionTablesIgnoreCase) {
  EXPECT_EQ(EnumFromString<JointPermissions>("group"), JointPermissions{1});
  EXPECT_EQ(EnumFromString<TransferPermission>("LOSSONTRANSFER"), TransferPermission{2});
  // Even with case ignored, an empty name is not found.
  EXPECT_FALSE(EnumFromString<JointPermissions>(""));
  EXPECT_EQ(EnumFromString<SignerType>("PhysicalPerson"), SignerType{3});
  // Other tables keep case, so their lowercase names fail.
  EXPECT_FALSE(EnumFromString<SignerType>("physicalperson"));
  EXPECT_FALSE(EnumFromString<DocumentTitleType>("utdseller"));
}

}  // namespace

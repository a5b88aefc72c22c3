/*
 * Checks the docflow enumeration name tables: row counts, values without a row reading as an empty
 * string, and named negative values. It also checks case-sensitive lookup from names, where
 * EnumFromStringOrThrow raises the library exception for an unknown name.
 */
#include "core/names/docflow_names.h"

#include <gtest/gtest.h>

#include "foundation/core/utils/exception/exception.h"

namespace {

TEST(DocflowNames, RowsAndGaps) {
  EXPECT_EQ(EnumNames<ResolutionType>().Rows().size(), 22u);
  EXPECT_EQ(EnumToString<ResolutionType>(21), "ApprovementRequest");
  EXPECT_EQ(EnumToString<LockMode>(3), "Full");
  // A value past the last row, or in a gap such as CounteragentStatus 4, gives an empty string.
  EXPECT_EQ(EnumToString<LockMode>(4), "");
  EXPECT_EQ(EnumToString<CounteragentStatus>(4), "");
  EXPECT_EQ(EnumToString<CounteragentStatus>(5), "RejectsMe");
  EXPECT_EQ(EnumToString<ResolutionRequestType>(-1), "UnknownResolutionRequestType");
  EXPECT_EQ(EnumToString<ResolutionStatusType>(-1), "UnknownResolutionStatus");
  EXPECT_EQ(EnumToString<ResolutionAction>(6), "RejectSigning");
  EXPECT_EQ(EnumToString<MessageType>(2), "Draft");
  EXPECT_EQ(EnumToString<ExternalStatusType>(4), "Error");
  EXPECT_EQ(EnumToString<RoamingSendingStatusCode>(1), "IsSent");
  EXPECT_EQ(EnumToString<TemplateRefusalType>(2), "Withdrawal");
  EXPECT_EQ(EnumToString<CustomDataPatchOperation>(1), "Remove");
}

TEST(DocflowNames, NamesMatchWithTheirCase) {
  EXPECT_EQ(EnumFromString<PatchAction>("Approve"), PatchAction{6});
  // Name matching keeps case, so the lowercase spelling is not found.
  EXPECT_FALSE(EnumFromString<PatchAction>("approve"));
  EXPECT_EQ(EnumFromStringOrThrow<ReplyType>("RejectDocument"), ReplyType{5});
  // Each enumeration has its own table, so a name from another table throws here.
  EXPECT_THROW(EnumFromStringOrThrow<ReplyType>("Reject"), core::utils::exception::Exception);  // a patch action
  EXPECT_EQ(EnumFromString<LockMode>("Full"), LockMode{3});
  EXPECT_EQ(EnumFromString<Severity>("Warning"), Severity{3});
  EXPECT_FALSE(EnumFromString<Severity>("Critical"));
}

}  // namespace

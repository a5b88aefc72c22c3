/*
 * Checks the name table of EntityNodeType: listed values turn into their own names, values outside
 * it such as 22 and -1 turn into an empty string, and the table holds 22 rows.
 */
#include "core/domain/document/message/entity_node_type_names.h"

#include <gtest/gtest.h>

namespace {

using core::zendra::document::message::EntityNodeType;

TEST(EntityNodeTypeNames, EveryNodeTypeHasItsNameAndOthersNone) {
  EXPECT_EQ(EnumToString(EntityNodeType::Unknown), "Unknown");
  EXPECT_EQ(EnumToString(EntityNodeType::SignatureRequestDisapprove), "SignatureRequestDisapprove");
  EXPECT_EQ(EnumToString(EntityNodeType::RevocationAgreementDisapprove), "RevocationAgreementDisapprove");
  EXPECT_EQ(EnumToString(EntityNodeType::ApprovementRequest), "ApprovementRequest");
  EXPECT_EQ(EnumToString(EntityNodeType{22}), "");
  EXPECT_EQ(EnumToString(EntityNodeType{-1}), "");
  EXPECT_EQ(EnumNames<EntityNodeType>().Rows().size(), 22u);
}

}  // namespace

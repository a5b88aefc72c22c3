#include <gtest/gtest.h>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace poa = Zendra::Api::Proto::PowersOfAttorney;

TEST(PowerOfAttorneySchema, FullIdWireFormAndRequiredParts) {
  poa::PowerOfAttorneyFullId id;
  id.set_registrationnumber("R-1");
  id.set_issuerinn("7700");
  EXPECT_EQ(id.SerializeAsString(), wire::bytes(1, "R-1") + wire::bytes(2, "7700"));
  EXPECT_EQ(id.GetTypeName(), "Zendra.Api.Proto.PowersOfAttorney.PowerOfAttorneyFullId");

  ASSERT_TRUE(id.ParsePartialFromString(wire::bytes(1, "R-1")));
  EXPECT_FALSE(id.IsInitialized());
}

TEST(PowerOfAttorneySchema, SignedContentNeedsBothContents) {
  poa::PowerOfAttorneySignedContent signed_content;
  const std::string content = wire::bytes(1, "<xml/>");
  ASSERT_TRUE(signed_content.ParsePartialFromString(wire::bytes(1, content)));
  EXPECT_FALSE(signed_content.IsInitialized());
  ASSERT_TRUE(signed_content.ParseFromString(wire::bytes(1, content) + wire::bytes(2, wire::bytes(2, "shelf-name"))));
  EXPECT_EQ(signed_content.content().content(), "<xml/>");
  EXPECT_EQ(signed_content.signature().nameonshelf(), "shelf-name");
}

TEST(PowerOfAttorneySchema, ValidationStatusDefaultsAndErrors) {
  poa::PowerOfAttorneyValidationStatus status;
  ASSERT_TRUE(status.ParseFromString(""));
  EXPECT_EQ(status.severity(), Zendra::Api::Proto::Docflow::UnknownDocflowStatusSeverity);
  EXPECT_EQ(status.statuscode(), poa::UnknownStatus);
  EXPECT_FALSE(status.has_statuscode());

  const std::string bytes = wire::vint(1, 3) + wire::vint(2, 2) + wire::bytes(3, "ok") +
                            wire::bytes(4, wire::bytes(1, "c1") + wire::bytes(2, "t1")) +
                            wire::bytes(4, wire::bytes(1, "c2") + wire::bytes(2, "t2"));
  ASSERT_TRUE(status.ParseFromString(bytes));
  EXPECT_EQ(status.severity(), Zendra::Api::Proto::Docflow::Warning);
  EXPECT_EQ(status.statuscode(), poa::IsValid);
  ASSERT_EQ(status.errors_size(), 2);
  EXPECT_EQ(status.errors(1).code(), "c2");
  EXPECT_EQ(status.SerializeAsString(), bytes);

  // An error without its text spoils the whole status.
  ASSERT_TRUE(status.ParsePartialFromString(wire::bytes(4, wire::bytes(1, "c1"))));
  EXPECT_FALSE(status.IsInitialized());
}

TEST(PowerOfAttorneySchema, UndeclaredStatusCodeIsKeptButNotStored) {
  poa::PowerOfAttorneyValidationStatus status;
  ASSERT_TRUE(status.ParseFromString(wire::vint(2, 5) + wire::bytes(3, "x")));
  EXPECT_FALSE(status.has_statuscode());
  EXPECT_EQ(status.statuscode(), poa::UnknownStatus);
  EXPECT_EQ(status.SerializeAsString(), wire::bytes(3, "x") + wire::vint(2, 5));
}

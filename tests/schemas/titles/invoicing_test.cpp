#include <gtest/gtest.h>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"

namespace orgs = Zendra::Api::Proto::Invoicing::Organizations;

TEST(InvoicingSchema, ExtendedOrganizationInfoTypeDefaultsToLegalEntityUnset) {
  orgs::ExtendedOrganizationInfo info;
  EXPECT_EQ(info.type(), orgs::LegalEntity);
  EXPECT_FALSE(info.has_type());
  EXPECT_FALSE(info.IsInitialized());

  // Type 0 is not a value: it stays unset, the message is incomplete, and the
  // number survives a round trip.
  const std::string zero = wire::bytes(2, "Org") + wire::vint(7, 0);
  ASSERT_TRUE(info.ParsePartialFromString(zero));
  EXPECT_FALSE(info.has_type());
  EXPECT_FALSE(info.IsInitialized());
  EXPECT_EQ(info.SerializePartialAsString(), zero);

  info.Clear();
  info.set_name("Org");
  info.set_type(orgs::PhysicalEntity);
  info.mutable_address()->set_addresscode("643");
  info.set_text21("x");
  EXPECT_TRUE(info.IsInitialized());
  EXPECT_EQ(info.SerializeAsString(),
            wire::bytes(2, "Org") + wire::bytes(5, wire::bytes(3, "643")) + wire::vint(7, 4) + wire::bytes(21, "x"));
}

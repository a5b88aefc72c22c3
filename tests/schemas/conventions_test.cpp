#include <gtest/gtest.h>

#include "wire.h"
#include "zendra/api/proto/docflow/docflow_status.pb.h"

namespace docflow = Zendra::Api::Proto::Docflow;

TEST(SchemaConventions, OptionalEnumOutsideItsValuesIsKeptAsUnknownField) {
  docflow::DocflowStatusModel model;
  const std::string bytes = wire::vint(1, 5) + wire::bytes(2, "text");
  ASSERT_TRUE(model.ParseFromString(bytes));
  EXPECT_FALSE(model.has_severity());
  EXPECT_EQ(model.severity(), docflow::UnknownDocflowStatusSeverity);
  EXPECT_EQ(model.statustext(), "text");
  // Known fields first, then the unknown enum value.
  EXPECT_EQ(model.SerializeAsString(), wire::bytes(2, "text") + wire::vint(1, 5));

  ASSERT_TRUE(model.ParseFromString(wire::vint(1, 4)));
  EXPECT_EQ(model.severity(), docflow::Error);
}

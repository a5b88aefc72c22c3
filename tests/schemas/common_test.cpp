/*
 * Tests for the shared message types that parse hand-built wire bytes, then check field values,
 * presence, required-field completeness, type names and the order of unknown fields. The wire
 * helpers are used only to build inputs and expected bytes. ParsePartialFromString skips the
 * required-field check that ParseFromString applies, so the tests pair it with IsInitialized to
 * judge completeness apart from decoding.
 */
#include <gtest/gtest.h>

#include "wire.h"
#include "zendra/api/proto/common.pb.h"

namespace proto = Zendra::Api::Proto;

TEST(CommonMessages, TimestampIsSfixed64AndRequired) {
  proto::Timestamp ts;
  // Each parse call clears ts first, so the parses below do not carry fields over from one
  // another.
  ASSERT_TRUE(ts.ParsePartialFromString(wire::fixed64(1, 637134336000000000)));
  EXPECT_TRUE(ts.IsInitialized());
  EXPECT_EQ(ts.ticks(), 637134336000000000);

  // A negative value comes back unchanged, since sfixed64 stores the two's complement in eight
  // bytes with no zigzag step.
  ASSERT_TRUE(ts.ParsePartialFromString(wire::fixed64(1, -5)));
  EXPECT_EQ(ts.ticks(), -5);

  // An empty body decodes without error but leaves the required ticks unset, so only the strict
  // ParseFromString rejects it.
  ASSERT_TRUE(ts.ParsePartialFromString(""));
  EXPECT_FALSE(ts.IsInitialized());
  EXPECT_FALSE(ts.ParseFromString(""));

  // Zero is present and complete.
  ASSERT_TRUE(ts.ParseFromString(wire::fixed64(1, 0)));
  // Presence is tracked apart from the value, so a zero sent on the wire still counts as set.
  EXPECT_TRUE(ts.has_ticks());
  EXPECT_EQ(ts.GetTypeName(), "Zendra.Api.Proto.Timestamp");
}

TEST(CommonMessages, ContentSizeIsSfixed32AndDataOptional) {
  proto::Content c;
  ASSERT_TRUE(c.ParseFromString(wire::fixed32(1, 12)));
  EXPECT_EQ(c.size(), 12);
  EXPECT_FALSE(c.has_data());

  // The embedded NUL survives because the explicit length 3 keeps it in the string and bytes
  // fields are length-delimited.
  ASSERT_TRUE(c.ParseFromString(wire::fixed32(1, 3) + wire::bytes(2, std::string("a\0b", 3))));
  EXPECT_EQ(c.data(), std::string("a\0b", 3));
}

TEST(CommonMessages, ContentV3CarriesNestedDocumentId) {
  const std::string id = wire::bytes(1, "m") + wire::bytes(2, "e");
  proto::Content_v3 c;
  ASSERT_TRUE(c.ParsePartialFromString(wire::bytes(1, "xyz") + wire::bytes(2, "shelf") + wire::bytes(3, id) +
                                       wire::bytes(4, "t")));
  EXPECT_TRUE(c.IsInitialized());
  EXPECT_EQ(c.content(), "xyz");
  EXPECT_EQ(c.nameonshelf(), "shelf");
  EXPECT_EQ(c.documentid().messageid(), "m");
  EXPECT_EQ(c.documentid().entityid(), "e");
  EXPECT_EQ(c.extratext4(), "t");

  // A nested required field missing makes the outer message incomplete.
  ASSERT_TRUE(c.ParsePartialFromString(wire::bytes(3, wire::bytes(1, "m"))));
  EXPECT_FALSE(c.IsInitialized());
}

TEST(CommonMessages, RequiredFieldsOfSmallMessages) {
  proto::CustomDataItem item;
  // With only field 2 the item lacks its required field 1, while field 1 alone passes the strict
  // parse, so field 2 is optional.
  ASSERT_TRUE(item.ParsePartialFromString(wire::bytes(2, "v")));
  EXPECT_FALSE(item.IsInitialized());
  ASSERT_TRUE(item.ParseFromString(wire::bytes(1, "k")));

  proto::DocumentIdEx ex;
  // Fields 1 and 3 are not enough, and adding field 2 makes the strict parse succeed, so field 2
  // is required.
  ASSERT_TRUE(ex.ParsePartialFromString(wire::bytes(1, "a") + wire::bytes(3, "c")));
  EXPECT_FALSE(ex.IsInitialized());
  ASSERT_TRUE(ex.ParseFromString(wire::bytes(1, "a") + wire::bytes(2, "b") + wire::bytes(3, "c")));
}

TEST(CommonMessages, UnknownFieldsSurviveAfterKnownFields) {
  // Unknown field 9 comes first on the wire; it is written back after the known fields.
  const std::string unknown = wire::vint(9, 7);
  const std::string known = wire::bytes(1, "m") + wire::bytes(2, "e");
  proto::DocumentId id;
  ASSERT_TRUE(id.ParseFromString(unknown + known));
  // Serialization emits known fields in field-number order and appends the retained unknown bytes
  // afterwards, so the output reorders the input.
  EXPECT_EQ(id.SerializeAsString(), known + unknown);
}

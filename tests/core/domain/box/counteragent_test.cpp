// The three ways a counteragent record is made, and its last event time.

#include "core/domain/box/counteragent.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"

namespace {

using core::zendra::box::Counteragent;
namespace proto = Zendra::Api::Proto;

// Serves as the last event time, and is expected back unchanged in ticks after conversion to
// universal time.
constexpr std::int64_t kTicks = 638396640000000000LL;  // 2024-01-01 00:00 UTC

// Two box entries, so the tests can show that the counteragent's box comes from the first one.
proto::Organization Organization() {
  proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-000000000001");
  organization.add_boxes()->set_boxid("bbbbbbbb-0000-0000-0000-000000000001");
  organization.add_boxes()->set_boxid("bbbbbbbb-0000-0000-0000-000000000002");
  return organization;
}

TEST(Counteragent, FromARelationMessage) {
  proto::Counteragent message;
  *message.mutable_organization() = Organization();
  // RejectsMe is read back as status 5.
  message.set_status(proto::RejectsMe);
  message.set_messagefromcounteragent("from");
  message.set_messagetocounteragent("to");

  const Counteragent withoutTime(message);
  EXPECT_EQ(withoutTime.GetBox()->GetBoxId().Text(), "bbbbbbbb-0000-0000-0000-000000000001");
  EXPECT_EQ(withoutTime.GetStatus(), 5);
  EXPECT_EQ(withoutTime.GetMessageFromCounteragent(), "from");
  EXPECT_EQ(withoutTime.GetMessageToCounteragent(), "to");
  EXPECT_TRUE(withoutTime.GetLastEventTime().IsEmpty());
  // Without ticks the time is empty, yet its kind is still 2, so emptiness must be tested with
  // IsEmpty, not by kind.
  EXPECT_EQ(withoutTime.GetLastEventTime().kind, 2);

  message.set_lasteventtimestampticks(kTicks);
  const auto time = Counteragent(message).GetLastEventTime();
  EXPECT_FALSE(time.IsEmpty());
  EXPECT_EQ(time.kind, 2);
  // Ticks survive the conversion to universal time unchanged.
  EXPECT_EQ(time.ToUniversalTime().ToTicks(), static_cast<std::uint64_t>(kTicks));
}

TEST(Counteragent, FromAnInnSearchEntryOrABoxAlone) {
  proto::OrganizationWithCounteragentStatus entry;
  *entry.mutable_organization() = Organization();
  entry.set_counteragentstatus(proto::IsInvitedByMe);
  entry.set_lasteventtimestampticks(kTicks);
  // From a search entry, status and time come from the entry. Message texts are not taken from it
  // and read as empty.
  const Counteragent found(entry);
  EXPECT_EQ(found.GetStatus(), 3);
  EXPECT_FALSE(found.GetLastEventTime().IsEmpty());
  EXPECT_TRUE(found.GetMessageFromCounteragent().empty());

  // An organization without boxes still gives a box.
  const Counteragent boxless((proto::OrganizationWithCounteragentStatus()));
  ASSERT_TRUE(boxless.GetBox());
  // A default entry has status 0.
  EXPECT_EQ(boxless.GetStatus(), 0);

  // Built from a box alone, the record shares that same box object, has status 7, and has no time
  // or message texts.
  const Counteragent unrelated(found.GetBox());
  EXPECT_EQ(unrelated.GetBox(), found.GetBox());
  EXPECT_EQ(unrelated.GetStatus(), 7);
  EXPECT_TRUE(unrelated.GetLastEventTime().IsEmpty());
  EXPECT_TRUE(unrelated.GetMessageToCounteragent().empty());
}

}  // namespace

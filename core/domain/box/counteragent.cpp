/*
 * Builds Counteragent values from either of two service replies, or from a bare box; both reply
 * forms take the box from the reply's organization via MakeBoxFromOrganization.
 */
#include "core/domain/box/counteragent.h"

#include <utility>

#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::box {

namespace {

// The ticks are kept either way and only their kind changes. They are UTC when the reply sets the
// field, and unspecified otherwise, in which case they are the proto default of zero.
core::utils::DateTime EventTime(bool present, std::int64_t ticks) {
  return core::utils::DateTime(ticks, present ? core::utils::DateTime::kUtc : core::utils::DateTime::kUnspecified);
}

}  // namespace

Counteragent::Counteragent(const Zendra::Api::Proto::Counteragent& message)
    : box(MakeBoxFromOrganization(message.organization())),
      status(message.status()),
      lastEventTime(EventTime(message.has_lasteventtimestampticks(), message.lasteventtimestampticks())),
      messageFromCounteragent(message.messagefromcounteragent()),
      messageToCounteragent(message.messagetocounteragent()) {}

// This reply carries no invitation texts, so both message strings stay empty.
Counteragent::Counteragent(const Zendra::Api::Proto::OrganizationWithCounteragentStatus& message)
    : box(MakeBoxFromOrganization(message.organization())),
      status(message.counteragentstatus()),
      lastEventTime(EventTime(message.has_lasteventtimestampticks(), message.lasteventtimestampticks())) {}

// The last event time stays a default DateTime and both texts stay empty.
Counteragent::Counteragent(std::shared_ptr<Box> box)
    : box(std::move(box)), status(static_cast<std::int32_t>(CounteragentStatus::NotInCounteragentList)) {}

}  // namespace core::zendra::box

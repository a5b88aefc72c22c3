#pragma once

// What the view tests share: an organization with a department tree, a box
// context over it opened on the loopback service (which the views must never
// call), the usage events that reach the statistics topic, and the check of
// an interface's member ids.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "support/late_bound_host.h"
#include "support/test_service.h"
#include "tests/telemetry/metrics/recording_sink.h"
#include "zendra/api/proto/common.pb.h"

namespace views_test {

// Department ids of the organization below.
inline constexpr char kHead[] = "00000000-0000-0000-0000-000000000000";
inline constexpr char kSales[] = "10000000-0000-0000-0000-000000000001";   // under the head
inline constexpr char kRetail[] = "10000000-0000-0000-0000-000000000002";  // under Sales, a leaf
inline constexpr char kCycleA[] = "20000000-0000-0000-0000-00000000000a";  // A and B name each
inline constexpr char kCycleB[] = "20000000-0000-0000-0000-00000000000b";  // other as parent
inline constexpr char kBoxId[] = "11111111-2222-3333-4444-555555555555";

Zendra::Api::Proto::Department DepartmentMessage(const std::string& id, const std::string& parentId,
                                                 const std::string& name);
// Sales (abbreviation "ОП", KPP "667101001", an address) under the head,
// Retail (neither, no address) under Sales, and the pair A <-> B.
Zendra::Api::Proto::Organization Organization();

// A box context of a login session over the organization's box. The loopback
// service answers nothing: a request reaching it is a fault of the view.
class BoxFixture {
 public:
  BoxFixture();
  ~BoxFixture();

  const std::shared_ptr<core::zendra::api::BoxContext>& context() const { return context_; }
  const core::zendra::box::Box& box() const { return *context_->GetBox(); }
  std::shared_ptr<core::zendra::box::Department> department(const std::string& id) const;
  std::size_t requests() const { return service_.requests().size(); }

 private:
  test_support::TestService service_;
  std::shared_ptr<core::zendra::api::BoxContext> context_;
};

// The usage events that reach the statistics topic of the process's metrics
// client while the object lives.
class RecordedEvents {
 public:
  RecordedEvents();
  // Waits for what was queued and returns "category.action" of each event.
  std::vector<std::string> Take();

 private:
  std::optional<metrics_test::TopicRecording> recording_;
};

// The member names in table order and their ids: consecutive from
// 0x60020000 (0x60030000 when `depth` is 3), a property with a setter using
// up two. Names are asked also in upper and lower case.
struct Member {
  const char16_t* name;
  bool withSetter = false;
};
void ExpectMemberIds(const ztest::LateBoundObject& object, const std::vector<Member>& members, int depth = 2);

std::string Utf8(const std::u16string& text);

// A login session over the loopback service, as a host script opens one:
// scripts the sign-in, the user "user-1", an organization list holding
// Organization() and the current employee, then signs in through a new root
// object and opens the box.
void ScriptLoginSession(test_support::TestService& service);
ztest::LateBoundObject OpenBoxByLogin(const test_support::TestService& service);

// A KeyValueStorageGet reply with the asked keys that `stored` holds.
test_support::Reply KeyValueReply(const test_support::Received& request,
                                  const std::map<std::string, std::string>& stored);

}  // namespace views_test

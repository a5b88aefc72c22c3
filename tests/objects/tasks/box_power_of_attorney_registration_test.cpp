// The box's registrations of powers of attorney as a host script polls them,
// late-bound: the result object with its status, its errors and the
// registered power of attorney, against the loopback service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "addin/details/own_object.h"
#include "core/api/box_context.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/session/box.h"
#include "platform/atl/atlbase.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/jump_clock.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::zendra::power_of_attorney::POAId;
using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace pb = Zendra::Api::Proto::PowersOfAttorney;

// The issuer INN used both in requests and in the described powers of attorney; one test also
// passes the same digits as text.
constexpr char kInn[] = "7700000001";

// Builds one poll reply. A non-empty number adds a power-of-attorney description with kInn; an
// empty number leaves the reply without one.
Reply Status(const std::string& status, const std::string& number = "") {
  pb::PowerOfAttorneyRegisterResult result;
  result.set_status(status);
  if (!number.empty()) *result.mutable_powerofattorney() = fixtures::PowerOfAttorneyDescription(number, kInn);
  return Reply::With(200, result.SerializeAsString());
}

// Base64-encodes raw bytes and widens them to UTF-16, the form that
// RegisterPowerOfAttorneyByContent takes for both its content and its signature.
std::u16string Base64(const ztest::Der& bytes) {
  return zn1cutils::utf8_to_utf16(
      core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

class BoxRegistration : public ::testing::Test {
 protected:
  BoxRegistration() {
    // The clock is set on the context before the box is made over it.
    context->SetClock(clock);
    Zendra::Api::Proto::AsyncMethodResult started;
    started.set_taskid("t1");
    // Every registration start gets task id "t1".
    service.Script("POST", "/RegisterPowerOfAttorney", Reply::With(200, started.SerializeAsString()));
    box = LateBoundObject(CBox::Wrap(context).p);
    // Counted after the box exists, so the destructor compares against a count that already
    // includes the box.
    locks = ATL::_pAtlModule->GetLockCount();
  }
  ~BoxRegistration() override {
    // The worker holds the module until it has completed its result.
    EXPECT_EQ(ztest::ModuleLocksAfterWorkers(locks), locks);
  }

  // The result object the host reads once the registration has completed.
  static LateBoundObject Outcome(const CallResult& started) {
    EXPECT_TRUE(started.ok()) << started;
    const CallResult result = ztest::ResultWhenCompleted(started.Object());
    EXPECT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_DISPATCH);
    return result.Object();
  }

  LONG locks = 0;  // with the box alive
  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  test_support::JumpClock clock;
  // Initialized from service.url(), so service has to stay declared above it.
  std::shared_ptr<core::zendra::api::BoxContext> context = posting_fixtures::MakeContext(service.url());
  LateBoundObject box;
};

TEST_F(BoxRegistration, AQueuedRegistrationEndsWithTheServicesErrors) {
  pb::PowerOfAttorneyRegisterResult refused;
  refused.set_status("Error");
  auto* first = refused.add_errors();
  first->set_code("A1");
  first->set_text("Доверенность не найдена");
  auto* second = refused.add_errors();
  second->set_code("B2");
  second->set_text("second");
  service.Script("GET", "/RegisterPowerOfAttorneyResult",
                 {Status("Queued"), Reply::With(200, refused.SerializeAsString())});

  // The INN is passed as text, with the same digits as kInn.
  const LateBoundObject result = Outcome(box.Call(u"RegisterPowerOfAttorneyById", {u"77-1", u"7700000001"}));
  EXPECT_EQ(result.Get(u"Status").Text(), u"Error");
  const CallResult none = result.Get(u"PowerOfAttorney");
  ASSERT_TRUE(none.ok()) << none;
  // An error result still answers PowerOfAttorney, but with VT_EMPTY.
  EXPECT_EQ(none.vt(), VT_EMPTY);
  const LateBoundObject errors = result.Get(u"Errors").Object();
  ASSERT_EQ(errors.Get(u"Count").Long(), 2);
  EXPECT_EQ(errors.Call(u"GetItem", {0}).Object().Get(u"Code").Text(), u"A1");
  EXPECT_EQ(errors.Call(u"GetItem", {0}).Object().Get(u"Text").Text(), u"Доверенность не найдена");
  EXPECT_EQ(errors.Call(u"GetItem", {1}).Object().Get(u"Code").Text(), u"B2");
  // The same collection at every read.
  EXPECT_EQ(result.Get(u"Errors").Object().get(), errors.get());

  pb::PowerOfAttorneyToRegister posted;
  // The first request is the start POST, and its body parses as PowerOfAttorneyToRegister.
  ASSERT_TRUE(posted.ParseFromString(service.requests().at(0).body));
  EXPECT_EQ(service.requests().at(0).target,
            std::string("/RegisterPowerOfAttorney?boxId=") + posting_fixtures::kOwnBox);
  EXPECT_EQ(posted.fullid().registrationnumber(), "77-1");
  EXPECT_EQ(posted.fullid().issuerinn(), kInn);
  EXPECT_EQ(service.request_count(), 3u);
}

TEST_F(BoxRegistration, ARegistrationByContentGivesTheRegisteredPowerOfAttorney) {
  ztest::TestCa ca;
  const ztest::IssuedCertificate issuer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Issuer"}}));
  const ztest::Der xml{'<', 'p', 'o', 'a', '/', '>'};
  service.Script("GET", "/RegisterPowerOfAttorneyResult", {Status("Queued"), Status("Done", "77-5")});

  const LateBoundObject result =
      Outcome(box.Call(u"RegisterPowerOfAttorneyByContent", {Base64(xml), Base64(ztest::SignedByAll(xml, {&issuer}))}));
  EXPECT_EQ(result.Get(u"Status").Text(), u"Done");
  EXPECT_EQ(result.Get(u"Errors").Object().Get(u"Count").Long(), 0);
  const CallResult registered = result.Get(u"PowerOfAttorney");
  ASSERT_EQ(registered.vt(), VT_DISPATCH) << registered;
  // Recovers our own C++ object behind the dispatch pointer, so its model's id can be compared
  // with the "77-5" sent in the Done reply.
  const auto* own = OwnObject<CPowerOfAttorney>(registered.value.pdispVal);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetModel()->GetId(), POAId("77-5", kInn));
  // The cached child: the same object at every read.
  EXPECT_EQ(result.Get(u"PowerOfAttorney").value.pdispVal, registered.value.pdispVal);

  // Content that fails its checks completes as an error without a request.
  const std::size_t sent = service.request_count();
  // An empty signature completes as Error with code "665", and the request count stays at its
  // earlier value.
  const LateBoundObject empty = Outcome(box.Call(u"RegisterPowerOfAttorneyByContent", {Base64(xml), u""}));
  EXPECT_EQ(empty.Get(u"Status").Text(), u"Error");
  EXPECT_EQ(empty.Get(u"Errors").Object().Call(u"GetItem", {0}).Object().Get(u"Code").Text(), u"665");
  EXPECT_EQ(service.request_count(), sent);
}

}  // namespace

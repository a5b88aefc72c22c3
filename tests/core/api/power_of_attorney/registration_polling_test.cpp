// The box context's registration of a power of attorney: the post, then the
// task's result asked for again while the service is busy, a second apart
// through a clock that never really waits, and the bounds that end a task
// that never finishes.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reads/reads_fixture.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/jump_clock.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using test_support::Reply;
using test_support::TestService;
namespace pb = Zendra::Api::Proto::PowersOfAttorney;

// The slash is percent-encoded in the result query, which gives taskid=task%2F1.
constexpr char kTask[] = "task/1";

pb::PowerOfAttorney Described(const std::string& number) {
  return fixtures::PowerOfAttorneyDescription(number, "7700000001");
}

// A result reply with `status`, and the power of attorney when `number` is
// given.
Reply Status(const std::string& status, const std::string& number = "") {
  pb::PowerOfAttorneyRegisterResult result;
  result.set_status(status);
  if (!number.empty()) *result.mutable_powerofattorney() = Described(number);
  return Reply::With(200, result.SerializeAsString());
}

class RegistrationPollingTest : public ::testing::Test {
 protected:
  // The clock is set before any call, so each wait between polls moves the JumpClock and not real
  // time. The post reply carries kTask, which every later result request asks for.
  RegistrationPollingTest() {
    context->SetClock(clock);
    Zendra::Api::Proto::AsyncMethodResult started;
    started.set_taskid(kTask);
    service.Script("POST", "/RegisterPowerOfAttorney", Reply::With(200, started.SerializeAsString()));
  }

  // Seconds since the clock's epoch, where the clock starts; this is why the cases that never wait
  // expect 0.
  long long Waited() {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  }

  static pb::PowerOfAttorneyToRegister ById() {
    pb::PowerOfAttorneyToRegister message;
    message.mutable_fullid()->set_registrationnumber("77-1");
    message.mutable_fullid()->set_issuerinn("7700000001");
    return message;
  }

  TestService service;
  test_support::JumpClock clock;
  std::shared_ptr<core::zendra::api::BoxContext> context = reads::OpenBox(service);
};

TEST_F(RegistrationPollingTest, AsksAgainASecondApartWhileQueuedOrProcessingInAnyLetterCase) {
  // Queued and Processing in any letter case count as busy, and each costs a second. So "busy,
  // then done" polls five times with four waits. A first result that carries a power of attorney
  // ends at once even when it is Queued, while the later "queued" with 77-0 does not. Error and
  // Processed are not busy, so they end the polling.
  const struct {
    const char* name;
    std::vector<Reply> results;
    std::string status;  // of the returned result
    std::string number;  // of its power of attorney, "" for none
    long long waited;
  } cases[] = {
      // Only the first result is looked at for the power of attorney.
      {"busy, then done",
       {Status("Queued"), Status("queued", "77-0"), Status("processing"), Status("PROCESSING"), Status("Done", "77-1")},
       "Done",
       "77-1",
       4},
      {"finished at once", {Status("Queued", "77-1")}, "Queued", "77-1", 0},
      {"failed at once", {Status("Error")}, "Error", "", 0},
      {"neither busy nor done", {Status("Processing"), Status("Processed")}, "Processed", "", 1},
  };
  // A fresh service and clock for each case keep request lists and elapsed time from mixing
  // between cases.
  for (const auto& c : cases) {
    TestService fresh;
    test_support::JumpClock time;
    auto box = reads::OpenBox(fresh);
    box->SetClock(time);
    Zendra::Api::Proto::AsyncMethodResult started;
    started.set_taskid(kTask);
    fresh.Script("POST", "/RegisterPowerOfAttorney", Reply::With(200, started.SerializeAsString()));
    fresh.Script("GET", "/RegisterPowerOfAttorneyResult", c.results);

    const auto result = box->RegisterPowerOfAttorney(ById());

    EXPECT_EQ(result.status(), c.status) << c.name;
    EXPECT_EQ(result.powerofattorney().fullid().registrationnumber(), c.number) << c.name;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(time.now().time_since_epoch()).count(), c.waited)
        << c.name;
    const auto sent = fresh.requests();
    // One post plus one result request per scripted reply, so no reply is left unused and none is
    // asked for twice.
    ASSERT_EQ(sent.size(), c.results.size() + 1) << c.name;
    EXPECT_EQ(sent[0].target, std::string("/RegisterPowerOfAttorney?boxId=") + reads::kBox);
    pb::PowerOfAttorneyToRegister posted;
    ASSERT_TRUE(posted.ParseFromString(sent[0].body));
    EXPECT_EQ(posted.fullid().registrationnumber(), "77-1");
    for (std::size_t i = 1; i < sent.size(); ++i)
      EXPECT_EQ(sent[i].target, std::string("/RegisterPowerOfAttorneyResult?boxId=") + reads::kBox + "&taskid=task%2F1")
          << c.name;
  }
}

TEST_F(RegistrationPollingTest, AFailedRoundEndsTheRegistrationWithItsError) {
  service.Script("GET", "/RegisterPowerOfAttorneyResult", {Status("Queued"), Reply::With(403, "forbidden")});
  try {
    context->RegisterPowerOfAttorney(ById());
    ADD_FAILURE() << "no exception";
  } catch (const WebException& e) {
    EXPECT_EQ(e.status, 403);
    EXPECT_EQ(e.details, "forbidden");
  }
  // Three requests: the post, the Queued round and the refused one. Nothing is retried after the
  // error.
  EXPECT_EQ(service.request_count(), 3u);

  service.Script("POST", "/RegisterPowerOfAttorney", Reply::With(500, "down"));
  // A failed post ends the registration before any result is asked for.
  EXPECT_THROW(context->RegisterPowerOfAttorney(ById()), WebException);
  EXPECT_EQ(service.request_count(), 4u);
}

TEST_F(RegistrationPollingTest, ATaskQueuedForEverEndsAfterTenMinutesOfRepeats) {
  service.Script("GET", "/RegisterPowerOfAttorneyResult", Status("Queued"));
  try {
    context->RegisterPowerOfAttorney(ById());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), 805);
  }
  // The post, the first question and 600 repeats, each after a second.
  EXPECT_EQ(service.request_count(), 602u);
  // 600 waits of one second each.
  EXPECT_EQ(Waited(), 600);
}

}  // namespace

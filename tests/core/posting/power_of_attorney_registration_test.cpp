// Registering a box's power of attorney by id or by signed content: every
// failure of the service's side becomes a completed "Error" result, a
// registration by content fills the content cache, and the asynchronous
// entry points complete once on their own thread. The process-wide caches
// keep what every earlier test stored, so each test registers numbers of its
// own.

#include "core/posting/power_of_attorney_registration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/posting/attachment/power_of_attorney_to_register.h"
#include "foundation/core/utils/string/conversions.h"
#include "posting_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/jump_clock.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

namespace {

using core::zendra::posting::RegisterPowerOfAttorney;
using core::zendra::posting::RegisterPowerOfAttorneyByContent;
using core::zendra::posting::attachment::PowerOfAttorneyToRegister;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::RegistrationResult;
using posting_fixtures::Bytes;
using posting_fixtures::Text;
using test_support::Reply;
using test_support::TestService;
namespace pb = Zendra::Api::Proto::PowersOfAttorney;
using Errors = std::vector<std::pair<std::string, std::string>>;

// The issuer INN shared by every id the tests register.
constexpr char kInn[] = "7700000001";

pb::PowerOfAttorney Described(const std::string& number) { return fixtures::PowerOfAttorneyDescription(number, kInn); }

// A 200 reply with a register result of the given status; with a number it also carries a
// description, so the result can yield the power of attorney.
Reply Status(const std::string& status, const std::string& number = "") {
  pb::PowerOfAttorneyRegisterResult result;
  result.set_status(status);
  if (!number.empty()) *result.mutable_powerofattorney() = Described(number);
  return Reply::With(200, result.SerializeAsString());
}

// Encodes the raw bytes, so the tests can pass XML and signatures as the text the by-content entry
// points take.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  return core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

class RegistrationTest : public ::testing::Test {
 protected:
  // Every test starts with POST /RegisterPowerOfAttorney answering task "t1", so tests script only
  // the result polls or replace that reply. The context reads its time from the test's JumpClock.
  RegistrationTest() {
    context->SetClock(clock);
    Zendra::Api::Proto::AsyncMethodResult started;
    started.set_taskid("t1");
    service.Script("POST", "/RegisterPowerOfAttorney", Reply::With(200, started.SerializeAsString()));
  }

  // A registration number that no earlier test of the process used.
  static std::string Number() { return "77-R" + std::to_string(api_test::NextSerial()); }

  // A registration by id carries only the POAId of `number` and kInn, with no content.
  std::unique_ptr<RegistrationResult> ById(const std::string& number) {
    return RegisterPowerOfAttorney(context, PowerOfAttorneyToRegister(POAId(number, kInn)));
  }

  // The registration posted last.
  pb::PowerOfAttorneyToRegister Posted() {
    // The loop overwrites `posted` on each POST, so the last one wins; a body that fails to parse
    // is reported by the EXPECT.
    pb::PowerOfAttorneyToRegister posted;
    for (const auto& request : service.requests())
      if (request.method == "POST") {
        EXPECT_TRUE(posted.ParseFromString(request.body));
      }
    return posted;
  }

  // Members initialize in declaration order, so `issuer` follows `ca` and `context` follows
  // `service`, whose url() it needs.
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issuer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Issuer"}}));
  TestService service;
  test_support::JumpClock clock;
  std::shared_ptr<core::zendra::api::BoxContext> context = posting_fixtures::MakeContext(service.url());
  // The bytes of the text "<poa/>".
  const std::vector<std::uint8_t> xml{'<', 'p', 'o', 'a', '/', '>'};
};

TEST_F(RegistrationTest, ARegistrationByIdEndsDoneWithTheRegisteredPowerOfAttorney) {
  const auto number = Number();
  // "Queued" and "processing" both keep the poll going until "Done". The count of 4 below is the
  // one POST plus these three GETs.
  service.Script("GET", "/RegisterPowerOfAttorneyResult",
                 {Status("Queued"), Status("processing"), Status("Done", number)});
  const auto result = ById(number);

  EXPECT_EQ(result->status, "Done");
  ASSERT_NE(result->powerOfAttorney, nullptr);
  EXPECT_EQ(result->powerOfAttorney->GetId(), POAId(number, kInn));
  EXPECT_TRUE(result->errors.empty());
  const auto posted = Posted();
  EXPECT_EQ(posted.fullid().registrationnumber(), number);
  EXPECT_EQ(posted.fullid().issuerinn(), kInn);
  EXPECT_FALSE(posted.has_signedcontent());
  EXPECT_EQ(service.request_count(), 4u);
  // Nothing goes into the content cache.
  EXPECT_EQ(context->GetCachedPowerOfAttorneyContent(POAId(number, kInn)), nullptr);
}

TEST_F(RegistrationTest, APowerOfAttorneyAlreadyCachedIsTheOneReturned) {
  const auto cachedNumber = Number(), builtNumber = Number();
  // Fetching the info first stores this power of attorney in the context's cache, and the
  // registration then hands back that same shared pointer.
  service.Script("GET", "/GetPowerOfAttorneyInfo", Reply::With(200, Described(cachedNumber).SerializeAsString()));
  const auto cached = context->GetPowerOfAttorneyInfo(POAId(cachedNumber, kInn), {"m1", "e1"});
  ASSERT_NE(cached, nullptr);
  service.Script("GET", "/RegisterPowerOfAttorneyResult", Status("Done", cachedNumber));
  EXPECT_EQ(ById(cachedNumber)->powerOfAttorney, cached);
  // One built from a reply is not cached.
  service.Script("GET", "/RegisterPowerOfAttorneyResult", Status("Done", builtNumber));
  EXPECT_NE(ById(builtNumber)->powerOfAttorney, nullptr);
  // A power of attorney built from the registration reply alone is not written to the cache.
  EXPECT_EQ(context->GetCachedPowerOfAttorney(POAId(builtNumber, kInn)), nullptr);
}

TEST_F(RegistrationTest, EveryFailureOfTheServiceSideIsAnErrorResult) {
  pb::PowerOfAttorneyRegisterResult refused;
  refused.set_status("Error");
  auto* error = refused.add_errors();
  error->set_code("A1");
  error->set_text("first");
  error = refused.add_errors();
  error->set_code("B2");
  error->set_text("second");

  const struct {
    const char* name;
    std::vector<Reply> results;
    Errors errors;
  } cases[] = {
      {"refused", {Reply::With(200, refused.SerializeAsString())}, {{"A1", "first"}, {"B2", "second"}}},
      {"forbidden", {Status("Queued"), Reply::With(403, "Доступ запрещён")}, {{"403", "Доступ запрещён"}}},
      {"queued for ever",
       {Status("Queued")},
       {{"805", "При выполнении операции произошли ошибки\nRegisterPowerOfAttorney: timed out"}}},
  };
  // All cases reuse one number; each Script call replaces the replies of the result poll.
  const auto number = Number();
  for (const auto& c : cases) {
    service.Script("GET", "/RegisterPowerOfAttorneyResult", c.results);
    const auto result = ById(number);
    EXPECT_EQ(result->status, "Error") << c.name;
    EXPECT_EQ(result->powerOfAttorney, nullptr) << c.name;
    EXPECT_EQ(result->errors, c.errors) << c.name;
  }

  // Any other standard exception gives its text and no code.
  service.Script("GET", "/RegisterPowerOfAttorneyResult", Reply::With(200, "\x0a\xff"));
  const auto unreadable = ById(number);
  ASSERT_EQ(unreadable->errors.size(), 1u);
  EXPECT_EQ(unreadable->errors[0].first, "");
  EXPECT_EQ(unreadable->errors[0].second.rfind("Protobuf parse error", 0), 0u) << unreadable->errors[0].second;
}

TEST_F(RegistrationTest, ARegistrationByContentPostsItAndCachesTheContent) {
  const auto number = Number();
  // The uppercase "QUEUED" is also treated as pending, so two polls are made.
  service.Script("GET", "/RegisterPowerOfAttorneyResult", {Status("QUEUED"), Status("Done", number)});
  const auto signature = ztest::SignedByAll(xml, {&issuer});
  const auto result = RegisterPowerOfAttorneyByContent(context, Base64(xml), Base64(signature));

  EXPECT_EQ(result->status, "Done");
  const auto posted = Posted();
  EXPECT_FALSE(posted.has_fullid());
  EXPECT_EQ(posted.signedcontent().content().content(), "<poa/>");
  // The signature goes to the service as the decoded bytes, not as Base64 text.
  EXPECT_EQ(posted.signedcontent().signature().content(), Text(Bytes(signature)));
  // The content cache is read locally: request_count stays unchanged across the lookup.
  const auto sent = service.request_count();
  const auto content = context->GetCachedPowerOfAttorneyContent(POAId(number, kInn));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(Text(content->content), "<poa/>");
  EXPECT_EQ(content->signature, Bytes(signature));
  EXPECT_EQ(service.request_count(), sent);
}

TEST_F(RegistrationTest, ContentThatFailsItsChecksIsAnErrorWithoutARequest) {
  const struct {
    std::string content;
    std::string signature;
    Errors errors;
  } cases[] = {
      {"", Base64(ztest::SignedByAll(xml, {&issuer})), {{"665", "Контент не может быть пустым"}}},
      {Base64(xml), "", {{"665", "Контент не может быть пустым"}}},
      {Base64(xml), Base64(ztest::SignedByAll({'x'}, {&issuer})), {{"402", "Подпись не соответствует контенту"}}},
  };
  for (const auto& c : cases) {
    const auto result = RegisterPowerOfAttorneyByContent(context, c.content, c.signature);
    EXPECT_EQ(result->status, "Error");
    EXPECT_EQ(result->errors, c.errors);
  }
  EXPECT_EQ(service.request_count(), 0u);
}

using Outcome = std::pair<std::unique_ptr<RegistrationResult>, std::exception_ptr>;

// The completion, and the future of what it was given.
std::pair<core::zendra::posting::RegistrationCompletion, std::future<Outcome>> Completion() {
  // The promise sits in a shared_ptr so the completion can be copied. A second call would make
  // set_value throw std::future_error, so the test notices any completion that runs twice.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  return {[promise](std::unique_ptr<RegistrationResult> result, std::exception_ptr error) {
            promise->set_value({std::move(result), std::move(error)});
          },
          std::move(future)};
}

TEST_F(RegistrationTest, TheAsynchronousEntryPointsCompleteOnceWithAResultOrTheBadInput) {
  const auto number = Number();
  service.Script("GET", "/RegisterPowerOfAttorneyResult", Status("Done", number));
  auto [byId, byIdDone] = Completion();
  // get() blocks until the completion has run on the entry point's own thread.
  core::zendra::posting::RegisterPowerOfAttorneyByIdAsync(context, number, kInn, byId);
  auto outcome = byIdDone.get();
  ASSERT_NE(outcome.first, nullptr);
  EXPECT_EQ(outcome.first->status, "Done");
  EXPECT_FALSE(outcome.second);

  // A 403 still completes with a result.
  service.Script("POST", "/RegisterPowerOfAttorney", Reply::With(403, "no"));
  auto [refused, refusedDone] = Completion();
  core::zendra::posting::RegisterPowerOfAttorneyByContentAsync(context, Base64(xml),
                                                               Base64(ztest::SignedByAll(xml, {&issuer})), refused);
  outcome = refusedDone.get();
  ASSERT_NE(outcome.first, nullptr);
  EXPECT_EQ(outcome.first->errors, (Errors{{"403", "no"}}));

  // Text outside the Base64 alphabet fails the operation instead.
  const auto before = service.request_count();
  auto [broken, brokenDone] = Completion();
  // Text that fails Base64 decoding reaches the completion as an exception with no result, and no
  // request is sent.
  core::zendra::posting::RegisterPowerOfAttorneyByContentAsync(context, "PHBv!YS8+", Base64(xml), broken);
  outcome = brokenDone.get();
  EXPECT_EQ(outcome.first, nullptr);
  EXPECT_TRUE(outcome.second);
  EXPECT_EQ(service.request_count(), before);
}

}  // namespace

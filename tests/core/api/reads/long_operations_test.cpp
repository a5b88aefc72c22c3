// The long operations: "Retry-After" read as seconds or a date, each wait
// through the context's clock (a clock that never really waits), the time
// limits and the bounds of the operations without one.

#include <gtest/gtest.h>

#include <date/date.h>

#include <algorithm>
#include <chrono>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/long_operation.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "reads_fixture.h"
#include "support/jump_clock.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::document::DocumentId;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;
using std::chrono::seconds;
using SystemTime = std::chrono::system_clock::time_point;

// Formats `moment` like an HTTP date; the classic locale keeps day and month names in English, and
// flooring to seconds makes %S print whole seconds with no fraction.
std::string HttpDate(SystemTime moment) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << date::format("%a, %d %b %Y %H:%M:%S GMT", date::floor<seconds>(moment));
  return out.str();
}

// Numbers are read from leading digits after optional whitespace and sign, so trailing text is
// ignored, negatives give 0 and anything above 60, even an overflowing run of digits, gives 60.
// Dates give the seconds from `now`, clamped the same way.
TEST(RetryAfter, IsReadAsDecimalSecondsOrAnHttpDateAndClampedToAMinute) {
  const SystemTime now = date::sys_days{date::year{2026} / 12 / 12} + std::chrono::hours(21);
  const struct {
    std::string value;
    int seconds;
  } cases[] = {
      {"2", 2},
      {"0", 0},
      {"-3", 0},
      {"010", 10},  // decimal, not octal
      {" 5", 5},
      {"5 seconds", 5},
      {"+7", 7},
      {"0x0A", 0},  // the digits end at "x"
      {"60", 60},
      {"61", 60},
      {"99999999999999999999999", 60},
      {HttpDate(now + seconds(5)), 5},
      {HttpDate(now + std::chrono::hours(2)), 60},
      {HttpDate(now - seconds(30)), 0},
      {"Sunday, 13-Dec-26 21:00:09 GMT", 60},  // the obsolete form, a day ahead
      {"Sat Dec 12 21:00:09 2026", 9},        // asctime's
  };
  for (const auto& c : cases) EXPECT_EQ(core::zendra::api::ReadRetryAfter(c.value, now), c.seconds) << c.value;

  // None of these is a number or a readable date; each fails with std::invalid_argument carrying
  // the text the test expects.
  for (const char* value : {"", "soon", "Sat, 99 Foo 2026 21:00:00 GMT", "-"}) {
    try {
      core::zendra::api::ReadRetryAfter(value, now);
      ADD_FAILURE() << value;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid stoi argument") << value;
    }
  }
}

class LongOperationsTest : public ::testing::Test {
 protected:
  // Every wait of this context advances the jump clock instead of sleeping, so Waited() counts
  // seconds from the clock's epoch.
  LongOperationsTest() { context->SetClock(clock); }

  // Whole seconds the clock has moved.
  long long Waited() { return std::chrono::duration_cast<seconds>(clock.now().time_since_epoch()).count(); }

  // The default 202 is not required: the print form test shows a 503 with Retry-After is waited
  // out too.
  static Reply Wait(const std::string& value, int status = 202) { return Reply::With(status).Header("Retry-After", value); }

  TestService service;
  test_support::JumpClock clock;
  // Declared after `service`, so OpenBox receives an already constructed service.
  std::shared_ptr<core::zendra::api::BoxContext> context = reads::OpenBox(service);
  const DocumentId document{"m1", "e1"};
};

TEST_F(LongOperationsTest, APrintFormWaitsOutEveryRetryAfterWhateverTheStatus) {
  // The date is read against the real time of its reply, some moment of the call.
  const auto before = std::chrono::system_clock::now();
  // Flooring to seconds makes HttpDate's text name exactly `due`, so the wait for it lies between
  // the ceilings taken from `before` and from `after`.
  const auto due = date::floor<seconds>(before + seconds(6));
  service.Script("GET", "/GeneratePrintForm",
                 {Wait("2", 503), Wait("0"), Wait("-3"), Wait("010"), Wait(HttpDate(due)), Wait("99999999999"),
                  Reply::With(200, "%PDF")});
  // An hour's limit is far above the 72 seconds plus the date's wait, so no case here ends early.
  const auto form = context->GeneratePrintForm(document, seconds(3600));
  const auto after = std::chrono::system_clock::now();

  EXPECT_EQ(std::string(reinterpret_cast<const char*>(form.data()), form.size()), "%PDF");
  // 2 + 0 + 0 + 10 + 60, and what was left of the date's 6 seconds.
  const long long forTheDate = Waited() - 72;
  // The date is read against the real time of its reply, which falls between `before` and `after`;
  // the lower bound can be 0 when the call took longer than 6 seconds.
  EXPECT_LE(forTheDate, std::chrono::ceil<seconds>(due - before).count());
  EXPECT_GE(forTheDate, std::max<long long>(0, std::chrono::ceil<seconds>(due - after).count()));
  const auto sent = service.requests();
  // Six waiting replies plus the final one make seven identical requests.
  ASSERT_EQ(sent.size(), 7u);
  for (const auto& request : sent)
    EXPECT_EQ(request.target, std::string("/GeneratePrintForm?boxId=") + reads::kBox + "&messageId=m1&documentId=e1");
}

// With a limit of 29 the third delay would end at 30, so the call fails after three requests and
// 20 seconds; a limit of 5 ends before the first delay of 10.
TEST_F(LongOperationsTest, ATimeLimitEndsTheWaitAsSoonAsADelayWouldPassIt) {
  const struct {
    const char* operation;
    long long limit;
    std::size_t requests;  // 4: the result arrived
    int error;
    long long waited;
  } cases[] = {
      // Delays of 10 after 0, 10 and 20 seconds: 20 + 10 = 30 is still in time.
      {"print form", 30, 4, 0, 30},
      {"print form", 29, 3, 613, 20},
      {"protocol", 30, 4, 0, 30},
      {"protocol", 29, 3, 614, 20},
      {"print form", 5, 1, 613, 0},
  };
  // The protocol reply carries a three-byte form and an empty signature, matching the checks
  // below.
  proto::Documents::DocumentProtocol protocol;
  protocol.set_printform("pdf");
  protocol.set_signature("");
  for (const auto& c : cases) {
    // A new service and clock per case keep request counts and waited seconds starting at zero.
    TestService fresh;
    test_support::JumpClock time;
    auto box = reads::OpenBox(fresh);
    box->SetClock(time);
    const bool print = std::string(c.operation) == "print form";
    fresh.Script("GET", print ? "/GeneratePrintForm" : "/GenerateDocumentProtocol",
                 {Wait("10"), Wait("10"), Wait("10"), Reply::With(200, print ? "pdf" : protocol.SerializeAsString())});
    try {
      if (print) {
        EXPECT_EQ(box->GeneratePrintForm(document, seconds(c.limit)).size(), 3u);
      } else {
        const auto [form, signature] = box->GenerateDocumentProtocol(document, seconds(c.limit));
        EXPECT_EQ(form.size(), 3u);
        EXPECT_TRUE(signature.empty());
      }
      // Reaching this line means the call succeeded, which only the cases with error 0 expect.
      EXPECT_EQ(c.error, 0) << c.operation << " " << c.limit;
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetId(), c.error) << c.operation << " " << c.limit;
    }
    EXPECT_EQ(fresh.request_count(), c.requests) << c.operation << " " << c.limit;
    EXPECT_EQ(std::chrono::duration_cast<seconds>(time.now().time_since_epoch()).count(), c.waited)
        << c.operation << " " << c.limit;
  }
}

TEST_F(LongOperationsTest, AFirstFinalReplyIgnoresTheLimitAndAFailedRoundEndsTheOperation) {
  service.Script("GET", "/GeneratePrintForm", Reply::With(200, "pdf"));
  // A final reply to the first request is returned even with a zero limit.
  EXPECT_EQ(context->GeneratePrintForm(document, seconds(0)).size(), 3u);

  // After one wait the 500 ends the operation at once, with no further polling.
  service.Script("GET", "/GeneratePrintForm", {Wait("1"), Reply::With(500, "broken")});
  try {
    context->GeneratePrintForm(document, seconds(60));
    ADD_FAILURE();
  } catch (const WebException& e) {
    EXPECT_EQ(e.status, 500);
  }
  // Three requests: one for the first call and two for the second.
  EXPECT_EQ(service.request_count(), 3u);
}

// The generation reply names the archive on the shelf; it is fetched with one ShelfDownload, and
// the 3 waited seconds show its Retry-After of 5 is ignored.
TEST_F(LongOperationsTest, AnArchiveAsksForTheWholeDocflowAndIsDownloadedOnce) {
  proto::Documents::DocumentZipGenerationResult ready;
  ready.set_zipfilenameonshelf("shelf/a.zip");
  service.Script("GET", "/GenerateDocumentZip", {Wait("3"), Reply::With(200, ready.SerializeAsString())});
  // A Retry-After on the download is not honoured.
  service.Script("GET", "/ShelfDownload", Reply::With(200, "PK").Header("Retry-After", "5"));

  const auto archive = context->GenerateDocumentZip(document);
  EXPECT_EQ(archive.size(), 2u);
  EXPECT_EQ(Waited(), 3);
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target,
            std::string("/GenerateDocumentZip?boxId=") + reads::kBox + "&messageId=m1&documentId=e1&fullDocflow=true");
  EXPECT_EQ(sent[1].target, sent[0].target);
  // The slash in the shelf name is percent-encoded in the query.
  EXPECT_EQ(reads::Query(sent[2].target, "nameOnShelf"), "shelf%2Fa.zip");
}

// The limits are 600 seconds and 100 waits. With 60, ten waits reach 600 and the next would end at
// 660; with 0, 101 requests make 100 waits; with 7, 85 waits reach 595 and the next would end at
// 602.
TEST_F(LongOperationsTest, OperationsWithoutALimitOfTheirOwnGiveUpAfterTenMinutesOrAHundredRounds) {
  const struct {
    const char* retryAfter;
    std::size_t requests;
    long long waited;
  } cases[] = {
      {"60", 11, 600},   // ten full waits, then 600 + 60 would pass the limit
      {"0", 101, 0},     // the service answers at once, for ever
      {"7", 86, 595},    // 85 waits of 7 seconds; the 86th would end past 600
  };
  for (const auto& c : cases) {
    for (const bool archive : {true, false}) {
      TestService fresh;
      test_support::JumpClock time;
      auto box = reads::OpenBox(fresh);
      box->SetClock(time);
      proto::AsyncMethodResult task;
      task.set_taskid("task-1");
      // Both operations are scripted on each service; the counteragent adds one POST that starts
      // the task, counted in the expectation below.
      fresh.Script("POST", "/V2/AcquireCounteragent", Reply::With(200, task.SerializeAsString()));
      fresh.Script("GET", "/AcquireCounteragentResult", Wait(c.retryAfter));
      fresh.Script("GET", "/GenerateDocumentZip", Wait(c.retryAfter));
      try {
        if (archive)
          box->GenerateDocumentZip(document);
        else
          box->AcquireCounteragent(proto::AcquireCounteragentRequest());
        ADD_FAILURE() << c.retryAfter;
      } catch (const Exception& e) {
        // Giving up on either limit throws the common client error, not a web error.
        EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
      }
      EXPECT_EQ(fresh.request_count(), c.requests + (archive ? 0 : 1)) << c.retryAfter << " " << archive;
      EXPECT_EQ(std::chrono::duration_cast<seconds>(time.now().time_since_epoch()).count(), c.waited)
          << c.retryAfter << " " << archive;
    }
  }
}

TEST_F(LongOperationsTest, ACounteragentIsAcquiredThroughItsTask) {
  proto::AsyncMethodResult task;
  task.set_taskid("task-1");
  proto::AcquireCounteragentResult result;
  // The id comes back in upper case, while Text() yields the lower-case form given in the request.
  result.set_extratext1("BBBBBBBB-0000-0000-0000-000000000000");
  service.Script("POST", "/V2/AcquireCounteragent", Reply::With(200, task.SerializeAsString()));
  service.Script("GET", "/AcquireCounteragentResult", {Wait("4"), Reply::With(200, result.SerializeAsString())});

  proto::AcquireCounteragentRequest request;
  request.set_orgid("bbbbbbbb-0000-0000-0000-000000000000");
  EXPECT_EQ(context->AcquireCounteragent(request).Text(), "bbbbbbbb-0000-0000-0000-000000000000");
  EXPECT_EQ(Waited(), 4);
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].target, std::string("/V2/AcquireCounteragent?myOrgId=") + reads::kOrg);
  proto::AcquireCounteragentRequest posted;
  ASSERT_TRUE(posted.ParseFromString(sent[0].body));
  EXPECT_EQ(posted.orgid(), request.orgid());
  // The task id from the start reply is polled until the second poll returns the result.
  EXPECT_EQ(sent[1].target, "/AcquireCounteragentResult?taskId=task-1");
  EXPECT_EQ(sent[2].target, sent[1].target);

  // A refused start polls no task.
  TestService refused;
  auto box = reads::OpenBox(refused);
  refused.Script("POST", "/V2/AcquireCounteragent", Reply::With(403, "no").Header("Retry-After", "1"));
  EXPECT_THROW(box->AcquireCounteragent(request), WebException);
  EXPECT_EQ(refused.request_count(), 1u);
}

}  // namespace

// Certificates verified on the service: one through the box context, and a
// list of them at once, in the background, against the loopback service.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/certificate_verification.h"
#include "core/api/reads/reads_fixture.h"
#include "core/domain/certificate/verified_certificate.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/cert_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/certificates/certificates.pb.h"

namespace {

using core::utils::crypto::Certificate;
using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::api::BoxContext;
using core::zendra::certificate::VerifiedCertificates;
using test_support::Gate;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace certificates = Zendra::Api::Proto::Certificates;
using std::chrono::milliseconds;

constexpr std::int64_t kTicks = 638396640000000000LL;  // 2024-01-01 00:00 UTC

std::string Verdict(bool valid, int code) {
  // `valid` and `code` come back from the context as GetResultFlag and GetResultCode; code is cast
  // straight to the enum.
  certificates::CertificateVerificationResponse response;
  response.set_extraflag1(valid);
  response.mutable_verificationtimestamp()->set_ticks(kTicks);
  response.set_extrakind3(static_cast<certificates::CertificateVerificationResponseExtraKind3>(code));
  return response.SerializeAsString();
}

// What the completion of one background verification received.
struct Outcome {
  // Empty when error is set; error is null when the verification succeeded.
  VerifiedCertificates results;
  std::exception_ptr error;
};

class CertificatesTest : public ::testing::Test {
 protected:
  // der keeps each certificate's raw bytes so that Which can match request bodies; der[i] and
  // list[i] are always the same certificate.
  CertificatesTest() {
    for (const char* name : {"first", "second", "third"}) {
      const auto issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, name}}));
      der.emplace_back(issued.der.begin(), issued.der.end());
      list.push_back(std::make_shared<Certificate>(issued.der.data(), issued.der.size()));
    }
  }

  // Index of the certificate a request carries, -1 when the body is not a
  // verification request of one of them.
  int Which(const Received& request) const {
    certificates::CertificateVerificationRequest decoded;
    if (!decoded.ParseFromString(request.body)) return -1;
    // Compares the request's certificate data with each certificate's bytes in turn.
    for (std::size_t i = 0; i < der.size(); ++i)
      if (decoded.certificatedata() == der[i]) return static_cast<int>(i);
    return -1;
  }

  // Runs the background verification and waits until the worker has let go
  // of its completion, so a second call could no longer come.
  Outcome VerifyInBackground(const std::vector<std::shared_ptr<Certificate>>& certificates,
                             const std::function<void()>& whileRunning = {}) {
    // `calls` counts completion calls, `outcome` keeps what the first call received, and
    // `released` is set once the last copy of onRelease is destroyed.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto outcome = std::make_shared<Outcome>();
    auto released = std::make_shared<std::promise<void>>();
    // The completion captures a copy of onRelease, so the promise is fulfilled only when the
    // worker destroys the completion.
    std::shared_ptr<void> onRelease(nullptr, [released](void*) { released->set_value(); });
    core::zendra::certificate::VerifyCertificatesAsync(
        context, certificates, [calls, outcome, onRelease](VerifiedCertificates results, std::exception_ptr error) {
          if (++*calls == 1) *outcome = Outcome{std::move(results), error};
          // After recording its result, the completion throws, and the test then checks that it
          // was still called only once.
          throw std::runtime_error("a completion that throws is not called again");
        });
    // Drops the local copy so that only the completion's copy keeps the promise from being set.
    onRelease.reset();
    // Runs while the verification may still be in flight, for example to open a gate the replies
    // wait on.
    if (whileRunning) whileRunning();
    // Waits at most 20 seconds for the worker to let go of the completion.
    EXPECT_EQ(released->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(calls->load(), 1);
    return *outcome;
  }

  ztest::TestCa ca;
  std::vector<std::string> der;
  std::vector<std::shared_ptr<Certificate>> list;
  TestService service;
  // Declared after `service`, so the box is opened on a service that already exists.
  std::shared_ptr<BoxContext> context = reads::OpenBox(service);
};

TEST_F(CertificatesTest, VerifyingSendsTheDerBytesAndWrapsTheVerdict) {
  service.Handle("POST", "/VerifyCertificate", [this](const Received& request, std::size_t) {
    // Only a request carrying the second certificate is answered; any other body gets a 400.
    return Which(request) == 1 ? Reply::With(200, Verdict(true, 2)) : Reply::With(400, "unexpected body");
  });
  const auto verified = context->VerifyCertificate(list[1]);
  EXPECT_EQ(verified->GetCertificate(), list[1]);
  EXPECT_TRUE(verified->GetResultFlag());
  EXPECT_EQ(verified->GetResultCode(), 2);
  // The scripted timestamp comes back as a date whose year is checked.
  EXPECT_EQ(verified->GetVerificationDate().value.wYear, 2024);
  // The request is sent to the box the context was opened on.
  EXPECT_EQ(service.requests()[0].target, std::string("/VerifyCertificate?boxId=") + reads::kBox);

  // A 503 reaches the caller as a WebException.
  service.Script("POST", "/VerifyCertificate", Reply::With(503, "busy"));
  EXPECT_THROW(context->VerifyCertificate(list[0]), WebException);
}

TEST_F(CertificatesTest, NoCertificateFailsBeforeSending) {
  try {
    // A null certificate fails with a client error code and sends nothing.
    context->VerifyCertificate(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_CERT_EMPTY");
  }
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(CertificatesTest, AllRunAtOnceAndTheResultsKeepTheInputOrder) {
  // The second answers last; none answers before all three have arrived.
  const Gate allArrived;
  // Reply delays in milliseconds, by certificate index; the second one is the slowest.
  const int delays[] = {10, 300, 60};
  service.Handle("POST", "/VerifyCertificate", [&](const Received& request, std::size_t) {
    const int which = Which(request);
    if (which < 0) return Reply::With(400, "unexpected body");
    // The verdict is valid for every certificate but the third, and its code is the certificate's
    // index. Each reply is held until the gate opens, so no reply can come until all three
    // requests have arrived, which shows that they run at the same time.
    return Reply::With(200, Verdict(which != 2, which)).After(milliseconds(delays[which])).Until(allArrived);
  });

  const Outcome outcome = VerifyInBackground(list, [&] {
    // The gate is opened only after the service has seen all three requests.
    EXPECT_TRUE(service.WaitForRequests(3));
    allArrived.Open();
  });

  ASSERT_FALSE(outcome.error);
  ASSERT_EQ(outcome.results.size(), 3u);
  // The second certificate answered last, yet each result sits at its certificate's index in the
  // input list.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(outcome.results[i]->GetCertificate(), list[i]);
    EXPECT_EQ(outcome.results[i]->GetResultCode(), static_cast<int>(i));
  }
  EXPECT_FALSE(outcome.results[2]->GetResultFlag());
}

TEST_F(CertificatesTest, OneFailureGivesNoResultsAndThatFailure) {
  service.Handle("POST", "/VerifyCertificate", [&](const Received& request, std::size_t) {
    const int which = Which(request);
    // The second certificate fails, and the third succeeds only after 200 ms.
    if (which == 1) return Reply::With(500, "second failed");
    return Reply::With(200, Verdict(true, 0)).After(milliseconds(which == 2 ? 200 : 0));
  });
  // The failure of one certificate leaves no results at all, only its error with the 500 status
  // and details.
  const Outcome outcome = VerifyInBackground(list);
  EXPECT_TRUE(outcome.results.empty());
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const WebException& e) {
    EXPECT_EQ(e.status, 500);
    EXPECT_EQ(e.details, "second failed");
  }
  // All three requests were still sent, the slower third one included.
  EXPECT_EQ(service.request_count(), 3u);

  // A missing certificate is a failure like any other.
  const Outcome missing = VerifyInBackground({list[0], nullptr});
  EXPECT_TRUE(missing.results.empty());
  EXPECT_THROW(std::rethrow_exception(missing.error), Exception);
}

TEST_F(CertificatesTest, AnEmptyListCompletesWithNothing) {
  // An empty list still calls the completion once, with no results and no error, and sends
  // nothing.
  const Outcome outcome = VerifyInBackground({});
  EXPECT_TRUE(outcome.results.empty());
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(service.request_count(), 0u);
}

}  // namespace

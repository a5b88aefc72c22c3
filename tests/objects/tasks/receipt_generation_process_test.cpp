// The receipt generation process as the host sees it: made by the box,
// started, watched and stopped late-bound, one per certificate and box on
// the machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/utils/clock.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "receipts/receipt_worker_fixture.h"

namespace {

using namespace receipts_test;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kMagicCert = static_cast<HRESULT>(0x80040520u);

// Returns the count from the "Threads:" line of /proc/self/status, parsing what follows its
// eight-character prefix, or -1 when no such line is found.
int Threads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Waits up to `seconds` for one byte on `fd`.
bool Await(int fd, int seconds) {
  // Succeeds only if poll reports the descriptor readable within the time limit and one byte is
  // then read; a timeout, a poll error, or end of file (all writers closed, so read returns 0) all
  // give false.
  pollfd ready{fd, POLLIN, 0};
  char byte = 0;
  return ::poll(&ready, 1, seconds * 1000) == 1 && ::read(fd, &byte, 1) == 1;
}

// The write's result is ignored; the negation before the void cast keeps the compiler from warning
// about an unused return value.
void Signal(int fd) { (void)!::write(fd, "x", 1); }

// Wraps the box context in a box object and hands out its raw interface pointer, so tests drive
// the box only through late-bound calls.
LateBoundObject Box(std::shared_ptr<core::zendra::api::BoxContext> boxContext) {
  return LateBoundObject(CBox::Wrap(std::move(boxContext)).p);
}

// The second host process is this test program started again with
// kSecondHost in its environment: "<service url> <thumbprint> <fd to read>
// <fd to write>". It runs the steps below in place of the tests; the
// outcome is its exit code.
constexpr char kSecondHost[] = "ZENDRA_TEST_SECOND_HOST";

// Each failed step exits with its own code from 9 to 16, so a nonzero exit status seen by the
// parent tells which step failed.
int RunSecondHost(const std::string& job) {
  std::istringstream fields(job);
  std::string url, thumbprint;
  int in = -1, out = -1;
  // Code 9 means the job string lacked one of the four fields.
  if (!(fields >> url >> thumbprint >> in >> out)) return 9;
  const CallResult made =
      Box(CertificateContext(url, core::utils::crypto::FindPersonalCertificate(thumbprint)))
          .Call(u"GetReceiptGenerationProcess");
  if (!made.ok()) return 10;
  const LateBoundObject second = made.Object();
  if (second.Call(u"Start").error() != S_OK) return 11;
  // While the parent still holds the certificate and box, Start must still return S_OK but leave
  // this process not running.
  if (second.Get(u"IsRun").Bool()) return 12;
  // The parent waits for this byte before stopping its own process, so by then this side has seen
  // itself held off.
  Signal(out);
  // The parent writes back only after its Stop, so the second Start below must find the hold
  // released.
  if (!Await(in, 60)) return 13;
  if (second.Call(u"Start").error() != S_OK) return 14;
  if (!second.Get(u"IsRun").Bool()) return 15;
  if (second.Call(u"Stop").error() != S_OK) return 16;
  return 0;
}

// Runs before any test, so that the second host process ends without
// running the tests (nor the test program's exit handlers).
class SecondHost : public testing::Environment {
 public:
  void SetUp() override {
    // std::_Exit skips atexit handlers and static destructors, so the child reports only through
    // its exit code.
    if (const char* job = std::getenv(kSecondHost)) std::_Exit(RunSecondHost(job));
  }
};
// Registered during static initialization, so SetUp runs when the tests start and before the first
// one; gtest owns the environment object.
[[maybe_unused]] testing::Environment* const secondHost = testing::AddGlobalTestEnvironment(new SecondHost);

pid_t SpawnSecondHost(const std::string& url, const std::string& thumbprint, int in, int out) {
  std::vector<std::string> environment;
  // The child gets a copy of this process's whole environment, plus the job variable appended
  // below.
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.push_back(std::string(kSecondHost) + "=" + url + " " + thumbprint + " " + std::to_string(in) + " " +
                        std::to_string(out));
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // On Linux /proc/self/exe names this test binary, so the child runs the same program; both
  // arrays are writable because posix_spawn takes char pointers.
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};

  // The child's test banner stays out of this test's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is redirected; standard error still reaches the parent's output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn yields -1, which the caller's ASSERT_GT reports.
  return failed ? -1 : child;
}

class ReceiptProcessObjects : public ReceiptWorkerService {
 protected:
  // Each call asks the box for a new process object; EXPECT is used rather than ASSERT because
  // gtest's ASSERT macros need a void function.
  LateBoundObject Process() const {
    const CallResult made = Box(context).Call(u"GetReceiptGenerationProcess");
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  // A second host process asks for the same certificate and box while this
  // one holds it, and may run only once this one stops.
  void ExpectASecondHostProcessWaitsForStop(bool pausedThemselves) {
    // With both directions refused, the test expects IsRun to read false after Start, yet the
    // second host must still be held off.
    if (pausedThemselves) {
      Refuse(kInbound);
      Refuse(kOutbound);
    }
    const LateBoundObject first = Process();
    ASSERT_TRUE(first.Call(u"Start").ok());
    ASSERT_TRUE(Settled(1, 1, 2));
    EXPECT_EQ(first.Get(u"IsRun").Bool(), !pausedThemselves);

    // This side's ends stay out of the child, so that a child that dies
    // ends its pipe.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    ::fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
    // The parent closes its copies of the child's ends right after the spawn, so the child holds
    // the only writer of fromChild and its death makes Await return false at once rather than
    // after the full minute.
    const pid_t child = SpawnSecondHost(service.url(), recipient.thumbprint, toChild[0], fromChild[1]);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ASSERT_GT(child, 0);
    // The child signals only after its own Start left it not running, so a byte here shows it was
    // held off.
    const bool waited = Await(fromChild[0], 60);
    EXPECT_TRUE(waited);
    // Stop comes before the signal, so the child's second Start finds this host no longer holding
    // the certificate and box.
    EXPECT_EQ(first.Call(u"Stop").error(), S_OK);
    Admit();
    Signal(toChild[1]);
    int status = -1;
    // Polls without blocking, every 10 ms for up to 6000 rounds, about 60 s; waitpid returns 0
    // while the child is still alive.
    for (int i = 0; i < 6000 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This branch also covers a child ended by a signal; a child still alive is killed and reaped
    // so no zombie remains.
    if (!WIFEXITED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the second host process did not end";
    } else {
      // A nonzero code names the step that failed in RunSecondHost.
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ::close(toChild[1]);
    ::close(fromChild[0]);
  }
};

TEST_F(ReceiptProcessObjects, ALoginBoxMakesNoProcessAndLeavesNoThread) {
  // This context is made without a certificate, so the box must refuse to make a process, and must
  // do so before starting any thread, as the equal thread counts show.
  const LateBoundObject box = Box(document_fixtures::MakeContext(service.url()));
  const int before = Threads();
  const CallResult made = box.Call(u"GetReceiptGenerationProcess");
  EXPECT_EQ(made.error(), kMagicCert) << made;
  EXPECT_EQ(made.source, u"Box.GetReceiptGenerationProcess");
  EXPECT_EQ(made.description, u"Обработка ИОП можеть быть запущена только при авторизации сертификатом");
  EXPECT_EQ(Threads(), before);
}

TEST_F(ReceiptProcessObjects, ANewProcessIsStoppedWithoutErrorsAndKeepsItsIds) {
  // The two interfaces must keep exactly these dispatch ids for these member names.
  patch_tasks::ExpectDispids({{&IID_IMagic, u"IsRun", 0x60020000},
                              {&IID_IMagic, u"Errors", 0x60020001},
                              {&IID_IMagic, u"PowerOfAttorneyToAttach", 0x60020002},
                              {&IID_IMagic, u"Start", 0x60020003},
                              {&IID_IMagic, u"Stop", 0x60020004},
                              {&IID_IMagicError, u"Context", 0x60020000},
                              {&IID_IMagicError, u"ErrorText", 0x60020001}});
  const LateBoundObject process = Process();
  EXPECT_FALSE(process.Get(u"IsRun").Bool());
  EXPECT_EQ(process.Get(u"Errors").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(process.Call(u"Stop").error(), S_OK);
  // Each read of PowerOfAttorneyToAttach must return the same object, so settings made on it last
  // until Start.
  EXPECT_EQ(process.Get(u"PowerOfAttorneyToAttach").Object().get(),
            process.Get(u"PowerOfAttorneyToAttach").Object().get());
  // Each call makes a process of its own.
  EXPECT_NE(Process().get(), process.get());
  // A process that was never started sends no document search.
  EXPECT_TRUE(Sent("/V3/GetDocuments").empty());
}

TEST_F(ReceiptProcessObjects, StartSendsTheReceiptsWithThePowerOfAttorneySetBefore) {
  Serve(1, {{}, {}});
  Serve(2, {{}});
  List(kInbound, {{{1, 1, "k1"}, {1, 2, "k2"}}});
  List(kOutbound, {{{2, 1, "k5"}}});
  const LateBoundObject process = Process();
  // Set before Start; each posted receipt must then carry UseDefault.
  ASSERT_TRUE(process.Get(u"PowerOfAttorneyToAttach").Object().Put(u"UseDefault", 1).ok());

  ASSERT_EQ(process.Call(u"Start").error(), S_OK);
  EXPECT_TRUE(process.Get(u"IsRun").Bool());
  ASSERT_TRUE(Settled(2, 2, 2));
  // The second inbound search resumes after the last key of the first page.
  EXPECT_EQ(QueryValue(Searches(kInbound)[1], "afterIndexKey"), "k2");
  EXPECT_EQ(QueryValue(Searches(kOutbound)[0], "filterCategory"), "Any.OutboundHaveToCreateReceipt");
  std::size_t receipts = 0;
  for (const auto& patch : Posted())
    for (const auto& receipt : patch.receipts()) {
      ++receipts;
      EXPECT_TRUE(receipt.signedcontent().powerofattorney().usedefault()) << receipt.parententityid();
    }
  // Two inbound entities and one outbound entity give three receipts in all.
  EXPECT_EQ(receipts, 3u);

  EXPECT_EQ(process.Call(u"Stop").error(), S_OK);
  EXPECT_FALSE(process.Get(u"IsRun").Bool());
}

TEST_F(ReceiptProcessObjects, ErrorsListTheWholePassFirstThenEachMessage) {
  Serve(1, {{}});
  List(kInbound, {{{1, 1, "k1"}}});
  Fail(1);
  Refuse(kOutbound);
  const LateBoundObject process = Process();
  ASSERT_TRUE(process.Call(u"Start").ok());
  ASSERT_TRUE(Settled(2, 1, 2));

  const LateBoundObject errors = process.Get(u"Errors").Object();
  ASSERT_EQ(errors.Get(u"Count").Long(), 2);
  const LateBoundObject pass = errors.Call(u"GetItem", {0}).Object();
  // The pass-level error comes first and has an empty Context; the message error follows, with the
  // message id as its Context.
  EXPECT_EQ(pass.Get(u"Context").Text(), u"");
  EXPECT_NE(pass.Get(u"ErrorText").Text().find(u"token expired"), std::u16string::npos);
  const LateBoundObject message = errors.Call(u"GetItem", {1}).Object();
  const std::string failed = MessageId(1);
  // The id is widened byte by byte into UTF-16, which is exact only for ASCII ids.
  EXPECT_EQ(message.Get(u"Context").Text(), std::u16string(failed.begin(), failed.end()));
  EXPECT_EQ(message.Get(u"ErrorText").Text(), u"HTTP error: patch refused");
  // The inbound worker still runs.
  EXPECT_TRUE(process.Get(u"IsRun").Bool());
}

TEST_F(ReceiptProcessObjects, ARepeatedPageKeyEndsThePassWithAnError) {
  Serve(1, {{}});
  Serve(2, {{}});
  // The second page repeats the first page's key, which must end the pass.
  List(kInbound, {{{1, 1, "k1"}}, {{2, 1, "k1"}}});
  const LateBoundObject process = Process();
  ASSERT_TRUE(process.Call(u"Start").ok());
  ASSERT_TRUE(Settled(2, 1, 2));

  const LateBoundObject errors = process.Get(u"Errors").Object();
  ASSERT_EQ(errors.Get(u"Count").Long(), 1);
  const LateBoundObject pass = errors.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(pass.Get(u"Context").Text(), u"");
  EXPECT_NE(pass.Get(u"ErrorText").Text().find(u"repeated the page key k1"), std::u16string::npos);
  // The repeated page is not answered, and the worker goes on next period.
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_TRUE(process.Get(u"IsRun").Bool());
}

TEST_F(ReceiptProcessObjects, APortClosedWhileRunningIsSearchedOncePerPeriod) {
  // The service sits in an optional so it can be destroyed partway through, closing its port while
  // the process still points at its url.
  std::optional<test_support::TestService> closing;
  closing.emplace();
  closing->Handle("GET", "/V3/GetDocuments", [](const test_support::Received&, std::size_t) {
    proto::Documents::DocumentList none;
    none.set_totalcount(0);
    return test_support::Reply::With(200, none.SerializeAsString());
  });
  auto boxContext = CertificateContext(closing->url(), context->GetCertificate());
  // With the held clock, each worker's wait for its next period blocks until the test allows it.
  boxContext->SetClock(held);
  const CallResult made = Box(boxContext).Call(u"GetReceiptGenerationProcess");
  ASSERT_TRUE(made.ok()) << made;
  const LateBoundObject process = made.Object();
  ASSERT_TRUE(process.Call(u"Start").ok());
  // One search per worker, then both waiting for their next period.
  ASSERT_TRUE(Eventually([&] { return closing->sent("/V3/GetDocuments") == 2 && held.Waits().size() == 2; }));

  closing.reset();
  // Releases both waits; each worker then searches the closed port once.
  held.Allow(2);
  // Each worker fails one search and waits its period again, still running.
  ASSERT_TRUE(Eventually([&] { return held.Waits().size() == 4; }));
  // The pause checks that a failed search is not retried at once: the wait count must stay at
  // four.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(held.Waits().size(), 4u);
  EXPECT_TRUE(process.Get(u"IsRun").Bool());
  const LateBoundObject errors = process.Get(u"Errors").Object();
  ASSERT_EQ(errors.Get(u"Count").Long(), 1);
  EXPECT_EQ(errors.Call(u"GetItem", {0}).Object().Get(u"Context").Text(), u"");
}

TEST_F(ReceiptProcessObjects, ASecondObjectInTheSameHostProcessDoesNotRun) {
  const LateBoundObject first = Process();
  const LateBoundObject second = Process();
  ASSERT_TRUE(first.Call(u"Start").ok());
  // Start on the second object in the same host still returns S_OK, but it must neither run nor
  // record an error.
  EXPECT_EQ(second.Call(u"Start").error(), S_OK);
  EXPECT_TRUE(first.Get(u"IsRun").Bool());
  EXPECT_FALSE(second.Get(u"IsRun").Bool());
  EXPECT_EQ(second.Get(u"Errors").Object().Get(u"Count").Long(), 0);
}

TEST_F(ReceiptProcessObjects, ASecondHostProcessRunsOnlyOnceTheFirstStops) {
  ExpectASecondHostProcessWaitsForStop(false);
}

TEST_F(ReceiptProcessObjects, ASecondHostProcessWaitsAlsoWhileBothWorkersPausedThemselves) {
  ExpectASecondHostProcessWaitsForStop(true);
}

TEST_F(ReceiptProcessObjects, StartStopAndReleaseReturnPromptly) {
  // Real time: a release must cut the ten-second period short.
  context->SetClock(core::utils::SteadyClock());
  const auto started = std::chrono::steady_clock::now();
  // Each object is released at the end of its iteration; 200 rounds within 60 s leave about 0.3 s
  // each, far less than one full period.
  for (int i = 0; i < 200; ++i) {
    const LateBoundObject process = Process();
    ASSERT_EQ(process.Call(u"Start").error(), S_OK) << i;
    ASSERT_TRUE(process.Get(u"IsRun").Bool()) << i;
    ASSERT_EQ(process.Call(u"Stop").error(), S_OK) << i;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace

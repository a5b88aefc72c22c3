/*
 * Runs the current test alone in a child copy of the test program and judges it by the child's
 * exit status and output. RanInFreshProcess takes the test's name from gtest and spawns
 * /proc/self/exe with a filter for that name. The environment comes from ChildEnvironment and
 * carries the name in ZTEST_FRESH_PROCESS_TEST. The child finds its own name there and returns
 * false, so only the child runs the body. The parent collects the child's stdout and stderr
 * through one pipe, reaps it and records a single expectation.
 */
#include "support/fresh_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace ztest {

namespace {

// Holds the name of the test that the child process runs.
constexpr char kFreshTest[] = "ZTEST_FRESH_PROCESS_TEST";

// Empty outside a running test; otherwise "Suite.Name", the form that --gtest_filter takes.
std::string CurrentTestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The parent's environment for the child, less what would make it repeat,
// shuffle or write the parent's report, plus the test's name.
std::vector<std::string> ChildEnvironment(const std::string& test) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    // rfind at position 0 is a prefix test; any earlier ZTEST_FRESH_PROCESS_TEST entry is dropped,
    // so the child sees only the one pushed below.
    if (text.rfind("GTEST_", 0) == 0 || text.rfind(kFreshTest, 0) == 0) continue;
    environment.push_back(text);
  }
  environment.push_back(std::string(kFreshTest) + "=" + test);
  return environment;
}

}  // namespace

bool RanInFreshProcess() {
  const std::string test = CurrentTestName();
  // In the child the variable names this very test, so returning false lets the body run there.
  if (const char* fresh = std::getenv(kFreshTest); fresh && test == fresh) return false;

  std::vector<std::string> environment = ChildEnvironment(test);
  std::vector<char*> envp;
  // envp points into the strings of environment, which must stay alive until posix_spawn returns.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + test;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};

  int output[2];
  // Both ends are close-on-exec; dup2 onto descriptors 1 and 2 gives the child copies without that
  // flag, so those two are what it keeps.
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the fresh process: " << std::strerror(errno);
    return true;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  // The parent's write end is closed before reading, so the read loop below sees end-of-file once
  // the child's copies are closed; posix_spawn returns its error number rather than setting errno.
  if (failed != 0) {
    ::close(output[0]);
    ADD_FAILURE() << "the fresh process did not start: " << std::strerror(failed);
    return true;
  }

  std::string text;
  char buffer[4096];
  for (;;) {
    // A read interrupted by a signal is retried; end-of-file or any other error ends the loop.
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(output[0]);
  int status = 0;
  // Reaps the child, again retrying on EINTR, so status is filled in before it is read.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  // A filter that matched nothing also exits 0: the child must have run it.
  const bool passed =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find("[       OK ] " + test + " ") != std::string::npos;
  EXPECT_TRUE(passed) << "the test in a fresh process "
                      << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                            : "was ended by signal " + std::to_string(WTERMSIG(status)))
                      << ":\n"
                      << text;
  // True here and on both early failures, so the caller's body never runs in the parent.
  return true;
}

}  // namespace ztest

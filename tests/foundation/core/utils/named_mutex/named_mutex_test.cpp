/*
 * Checks the cross-process lock behind NamedMutex. A child made with fork opens the same name and
 * reports back through its exit code. The parent then verifies four things: a held mutex makes
 * another process wait about a hundred milliseconds and fail, releasing it or the holder exiting
 * hands it on, the owning thread can acquire it again, and other threads can neither take it nor
 * release it.
 */
#include "foundation/core/utils/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace {

using core::utils::NamedMutex;

// The pid keeps names apart between concurrent test processes; the name is built in the parent
// before fork, so the child opens exactly the same string.
std::string UniqueName(const char* tag) { return std::string("zt-") + tag + "-" + std::to_string(::getpid()); }

// Runs `body` in a child process and returns its exit code.
template <class Body>
int InChild(Body body) {
  // In the child, _exit ends the process with the body's result without running atexit handlers or
  // the test framework's teardown inherited from the parent.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashes or is killed yields 100, which lies outside the codes 0 to 2 that the
  // bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(NamedMutex, NameCarriesTheGlobalPrefix) {
  NamedMutex mutex("cert/box");
  // The stored name gains a prefix and keeps the slash exactly as given.
  EXPECT_EQ(mutex.Name(), u"Global\\cert/box");
}

TEST(NamedMutex, AnotherProcessWaitsAboutAHundredMillisecondsAndFails) {
  const auto name = UniqueName("two");
  NamedMutex mutex(name);
  ASSERT_TRUE(mutex.TryLock());
  const int code = InChild([&] {
    NamedMutex other(name);
    const auto start = std::chrono::steady_clock::now();
    const bool locked = other.TryLock();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (locked) return 1;
    // Returns 0 only if the failed attempt took at least 90 ms, which allows timer slack, and
    // under 2 s; otherwise 2. A successful lock returns 1.
    return waited >= std::chrono::milliseconds(90) && waited < std::chrono::seconds(2) ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  // Releasing here is what lets the second child acquire the mutex.
  mutex.Unlock();
  // Released: the other process gets it now.
  EXPECT_EQ(InChild([&] {
              NamedMutex other(name);
              if (!other.TryLock()) return 1;
              other.Unlock();
              return 0;
            }),
            0);
}

// The child exits while holding the lock; the parent must still acquire it afterwards, so an
// abandoned lock does not stay held.
TEST(NamedMutex, OwnerEndingWithoutUnlockLeavesItToTheNext) {
  const auto name = UniqueName("abandon");
  EXPECT_EQ(InChild([&] {
              NamedMutex owner(name);
              return owner.TryLock() ? 0 : 1;  // and ends holding it
            }),
            0);
  NamedMutex mutex(name);
  EXPECT_TRUE(mutex.TryLock());
  mutex.Unlock();
}

TEST(NamedMutex, OwnerReentersAndOthersCannotRelease) {
  NamedMutex mutex(UniqueName("reenter"));
  ASSERT_TRUE(mutex.TryLock());
  // An owner that waited on itself would time out and answer false; the two
  // releases below show that both acquisitions count.
  EXPECT_TRUE(mutex.TryLock());

  std::thread other([&] {
    // Another thread of the same process is not the owner: TryLock fails, and Unlock throws a
    // system_error whose code and message both carry 288.
    EXPECT_FALSE(mutex.TryLock());
    try {
      mutex.Unlock();
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), 288);
      EXPECT_EQ(std::string(e.what()).rfind("Unable to release mutex (288)", 0), 0u) << e.what();
    }
  });
  other.join();
  mutex.Unlock();
  mutex.Unlock();
  // Two acquisitions need exactly two releases; a third Unlock finds the mutex no longer owned and
  // throws.
  EXPECT_THROW(mutex.Unlock(), std::system_error);
}

}  // namespace

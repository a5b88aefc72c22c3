/*
 * Tests the named and unnamed mutexes of the platform layer, which keeps a lock file in /dev/shm
 * for each named mutex. Each test builds a name from its tag and the process id, so parallel test
 * processes never share a mutex. The tests check ownership and re-entry, abandonment by an ending
 * thread or forked process, and the life of the lock file. They also check how names become file
 * names and what file modes a security descriptor gives. UniqueName and LockFile must agree,
 * because LockFile predicts the file name the layer makes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/handleapi.h"
#include "platform/sddl.h"
#include "platform/synchapi.h"
#include "platform/win_error.h"

namespace {

// Widening each char to one UTF-16 unit is correct only because every character of the name is
// ASCII.
std::u16string UniqueName(const char* tag) {
  const std::string text = std::string("Global\\zt-") + tag + "-" + std::to_string(::getpid());
  return std::u16string(text.begin(), text.end());
}

// Where the lock file of a name made of letters, digits, '-' and one '\' lives.
std::filesystem::path LockFile(const std::u16string& name) {
  std::string escaped;
  // Each backslash becomes "%5C" and every other unit is narrowed to one byte, so
  // "Global\zt-open-42" maps to "zendra-mutex-Global%5Czt-open-42".
  for (char16_t c : name) escaped += c == u'\\' ? std::string("%5C") : std::string(1, static_cast<char>(c));
  return std::filesystem::path("/dev/shm") / ("zendra-mutex-" + escaped);
}

TEST(Mutex, OwnerReentersAndOnlyTheOwnerReleases) {
  const auto name = UniqueName("owner");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  // A new name reports ERROR_SUCCESS; a second create of the same name returns another handle to
  // the same mutex and reports ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // Both waits succeed on one thread, so the mutex is held twice and needs two releases before
  // anyone else can take it.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // the same mutex, re-entered

  std::thread other([&] {
    // A thread that does not own the held mutex neither gets it within 50 ms nor may release it.
    EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  });
  other.join();

  // Releases mirror the waits: two succeed, and the third finds the mutex no longer owned.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  // A new thread taking it at once shows that the two releases really freed it.
  std::thread later([&] {
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
  });
  later.join();
  CloseHandle(second);
  CloseHandle(mutex);
}

TEST(Mutex, ThreadEndingAsOwnerAbandonsIt) {
  const auto name = UniqueName("thread");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  std::thread owner([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
  owner.join();
  // The next waiter gets WAIT_ABANDONED and becomes the owner, so it must release just as after a
  // normal wait.
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // released properly this time
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, UnnamedMutexBelongsToThisProcess) {
  // TRUE makes the creating thread the owner at once, without any wait.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  std::thread other([&] { EXPECT_EQ(WaitForSingleObject(mutex, 10), WAIT_TIMEOUT); });
  other.join();
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, OpenFindsOnlyExistingMutexesAndTheLastCloseRemovesTheFile) {
  const auto name = UniqueName("open");
  // Opening finds only a mutex that exists; before creation it fails with ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE created = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(std::filesystem::exists(LockFile(name)));
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(opened, nullptr);
  // The lock file outlives the creating handle while the opened handle remains, and goes with the
  // last close.
  CloseHandle(created);
  EXPECT_TRUE(std::filesystem::exists(LockFile(name)));
  CloseHandle(opened);
  EXPECT_FALSE(std::filesystem::exists(LockFile(name)));
  // A closed handle is no longer valid, so the wait fails at once instead of blocking.
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Mutex, NamesCannotLeaveTheLockDirectoryNorFollowLinks) {
  const std::string pid = std::to_string(::getpid());
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / ("zt-escape-" + pid);
  // The name tries to climb out of /dev/shm to a path in the temp directory; creation must still
  // succeed, but nothing may appear at that path.
  const std::string climbing = "Global\\../../.." + outside.string();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, std::u16string(climbing.begin(), climbing.end()).c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);

  // A link planted where a lock file would be is never opened.
  const auto name = UniqueName("link");
  const std::filesystem::path target = std::filesystem::temp_directory_path() / ("zt-target-" + pid);
  { std::ofstream(target) << "keep"; }
  // The link sits exactly where LockFile says this name's lock file goes, and it points at a file
  // holding "keep".
  std::filesystem::create_symlink(target, LockFile(name));
  // Creation fails instead of opening through the link, and the target still reads "keep"
  // afterwards.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, name.c_str()), nullptr);
  // The link is removed by hand because no mutex was created that could remove it.
  std::filesystem::remove(LockFile(name));
  std::ifstream in(target);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");
  std::filesystem::remove(target);

  // A very long name still makes a plain file name.
  const std::u16string long_name = u"Global\\" + std::u16string(400, u'/');
  // The ASSERT shows that a name of 400 slashes is accepted rather than refused for its length.
  HANDLE long_mutex = CreateMutexW(nullptr, FALSE, long_name.c_str());
  ASSERT_NE(long_mutex, nullptr);
  CloseHandle(long_mutex);
}

TEST(Mutex, SecurityDescriptorDecidesWhoElseMayOpenTheFile) {
  PSECURITY_DESCRIPTOR everyone = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;WD)(A;;GA;;;AN)S:(ML;;NW;;;ME)",
                                                                   SDDL_REVISION_1, &everyone, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), everyone, FALSE};
  const auto shared_name = UniqueName("shared");
  HANDLE shared = CreateMutexW(&attributes, FALSE, shared_name.c_str());
  // The descriptor is freed right after creation, so the lock file mode checked below is already
  // fixed when the mutex is made.
  LocalFree(everyone);
  ASSERT_NE(shared, nullptr);
  // Masking with perms::all keeps only the permission bits; a descriptor granting access to
  // everyone gives 0666.
  EXPECT_EQ(std::filesystem::status(LockFile(shared_name)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0666));

  const auto private_name = UniqueName("private");
  // With no attributes the lock file is readable and writable by its owner only, 0600.
  HANDLE own = CreateMutexW(nullptr, FALSE, private_name.c_str());
  EXPECT_EQ(std::filesystem::status(LockFile(private_name)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0600));
  CloseHandle(shared);
  CloseHandle(own);

  PSECURITY_DESCRIPTOR bad = nullptr;
  // Each of these malformed strings fails with ERROR_INVALID_PARAMETER.
  for (const char16_t* text : {u"D:(A;;GA;;WD)", u"D:(Q;;GA;;;WD)", u"X:", u"D:(A;;ZZ;;;WD)"}) {
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &bad, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A well-formed string with a revision other than SDDL_REVISION_1 fails with
  // ERROR_UNKNOWN_REVISION instead.
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", 2, &bad, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
}

TEST(Mutex, ProcessEndingAsOwnerAbandonsIt) {
  const auto name = UniqueName("process");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // The child takes the mutex by the same name in its own process and leaves through _exit, so
  // nothing in the child releases it or runs gtest teardown; exit code 0 means its wait succeeded.
  const pid_t child = ::fork();
  if (child == 0) {
    HANDLE own = CreateMutexW(nullptr, FALSE, name.c_str());
    ::_exit(WaitForSingleObject(own, 0) == WAIT_OBJECT_0 ? 0 : 1);  // ends holding it
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The parent's handle, made before the fork, now sees the mutex abandoned by the ended process.
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

}  // namespace

// Mutexes: one in-process state per mutex (owner thread, recursion count,
// waiters), and for a named mutex one lock file shared by every process.
//
// The lock file carries two open-file-description locks: a write lock on
// byte 0 is the ownership between processes, and every process that has the
// mutex open holds a read lock on byte 1, so that the last one to close it
// (the only one that can turn its lock into a write lock) removes the file.
// The file's first byte records that an owner holds the mutex; an acquirer
// that finds it still set knows the previous owner ended without releasing.

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../error/errno_error.h"
#include "../handle/kernel_object.h"
#include "../system/utf16.h"
#include "platform/processthreadsapi.h"
#include "platform/synchapi.h"
#include "platform/win_error.h"
#include "security_descriptor.h"

namespace zplatform::sync {
namespace {

constexpr std::size_t kLongestEncodedName = 180;

std::string LockDirectory() {
  for (const char* candidate : {"/dev/shm", "/run/lock"}) {
    struct stat info {};
    if (::stat(candidate, &info) == 0 && S_ISDIR(info.st_mode) && ::access(candidate, W_OK | X_OK) == 0)
      return candidate;
  }
  return "/tmp";
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// A plain file name for a mutex name: nothing in it can name a directory.
std::string LockFileName(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  if (encoded.size() > kLongestEncodedName) return "zendra-mutex-sha256-" + Sha256Hex(name);
  return "zendra-mutex-" + encoded;
}

bool LockRange(int fd, short type, off_t start, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  int result;
  do {
    result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

DWORD ThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

class MutexState;
void ForgetOwned(const MutexState* state);
void RememberOwned(std::shared_ptr<MutexState> state);

class MutexState : public std::enable_shared_from_this<MutexState> {
 public:
  MutexState(std::string path, int fd) : path_(std::move(path)), fd_(fd), pid_(::getpid()) {}
  MutexState(const MutexState&) = delete;
  MutexState& operator=(const MutexState&) = delete;

  ~MutexState() {
    if (fd_ < 0) return;
    // A forked child shares the parent's locks: it only lets go of its copy.
    if (pid_ == ::getpid() && LockRange(fd_, F_WRLCK, 1, false)) ::unlink(path_.c_str());
    ::close(fd_);
  }

  const std::string& path() const { return path_; }
  bool ours() const { return pid_ == ::getpid(); }

  DWORD Wait(DWORD milliseconds) {
    const DWORD me = ThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(mutex_);
    if (owner_ == me) {
      if (count_ == 0x7FFFFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
      }
      ++count_;
      return WAIT_OBJECT_0;
    }
    const auto free = [this] { return owner_ == 0; };
    if (milliseconds == INFINITE) {
      released_.wait(lock, free);
    } else if (!released_.wait_until(lock, deadline, free)) {
      return WAIT_TIMEOUT;
    }
    // This thread now stands for the process; the other processes come next.
    owner_ = me;
    bool abandoned = abandoned_;
    if (fd_ >= 0 && ours()) {
      lock.unlock();
      const DWORD outcome = LockFile(milliseconds, deadline);
      lock.lock();
      if (outcome != WAIT_OBJECT_0) {
        owner_ = 0;
        released_.notify_one();
        return outcome;
      }
      char held = 0;
      if (::pread(fd_, &held, 1, 0) == 1 && held != 0) abandoned = true;
      const char mark = 1;
      (void)!::pwrite(fd_, &mark, 1, 0);
    }
    abandoned_ = false;
    count_ = 1;
    lock.unlock();
    RememberOwned(shared_from_this());
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  BOOL Release() {
    std::unique_lock lock(mutex_);
    if (owner_ != ThreadId() || count_ == 0) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
    if (--count_ > 0) return TRUE;
    if (fd_ >= 0 && ours()) {
      const char mark = 0;
      (void)!::pwrite(fd_, &mark, 1, 0);
      LockRange(fd_, F_UNLCK, 0, false);
    }
    owner_ = 0;
    released_.notify_one();
    lock.unlock();
    ForgetOwned(this);
    return TRUE;
  }

  // The owner thread is ending: the mark stays set in the file, so that
  // whoever acquires next learns of it.
  void Abandon(DWORD thread) {
    std::lock_guard lock(mutex_);
    if (owner_ != thread) return;
    if (fd_ >= 0 && ours()) LockRange(fd_, F_UNLCK, 0, false);
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    released_.notify_one();
  }

 private:
  DWORD LockFile(DWORD milliseconds, std::chrono::steady_clock::time_point deadline) {
    if (milliseconds == INFINITE) {
      if (LockRange(fd_, F_WRLCK, 0, true)) return WAIT_OBJECT_0;
      error::FailWithErrno();
      return WAIT_FAILED;
    }
    for (;;) {
      if (LockRange(fd_, F_WRLCK, 0, false)) return WAIT_OBJECT_0;
      if (errno != EAGAIN && errno != EACCES) {
        error::FailWithErrno();
        return WAIT_FAILED;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(2)));
    }
  }

  const std::string path_;
  const int fd_;
  const pid_t pid_;
  std::mutex mutex_;
  std::condition_variable released_;
  DWORD owner_ = 0;
  LONG count_ = 0;
  bool abandoned_ = false;
};

// The mutexes a thread owns; when the thread ends, they are abandoned.
struct OwnedMutexes {
  std::vector<std::shared_ptr<MutexState>> states;
  ~OwnedMutexes() {
    const DWORD me = ThreadId();
    auto owned = std::move(states);
    for (auto& state : owned) state->Abandon(me);
  }
};

thread_local OwnedMutexes owned_mutexes;

void RememberOwned(std::shared_ptr<MutexState> state) { owned_mutexes.states.push_back(std::move(state)); }

void ForgetOwned(const MutexState* state) {
  auto& states = owned_mutexes.states;
  auto it = std::find_if(states.begin(), states.end(), [state](const auto& s) { return s.get() == state; });
  if (it == states.end()) return;
  auto keep = std::move(*it);  // may be the last share: destroyed after the erase
  states.erase(it);
}

// Every named mutex this process has open, by lock file path.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<MutexState>> states;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // handles may close from static destructors
  return *registry;
}

class MutexObject : public KernelObject {
 public:
  explicit MutexObject(std::shared_ptr<MutexState> state) : state(std::move(state)) {}
  std::shared_ptr<MutexState> state;
};

enum class OpenOutcome { kOpened, kCreated, kMissing, kFailed };

// Opens the lock file, creating it when asked and missing. Sets the last error on failure.
OpenOutcome OpenLockFile(const std::string& path, bool create, bool world_access, int& fd_out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool created = false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
      if (!create) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return OpenOutcome::kMissing;
      }
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
      if (fd < 0 && errno == EEXIST) continue;
      created = fd >= 0;
    }
    if (fd < 0) {
      error::FailWithErrno();
      return OpenOutcome::kFailed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return OpenOutcome::kFailed;
    }
    if (created && world_access) ::fchmod(fd, 0666);
    // Announce this process, then make sure the file was not removed meanwhile
    // by the last process that closed it.
    struct stat current {};
    if (!LockRange(fd, F_RDLCK, 1, true) || ::lstat(path.c_str(), &current) != 0 || current.st_dev != opened.st_dev ||
        current.st_ino != opened.st_ino) {
      ::close(fd);
      continue;
    }
    fd_out = fd;
    return created ? OpenOutcome::kCreated : OpenOutcome::kOpened;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return OpenOutcome::kFailed;
}

HANDLE OpenNamed(LPCWSTR name, bool create, bool world_access, bool& existed) {
  const std::string path = LockDirectory() + "/" + LockFileName(ToUtf8(std::u16string_view(name, Utf16Length(name))));
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.states.find(path);
  if (it != registry.states.end()) {
    if (auto state = it->second.lock(); state && state->ours()) {
      existed = true;
      return RegisterHandle(std::make_unique<MutexObject>(std::move(state)));
    }
  }
  int fd = -1;
  const OpenOutcome outcome = OpenLockFile(path, create, world_access, fd);
  if (outcome == OpenOutcome::kMissing || outcome == OpenOutcome::kFailed) return nullptr;
  existed = outcome == OpenOutcome::kOpened;
  auto state = std::make_shared<MutexState>(path, fd);
  registry.states[path] = state;
  // Drop entries whose mutexes are gone.
  std::erase_if(registry.states, [](const auto& entry) { return entry.second.expired(); });
  return RegisterHandle(std::make_unique<MutexObject>(std::move(state)));
}

}  // namespace
}  // namespace zplatform::sync

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                                            LPCWSTR lpName) {
  using namespace zplatform::sync;
  bool world_access = false;
  if (lpMutexAttributes != nullptr && lpMutexAttributes->lpSecurityDescriptor != nullptr) {
    const auto* descriptor = AsSecurityDescriptor(lpMutexAttributes->lpSecurityDescriptor);
    if (descriptor == nullptr) {
      SetLastError(ERROR_INVALID_SECURITY_DESCR);
      return nullptr;
    }
    world_access = descriptor->world_access;
  }
  HANDLE handle = nullptr;
  bool existed = false;
  if (lpName == nullptr || lpName[0] == u'\0') {
    handle = zplatform::RegisterHandle(std::make_unique<MutexObject>(std::make_shared<MutexState>(std::string(), -1)));
  } else {
    handle = OpenNamed(lpName, true, world_access, existed);
    if (handle == nullptr) return nullptr;
  }
  if (bInitialOwner && !existed) WaitForSingleObject(handle, INFINITE);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

ZPLATFORM_EXTERN_C ZPLATFORM_API HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
  if (lpName == nullptr || lpName[0] == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool existed = false;
  return zplatform::sync::OpenNamed(lpName, false, false, existed);
}

ZPLATFORM_EXTERN_C ZPLATFORM_API BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto object = zplatform::LookupHandle<zplatform::sync::MutexObject>(hMutex);
  if (!object) return FALSE;
  return object->state->Release();
}

ZPLATFORM_EXTERN_C ZPLATFORM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto object = zplatform::LookupHandle<zplatform::sync::MutexObject>(hHandle);
  if (!object) return WAIT_FAILED;
  return object->state->Wait(dwMilliseconds);
}

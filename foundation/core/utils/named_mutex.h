#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace core::utils {

// A mutex that every process of the machine, of any user, sees under one
// name ("Global\" + the name). The thread that acquires it owns it, may
// acquire it again, and must be the one that releases it. Failures are
// std::system_error of the platform's error codes, "<message> (<code>)".
class NamedMutex {
 public:
  // Opens the mutex, creating it when it does not exist; does not acquire it.
  explicit NamedMutex(std::string_view name);
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  // Closes the handle; an acquisition still held stays held.
  ~NamedMutex();

  // Waits up to 100 ms; true when the calling thread now owns the mutex
  // (an abandoned mutex counts as acquired).
  bool TryLock();
  // Throws when the calling thread does not own the mutex.
  void Unlock();

  const std::u16string& Name() const { return name_; }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

}  // namespace core::utils

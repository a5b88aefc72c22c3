/*
 * Opens or creates a machine-wide named mutex through the Win32 API and turns failures into
 * std::system_error in the Win32 category. The constructor tries to open first and creates only
 * when the name does not exist. A created mutex gets a permissive security descriptor, or default
 * security when the descriptor cannot be built. TryLock and Unlock work on the handle directly.
 */
#include "foundation/core/utils/named_mutex.h"

#include <string>
#include <system_error>

#include "foundation/core/utils/fs/win32_category.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/handleapi.h"
#include "platform/sddl.h"
#include "platform/synchapi.h"
#include "platform/win_error.h"

namespace core::utils {
namespace {

[[noreturn]] void ThrowLastError(const char* message) {
  const DWORD code = GetLastError();
  throw std::system_error(static_cast<int>(code), fs::Win32Category(),
                          std::string(message) + " (" + std::to_string(code) + ")");
}

// Full access for everyone, anonymous logons included, at medium integrity
// with no write-up, so that processes of every user and logon can share it.
constexpr char16_t kSecurity[] = u"D:(A;;GA;;;WD)(A;;GA;;;AN)S:(ML;;NW;;;ME)";

HANDLE CreateShared(const std::u16string& name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  const bool secured = ConvertStringSecurityDescriptorToSecurityDescriptorW(platform::as_wide(kSecurity),
                                                                            SDDL_REVISION_1, &descriptor, nullptr) &&
                       descriptor != nullptr;
  if (secured) attributes.lpSecurityDescriptor = descriptor;
  HANDLE handle = CreateMutexW(secured ? &attributes : nullptr, FALSE, platform::as_wide(name.c_str()));
  // The error is saved before LocalFree and restored after it, so the constructor's ThrowLastError
  // reports CreateMutexW's error and not one LocalFree may leave.
  const DWORD error = GetLastError();
  if (descriptor != nullptr) LocalFree(descriptor);
  SetLastError(error);
  return handle;
}

}  // namespace

NamedMutex::NamedMutex(std::string_view name) : name_(u"Global\\" + zn1cutils::utf8_to_utf16(name)) {
  handle_ = OpenMutexW(SYNCHRONIZE, FALSE, platform::as_wide(name_.c_str()));
  // Creation is tried only for a name that does not exist. If another process creates it between
  // the two calls, CreateMutexW opens that existing mutex.
  if (handle_ == nullptr && GetLastError() == ERROR_FILE_NOT_FOUND) {
    handle_ = CreateShared(name_);
    if (handle_ == nullptr) ThrowLastError("Unable to obtain mutex handle");
  }
  // Any other failure leaves no handle: the first TryLock reports it.
}

NamedMutex::~NamedMutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool NamedMutex::TryLock() {
  const DWORD result = WaitForSingleObject(handle_, 100);
  if (result == WAIT_FAILED) ThrowLastError("Unable to acquire lock in try");
  return result != WAIT_TIMEOUT;
}

void NamedMutex::Unlock() {
  if (!ReleaseMutex(handle_)) ThrowLastError("Unable to release mutex");
}

}  // namespace core::utils

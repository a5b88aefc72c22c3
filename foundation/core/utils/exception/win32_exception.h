#pragma once

#include <string>

#include "foundation/core/utils/exception/custom_exception.h"
#include "platform/win_types.h"

namespace core::utils::exception {

// A failure with a system error code (a Win32 code or the 32 bits of an HRESULT).
class Win32Exception : public CustomException {
 public:
  // Takes the thread's last error, read before anything else can change it.
  explicit Win32Exception(const Error& error);
  Win32Exception(const Error& error, DWORD code);

  // The code in unsigned decimal, ":" and the system's text for it in the
  // user's language, without its final "\r\n"; empty when the system has none.
  std::u16string SystemMessage() const override;

  DWORD code;
};

}  // namespace core::utils::exception

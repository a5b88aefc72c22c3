#pragma once

#include "foundation/core/utils/exception/exception.h"
#include "platform/win_types.h"

namespace addin::details::errors {

// A failed HRESULT of a COM call made inside the add-in, with the error
// constant that names what failed. The host receives the HRESULT itself.
class ComException : public core::utils::exception::Exception {
 public:
  ComException(HRESULT hr, const core::utils::exception::Error& error)
      : core::utils::exception::Exception(error, std::u16string()), hresult(hr) {}

  HRESULT GetHresult() const { return hresult; }

  HRESULT hresult;
};

[[noreturn]] void ThrowComException(HRESULT hr, const core::utils::exception::Error& error);

}  // namespace addin::details::errors

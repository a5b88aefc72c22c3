#pragma once

#include <string>

#include "foundation/core/utils/exception/exception.h"

namespace core::utils::exception {

// An exception that carries a system text beside its entry's message.
class CustomException : public Exception {
 public:
  using Exception::Exception;

  virtual std::u16string SystemMessage() const = 0;

  // The message (or the code name), then " [" + the system text + "]" when
  // there is one (no blank when the message is empty).
  std::u16string FullMessage() const;
};

}  // namespace core::utils::exception

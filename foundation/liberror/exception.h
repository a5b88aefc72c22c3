#pragma once

#include <exception>
#include <string>

#include "foundation/liberror/error_descriptor.h"

namespace liberror {

// The base of every in-house library's exception. `what` is composed once at
// construction: the tag, "[0x" + the code as eight upper-case hex digits + "]",
// the context glued on, " " + the message when there is one, and ": " + the
// details when there are any. Derived classes only fix the tag.
class Exception : public std::exception {
 public:
  Exception(std::string library, const ErrorDescriptor& error, std::string context = {}, std::string details = {});
  Exception(std::string library, int code, std::string context, std::string message, std::string details);

  const char* what() const noexcept override { return text.c_str(); }

  std::string library;  // the library's tag ("LIBHTTP", "WIN32", ...)
  int code;
  std::string context;  // for system errors the failing call's name
  std::string message;
  std::string details;
  std::string text;  // the composed description
};

}  // namespace liberror

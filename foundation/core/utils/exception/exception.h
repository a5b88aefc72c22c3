#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/core/utils/exception/error.h"

namespace core::utils::exception {

// A failure of the system's own code, made from an entry of the error table.
// `what` is the entry's code name; `message` is the entry's message, followed
// by a line feed and the details when there are any.
class Exception : public std::runtime_error {
 public:
  Exception(const Error& error, std::u16string details);
  // UTF-8 details; the form most raise sites use. Details often carry outside
  // bytes (an id from a reply), so ill-formed UTF-8 in them becomes U+FFFD
  // rather than a conversion error in place of this one.
  explicit Exception(const Error& error, std::string_view details = {});

  // `message`, or the code name when the message is empty.
  std::u16string Message() const;
  int GetId() const { return id; }

  std::u16string message;
  int id;
  // The entry's message alone: what may leave the machine, since details
  // carry the user's data.
  std::u16string entryMessage;
  // What followed the entry's message, or empty.
  std::u16string details;
};

}  // namespace core::utils::exception

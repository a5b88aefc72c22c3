#pragma once

#include <cstddef>
#include <string_view>

namespace liberror {

// One error a library can raise: its number and its English text. Descriptors
// live in the libraries' headers as constants, so several units may hold
// copies of one; tell them apart by `code`, never by address.
struct ErrorDescriptor {
  constexpr ErrorDescriptor(int code, std::string_view text) noexcept
      : code(code), message(text.data()), length(text.size()) {}

  constexpr std::string_view text() const noexcept { return {message, length}; }

  int code;
  const char* message;  // static text, not NUL-terminated as far as this record knows
  std::size_t length;   // in bytes
};

}  // namespace liberror

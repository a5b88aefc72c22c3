#pragma once

#include <string>

namespace core::utils::exception {

// One entry of the error table: its number (the host's HRESULT is derived from
// it), its code name ("E_ZENDRA_CLIENT_READ_ONLY") and the user's message.
struct Error {
  int id;
  std::string code;
  std::u16string message;
};

}  // namespace core::utils::exception

#pragma once

#include <string>

namespace core::zendra::api::info {

// What a pre-login context knows of its client; copied into every context
// made from it.
class UnauthorizedContextInfo {
 public:
  virtual ~UnauthorizedContextInfo() = default;

  std::string ApiClientId;
};

}  // namespace core::zendra::api::info

#pragma once

// Remembers the cursors a paged read has followed, so that a service that
// hands one back twice (or an empty one, which asks for the first page
// again) ends the read instead of making it ask for ever.

#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::api {

class PageCursors {
 public:
  explicit PageCursors(std::string_view operation) : operation(operation) {}

  void Follow(const std::string& cursor) {
    if (cursor.empty())
      throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                        std::string(operation) + ": the service gave an empty page key");
    if (!seen.insert(cursor).second)
      throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                        std::string(operation) + ": the service repeated the page key " + cursor);
  }

 private:
  std::string_view operation;
  std::unordered_set<std::string> seen;
};

}  // namespace core::zendra::api

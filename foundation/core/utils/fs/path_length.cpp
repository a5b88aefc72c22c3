#include "foundation/core/utils/fs/path_length.h"

#include "foundation/liberror/system_exception.h"
#include "platform/win_error.h"

namespace core::utils::fs {

void CheckPathLength(const OLECHAR* path) {
  if (path == nullptr) return;
  for (std::size_t n = 0; n <= kMaxPathLength; ++n) {
    if (path[n] == 0) return;
  }
  // Not named: the text would be the path again, as large as the argument.
  throw liberror::SystemException(ERROR_FILENAME_EXCED_RANGE, std::string());
}

}  // namespace core::utils::fs

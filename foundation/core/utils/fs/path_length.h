#pragma once

#include <cstddef>

#include "platform/win_types.h"

namespace core::utils::fs {

// The longest path the system takes, in UTF-16 units: the system refuses a
// longer one with ERROR_FILENAME_EXCED_RANGE, whatever its form.
inline constexpr std::size_t kMaxPathLength = 32767;

// Refuses a path that no file can have before anything is made of it: raises
// liberror::SystemException with ERROR_FILENAME_EXCED_RANGE, the system's
// error for it, when `path` (the text up to its first NUL; null is empty) is
// longer than kMaxPathLength. It reads no further than one unit past the
// limit and copies nothing, so an argument of any size costs no memory here:
// call it first in a member that takes a path.
void CheckPathLength(const OLECHAR* path);

}  // namespace core::utils::fs

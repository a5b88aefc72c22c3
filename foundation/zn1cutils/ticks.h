#pragma once

#include <chrono>
#include <cstdint>

namespace zn1cutils {

// .NET ticks (100 ns since 0001-01-01 UTC) as a point of the system clock, in
// whole seconds truncated towards 1970. Ticks 0 give 1970-01-01, not the year 1.
std::chrono::system_clock::time_point ticks_to_time_point(std::int64_t ticks);

}  // namespace zn1cutils

/*
 * Holds the process-wide host level in one atomic, written with release and read with acquire.
 */
#include "addin/details/host_level.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> hostLevel{0};
}

std::uint32_t GetHostLevel() { return hostLevel.load(std::memory_order_acquire); }

void SetHostLevel(std::uint32_t level) { hostLevel.store(level, std::memory_order_release); }

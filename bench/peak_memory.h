#pragma once

// The rise of the resident set over a benchmark: the peak (VmHWM) is reset
// to the current size when made, and read against the size then.

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in KiB; 0 when it is missing.
inline long ReadStatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return 0;
}

class PeakMemory {
 public:
  // Freed heap that the allocator keeps resident would hide a rise, so it
  // goes back to the system before the baseline is read.
  PeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    base_ = ReadStatusKiB("VmRSS:");
  }
  double RiseMiB() const { return static_cast<double>(ReadStatusKiB("VmHWM:") - base_) / 1024.0; }

 private:
  long base_ = 0;
};

}  // namespace bench

// libFuzzer target; built and run by scripts/fuzz.
#include "fuzz/replies_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replies_fuzz::run_one(data, size);
  return 0;
}

// libFuzzer target; built and run by scripts/fuzz.
#include "fuzz/base64_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base64_fuzz::run_one(data, size);
  return 0;
}

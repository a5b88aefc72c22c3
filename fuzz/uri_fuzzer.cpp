// libFuzzer target; built and run by scripts/fuzz.
#include "fuzz/uri_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uri_fuzz::run_one(data, size);
  return 0;
}

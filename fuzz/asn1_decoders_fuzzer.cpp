// libFuzzer target over the ASN.1 decoders; built by scripts/fuzz.
#include "fuzz/asn1_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asn1_fuzz::run_one(data, size);
    return 0;
}

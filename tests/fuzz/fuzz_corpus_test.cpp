// Every fuzz target's seeds, fed through the target's own entry in the test
// build, so that a fault once found stays fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/asn1_fuzz_entry.h"
#include "fuzz/base64_fuzz_entry.h"
#include "fuzz/cms_fuzz_entry.h"
#include "fuzz/headers_fuzz_entry.h"
#include "fuzz/replies_fuzz_entry.h"
#include "fuzz/titles_fuzz_entry.h"
#include "fuzz/uri_fuzz_entry.h"
#include "support/platform_home.h"

namespace {

struct Target {
  const char* name;  // its seeds are in fuzz/corpus/<name>
  void (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"asn1_decoders", asn1_fuzz::run_one}, {"uri", uri_fuzz::run_one},  {"base64", base64_fuzz::run_one},
    {"headers", headers_fuzz::run_one},    {"cms", cms_fuzz::run_one},    {"titles", titles_fuzz::run_one},
    {"replies", replies_fuzz::run_one},
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class FuzzCorpus : public ::testing::TestWithParam<Target> {
 protected:
  ztest::TemporaryPlatformHome home_;
};

TEST_P(FuzzCorpus, EverySeedRunsClean) {
  const std::filesystem::path corpus =
      std::filesystem::path(ZENDRA_TEST_DATA_DIR) / "../../fuzz/corpus" / GetParam().name;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    GetParam().entry(bytes.data(), bytes.size());
    // Every prefix as well: cut inputs must stay clean too.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 64) GetParam().entry(bytes.data(), cut);
    ++files;
  }
  EXPECT_GE(files, 5u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/asn1_fuzz_entry.h"

// The fuzz target's seed corpus, fed through the same entry in the normal build.
TEST(Asn1FuzzCorpus, EveryFileRunsClean) {
    const std::filesystem::path corpus = std::filesystem::path(ZENDRA_TEST_DATA_DIR) / "../../../fuzz/corpus";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        asn1_fuzz::run_one(bytes.data(), bytes.size());
        // Every prefix as well: cut inputs must stay clean too.
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 64) asn1_fuzz::run_one(bytes.data(), cut);
        ++files;
    }
    EXPECT_GE(files, 10u);
}

// scripts/fuzz as a user first meets it: without a target it knows, it shows
// its usage and the target names and fails before anything is built; the
// names are the fuzz targets the tree has, and the README lists them.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

// The source tree root, two levels above the test data directory; the script, the fuzz sources and
// the README are all found from here.
const std::filesystem::path kRoot = std::filesystem::path(ZENDRA_TEST_DATA_DIR) / ".." / "..";

struct FuzzRun {
  int status = -1;
  // A status of -1 means popen failed or the script did not exit normally, for example it was
  // killed by a signal.
  std::string output;  // standard output and error
};

// Runs scripts/fuzz with `arguments`, its output directory inside `dir`.
FuzzRun Fuzz(const std::filesystem::path& dir, const std::string& arguments) {
  // ZENDRA_FUZZ_DIR points inside the test's own directory so that anything the script makes can
  // be seen there. Output and error are merged, and stdin is /dev/null so the script cannot wait
  // for input. Arguments go in unquoted, so "uri nosuch" arrives as two words.
  const std::string command = "ZENDRA_FUZZ_DIR='" + (dir / "fuzz").string() + "' '" +
                              (kRoot / "scripts" / "fuzz").string() + "' " + arguments + " 2>&1 </dev/null";
  FuzzRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The names after "targets:" in the usage.
std::vector<std::string> Targets(const std::string& usage) {
  std::vector<std::string> names;
  const std::size_t at = usage.find("targets:");
  if (at == std::string::npos) return names;
  // at + 8 skips the 8 characters of "targets:", and the rest of that line is split on whitespace.
  // With no newline after it the length wraps, and substr clamps it to the end. "targets: a b\n"
  // gives {"a", "b"}.
  std::istringstream line(usage.substr(at + 8, usage.find('\n', at) - at - 8));
  for (std::string name; line >> name;) names.push_back(name);
  return names;
}

class FuzzScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-script-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string in place, so dir gets the real name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
};

TEST_F(FuzzScript, WithoutAKnownTargetItShowsTheTargetsAndBuildsNothing) {
  for (const char* arguments : {"", "nosuch", "uri nosuch", "-runs=1", "URI"}) {
    const FuzzRun run = Fuzz(dir, arguments);
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("usage: scripts/fuzz"), std::string::npos) << arguments << "\n" << run.output;
    EXPECT_FALSE(Targets(run.output).empty()) << arguments << "\n" << run.output;
    // If ZENDRA_FUZZ_DIR/fuzz was never created, nothing was built.
    EXPECT_FALSE(std::filesystem::exists(dir / "fuzz")) << arguments;
  }
  // The unknown name is expected to appear in the output quoted.
  EXPECT_NE(Fuzz(dir, "uri nosuch").output.find("\"nosuch\""), std::string::npos);
}

TEST_F(FuzzScript, ItsTargetsAreTheTreesAndTheReadmeListsThem) {
  const std::vector<std::string> listed = Targets(Fuzz(dir, "").output);
  std::set<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(kRoot / "fuzz")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = "_fuzzer.cpp";
    // Keeps the stem of each <target>_fuzzer.cpp; the size test excludes a file named only
    // "_fuzzer.cpp".
    if (name.size() > suffix.size() && name.ends_with(suffix))
      sources.insert(name.substr(0, name.size() - suffix.size()));
  }
  // Compared as sets, so the order of the usage listing does not matter.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), sources);
  const std::string readme = ztest::ReadAll(kRoot / "README.md");
  for (const std::string& target : listed) {
    EXPECT_TRUE(std::filesystem::is_directory(kRoot / "fuzz" / "corpus" / target)) << target;
    // Each target needs its corpus directory and a mention in the README written in backquotes.
    EXPECT_NE(readme.find("`" + target + "`"), std::string::npos) << target;
  }
  EXPECT_NE(readme.find("ZENDRA_FUZZ_DIR"), std::string::npos);
}

}  // namespace

// The layer check: no file of the product includes a header of a layer above
// its own. From the bottom: platform; foundation; crypto and schemas (peers,
// neither uses the other); telemetry; core; addin; objects; component. The
// generators in tools/ use the platform's headers alone. tests/, bench/ and
// fuzz/ stand above everything and are not checked.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One upward include. The defaulted equality lets whole vectors of findings be compared with
// EXPECT_EQ.
struct Violation {
  std::string file;     // below the source root
  std::string include;  // as written
  bool operator==(const Violation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Violation& v) {
  return out << v.file << " includes \"" << v.include << "\"";
}

// The layers in order; peers share a tier.
const std::vector<std::vector<std::string>>& Tiers() {
  // The index of the inner vector is the tier, so TierOf depends on this order, bottom first.
  static const std::vector<std::vector<std::string>> tiers = {
      {"platform"}, {"foundation"}, {"crypto", "schemas"}, {"telemetry"},
      {"core"},     {"addin"},      {"objects"},           {"component"},
  };
  return tiers;
}

// Top directories that may include anything; CheckTree never walks them.
const std::vector<std::string> kTop = {"tests", "bench", "fuzz"};

// The layer of a path below the source root, by its first directory. The
// protobuf headers are generated from schemas/ and included as
// "zendra/api/proto/...".
std::optional<std::string> LayerOf(const std::string& path) {
  // A path with no '/' (a bare "value.h" or "vector") gives first == path and so has no layer.
  const std::string first = path.substr(0, path.find('/'));
  if (first == path) return std::nullopt;
  if (first == "zendra") return "schemas";
  // tools is a layer of its own outside the tiers, which MayInclude handles before comparing
  // tiers.
  if (first == "tools") return first;
  for (const auto& tier : Tiers())
    for (const auto& layer : tier)
      if (first == layer) return layer;
  for (const auto& top : kTop)
    if (first == top) return first;
  return std::nullopt;
}

int TierOf(const std::string& layer) {
  for (size_t i = 0; i < Tiers().size(); ++i)
    for (const auto& name : Tiers()[i])
      if (name == layer) return static_cast<int>(i);
  // Every layer outside Tiers, tools included, gets one tier above them all, so it ranks over
  // component.
  return static_cast<int>(Tiers().size());  // tests, bench, fuzz
}

// Allows the same layer, or a strictly lower tier, so peers are refused: crypto (tier 2) may not
// include schemas (tier 2), while telemetry (3) may include crypto (2).
bool MayInclude(const std::string& from, const std::string& to) {
  if (from == to) return true;
  // tools may reach platform alone, and no layer may reach into tools.
  if (from == "tools") return to == "platform";
  if (to == "tools") return false;
  return TierOf(to) < TierOf(from);
}

// The includes of one file (path below the root) that reach above its layer.
// A relative include ("../x/y.h") counts by the path it resolves to; one
// without a known first directory ("value.h", <vector>) is not ours to judge.
std::vector<Violation> CheckFile(const std::string& file, std::istream& text) {
  std::vector<Violation> found;
  // A file outside every known layer is never checked.
  const std::optional<std::string> own = LayerOf(file);
  if (!own) return found;
  // Takes both quoted and angled includes, with spaces allowed before and after '#'; group 1 is
  // the path without its delimiters.
  static const std::regex include_line(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::string line;
  while (std::getline(text, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, include_line)) continue;
    const std::string include = match[1];
    std::string target = include;
    // A relative include resolves against the file's directory: "../../addin/x.h" from
    // crypto/asn1/value.cpp becomes addin/x.h and so counts as addin.
    if (include.starts_with("./") || include.starts_with("../"))
      target = (fs::path(file).parent_path() / include).lexically_normal().generic_string();
    const std::optional<std::string> layer = LayerOf(target);
    // Includes whose target has no layer, such as system headers or bare names, are skipped.
    if (layer && !MayInclude(*own, *layer)) found.push_back({file, include});
  }
  return found;
}

std::vector<Violation> CheckTree(const fs::path& root) {
  std::vector<Violation> found;
  static const std::vector<std::string> extensions = {".h", ".hpp", ".inc", ".c", ".cc", ".cpp"};
  // Only tools and the tiered layers are walked; tests, bench and fuzz never are.
  std::vector<std::string> dirs = {"tools"};
  for (const auto& tier : Tiers()) dirs.insert(dirs.end(), tier.begin(), tier.end());
  for (const auto& dir : dirs) {
    // A layer directory that is absent is skipped, not an error.
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
      std::ifstream in(entry.path());
      // The path relative to the root, with '/' separators, so that LayerOf reads its first
      // directory.
      const std::string file = entry.path().lexically_relative(root).generic_string();
      for (auto& v : CheckFile(file, in)) found.push_back(std::move(v));
    }
  }
  // Directory iteration order is unspecified; sorting makes the findings and any failure list the
  // same on each run.
  std::sort(found.begin(), found.end(),
            [](const Violation& a, const Violation& b) { return a.file + a.include < b.file + b.include; });
  return found;
}

TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer) {
  const std::vector<Violation> found = CheckTree(ZENDRA_SOURCE_ROOT);
  // Each violation is its own failure message, so one run lists them all.
  for (const auto& v : found) ADD_FAILURE() << v;
  EXPECT_TRUE(found.empty());
}

class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs from sharing a tree; removing it first clears what an
    // earlier crash left.
    root_ = fs::path(::testing::TempDir()) / ("layers_" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }

  fs::path root_;
};

TEST_F(PlantedTree, NamesTheFileAndTheUpwardInclude) {
  // The first directory decides the layer, so foundation/core/... is foundation, not core;
  // <vector> has no layer, platform is lower, and only the addin include breaks the rule.
  Write("foundation/core/utils/clock.cpp",
        "#include \"foundation/core/utils/clock.h\"\n"
        "#include <vector>\n"
        "#include \"platform/win_types.h\"\n"
        "#include \"addin/details/conversions.h\"\n");
  Write("foundation/core/utils/clock.h", "#pragma once\n#include \"platform/oleauto.h\"\n");
  Write("objects/root/root.cpp", "#include \"addin/details/com_class_base.h\"\n#include \"core/api/a.h\"\n");
  // Files under tests/ are never walked, so this upward include gives nothing.
  Write("tests/objects/root_test.cpp", "#include \"component/module/module.h\"\n");
  EXPECT_EQ(CheckTree(root_), (std::vector<Violation>{{"foundation/core/utils/clock.cpp", "addin/details/conversions.h"}}));
}

TEST(Layers, JudgesEachIncludeByTheLayersOfBothSides) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"core/domain/id/zendra_id.cpp", "foundation/errors/errors.h", true},
      {"core/names/enum_names.cpp", "core/domain/id/zendra_id.h", true},
      {"core/domain/id/zendra_id.cpp", "addin/details/conversions.h", false},
      {"addin/details/conversions.cpp", "core/domain/id/zendra_id.h", true},
      {"addin/details/conversions.cpp", "objects/root/root.h", false},
      {"objects/root/root.h", "addin/typelib/addin_zendra_api.h", true},
      {"objects/root/root.h", "component/module/resources.h", false},
      {"component/module/module.cpp", "objects/root/root.h", true},
      {"crypto/cms.cpp", "zendra/api/proto/common.pb.h", false},
      {"crypto/cms.cpp", "schemas/x.h", false},
      {"core/domain/document/document_id.cpp", "zendra/api/proto/common.pb.h", true},
      {"telemetry/metrics/telemetry.cpp", "crypto/hash.h", true},
      {"telemetry/metrics/telemetry.cpp", "core/api/a.h", false},
      {"platform/src/com/bstr.cpp", "foundation/zn1cutils/bstr.h", false},
      {"platform/src/com/bstr.cpp", "platform/oleauto.h", true},
      {"platform/src/com/bstr.cpp", "<platform/oleauto.h>", true},
      {"foundation/zn1cutils/bstr.cpp", "<addin/details/conversions.h>", false},
      {"tools/idlc/idl_emit.cpp", "platform/guid.h", true},
      {"tools/idlc/idl_emit.cpp", "foundation/zn1cutils/encoding.h", false},
      {"foundation/zn1cutils/bstr.cpp", "tools/idlc/idl_parser.h", false},
      {"crypto/asn1/value.cpp", "tests/crypto/asn1/test_util.h", false},
      {"crypto/asn1/value.cpp", "../../addin/x.h", false},
      {"crypto/asn1/value.cpp", "../../foundation/x.h", true},
      {"crypto/asn1/value.cpp", "asn1_exception.h", true},
  };
  for (const Case& c : cases) {
    std::string include = c.include;
    // An angled case is written plainly; a quoted one gets spaces after '#' to exercise the
    // pattern's whitespace.
    std::string line = include.front() == '<' ? "#include " + include : "#  include \"" + include + "\"";
    // Drops the angle brackets, because a Violation records only what the pattern captures.
    if (include.front() == '<') include = include.substr(1, include.size() - 2);
    // A first line that is not an include must be passed over.
    std::istringstream text("// a file\n" + line + "\n");
    const std::vector<Violation> found = CheckFile(c.file, text);
    const std::vector<Violation> expected =
        c.allowed ? std::vector<Violation>{} : std::vector<Violation>{{c.file, include}};
    EXPECT_EQ(found, expected) << c.file << " -> " << c.include;
  }
}

}  // namespace

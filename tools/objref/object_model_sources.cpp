/*
 * Gathers the page's inputs from fixed paths below the source root: the IDL, the data file, and
 * each ".cpp" file directly in core/names, each read whole by ReadFile, which throws Error when a
 * file cannot be opened.
 */
#include "object_model_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace objref {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Sources ReadSources(const std::string& root) {
  const std::filesystem::path base(root);
  Sources sources;
  sources.idlName = "addin/typelib/addin_zendra_api.idl";
  sources.idl = ReadFile(base / sources.idlName);
  sources.data = ReadFile(base / "tools/objref/object_model.txt");
  std::vector<std::filesystem::path> tables;
  for (const auto& entry : std::filesystem::directory_iterator(base / "core/names"))
    if (entry.path().extension() == ".cpp") tables.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting fixes the order of the name sources, and
  // with it which table wins when two sources bind the same type.
  std::sort(tables.begin(), tables.end());
  for (const auto& path : tables) sources.names.push_back(ReadFile(path));
  return sources;
}

}  // namespace objref

#pragma once

// Reading back what a test wrote to disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace ztest {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and directory below `root`, relative to it.
inline std::set<std::string> Tree(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    names.insert(std::filesystem::relative(entry.path(), root).string());
  return names;
}

}  // namespace ztest

// zresource_check <resources.res> <type library>: checks the resources of a
// Windows build of the component (read out of the DLL by the resource
// compiler into a .res file) against the table the Linux library serves from
// memory: the same registry scripts, manifests, string table and version
// information byte for byte (the assembly manifest names the DLL's file
// where the Linux one names the shared library's), the type library widl
// made for the target as TYPELIB 1, and nothing else.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "component/module/resource_table.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(path) + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A type or name: an integer id, or a text compared without regard to case.
struct Key {
  std::optional<unsigned> id;
  std::u16string text;

  bool operator==(const Key& other) const {
    if (id || other.id) return id == other.id;
    if (text.size() != other.text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
      if (fold(text[i]) != fold(other.text[i])) return false;
    }
    return true;
  }
  std::string Describe() const {
    if (id) return std::to_string(*id);
    return std::string(text.begin(), text.end());
  }
};

Key FromTable(LPCWSTR value) {
  if (IS_INTRESOURCE(value)) return {static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value)), {}};
  return {std::nullopt, std::u16string(value)};
}

struct Resource {
  Key type;
  Key name;
  Bytes data;
  bool matched = false;
};

// A .res file: entries of a data size, a header size, the type and name
// (0xFFFF and an id, or a NUL-terminated UTF-16 text), the rest of the
// header, then the data, each entry aligned to 4 bytes.
std::vector<Resource> ReadRes(const Bytes& file) {
  auto u16 = [&](std::size_t at) {
    if (at + 2 > file.size()) throw std::runtime_error(".res: truncated");
    return static_cast<unsigned>(file[at] | (file[at + 1] << 8));
  };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  auto key = [&](std::size_t& at) {
    Key k;
    if (u16(at) == 0xFFFF) {
      k.id = u16(at + 2);
      at += 4;
    } else {
      for (; u16(at) != 0; at += 2) k.text.push_back(static_cast<char16_t>(u16(at)));
      at += 2;
    }
    return k;
  };
  std::vector<Resource> out;
  std::size_t at = 0;
  while (at + 8 <= file.size()) {
    const std::size_t data_size = u32(at);
    const std::size_t header_size = u32(at + 4);
    std::size_t field = at + 8;
    Resource r;
    r.type = key(field);
    r.name = key(field);
    const std::size_t data = at + header_size;
    if (header_size < 8 || data + data_size > file.size()) throw std::runtime_error(".res: bad entry");
    r.data.assign(file.begin() + static_cast<std::ptrdiff_t>(data),
                  file.begin() + static_cast<std::ptrdiff_t>(data + data_size));
    if (!(data_size == 0 && r.type.id == 0u)) out.push_back(std::move(r));  // the file's leading empty entry
    at = (data + data_size + 3) & ~std::size_t{3};
  }
  return out;
}

Bytes WithDllName(Bytes data) {
  static const std::string so = "\"AddInZendraAPI.so\"";
  static const std::string dll = "\"AddInZendraAPI.dll\"";
  std::string text(data.begin(), data.end());
  if (auto at = text.find(so); at != std::string::npos) text.replace(at, so.size(), dll);
  return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zresource_check <resources.res> <type library>\n";
    return 2;
  }
  try {
    std::vector<Resource> found = ReadRes(ReadFile(argv[1]));
    std::vector<std::string> problems;
    auto check = [&](const Key& type, const Key& name, const Bytes& expected) {
      for (auto& r : found) {
        if (r.matched || !(r.type == type) || !(r.name == name)) continue;
        r.matched = true;
        if (r.data != expected)
          problems.push_back("resource " + name.Describe() + " of type " + type.Describe() + " differs");
        return;
      }
      problems.push_back("no resource " + name.Describe() + " of type " + type.Describe());
    };
    const auto& table = addin::resources::TextResources();
    for (const auto& entry : table) {
      const auto* p = static_cast<const unsigned char*>(entry.data);
      Bytes data(p, p + entry.size);
      const Key type = FromTable(entry.type);
      if (type == Key{24u, {}}) data = WithDllName(std::move(data));  // RT_MANIFEST
      check(type, FromTable(entry.name), data);
    }
    check(Key{std::nullopt, addin::resources::kTypeLibType}, Key{addin::resources::kTypeLibrary, {}},
          ReadFile(argv[2]));
    for (const auto& r : found)
      if (!r.matched) problems.push_back("an extra resource " + r.name.Describe() + " of type " + r.type.Describe());
    for (const auto& p : problems) std::cerr << argv[1] << ": " << p << "\n";
    if (!problems.empty()) return 1;
    std::cout << argv[1] << ": " << table.size() + 1 << " resources agree with the Linux library's\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "zresource_check: " << e.what() << "\n";
    return 1;
  }
}

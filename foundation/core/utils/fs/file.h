#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/utils/fs/directory.h"

namespace core::utils::fs {

// The characters a file name may not hold; names from data get "_" instead.
inline constexpr std::string_view InvalidFileNameChars = "<>:\"/\\|?*";

// A file and the directory that holds it.
class File : public FileSystemItem {
 public:
  explicit File(std::u16string path);
  // `name` (UTF-8, from data) made safe and joined to `directory`: each of
  // InvalidFileNameChars and each control character becomes "_", and a name
  // of dots only becomes as many "_", so the file stays inside `directory`.
  File(const Directory& directory, std::string_view name);

  const Directory& GetDirectory() const { return directory_; }

  // The whole content. Files of 2^31 bytes or more raise std::length_error.
  std::vector<std::byte> Read() const;
  // Replaces the file's content with `size` bytes from `data`, whole or not
  // at all: on failure an existing file keeps its content and no other file
  // is left behind. Errors name this file.
  void Write(std::size_t size, const void* data) const;

  // Write's replacement made piece by piece (below).
  class Replacement;

 private:
  // A new file beside this one, open for writing; its path goes to `temporary`.
  FileHandle OpenTemporary(std::u16string& temporary) const;

  Directory directory_;
};

// Write's replacement made piece by piece, for a content that arrives in
// pieces: the pieces go to a new file beside the target (made at the first
// piece, or at Commit when there is none), which takes the target's name
// at Commit. Dropped without Commit, or failing, it removes the new file
// and the target keeps its content. Errors name the target.
class File::Replacement {
 public:
  explicit Replacement(const File& target) : target_(target) {}
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void Append(const void* data, std::size_t size);
  void Commit();
  std::uint64_t size() const { return size_; }

 private:
  [[noreturn]] void Discard(DWORD error);

  File target_;
  FileHandle handle_;
  std::u16string temporary_;
  std::uint64_t size_ = 0;
};

}  // namespace core::utils::fs

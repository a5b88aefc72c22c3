#pragma once

// A registry hive in memory, and its file under the platform home.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winreg.h"

namespace zplatform::registry {

enum class HiveId { LocalMachine, CurrentUser, Users, CurrentConfig };

// Synthetic keys and values are answered but never written to the file: the
// machine identifier stands in the machine hive only while the file lacks it.
struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool synthetic = false;
};

struct Key {
  std::u16string path;  // as first written; "" is the hive's root
  std::vector<Value> values;
  bool synthetic = false;

  Value* FindValue(std::u16string_view name);
  const Value* FindValue(std::u16string_view name) const;
};

// Names of keys and values compare by this folding of letter case.
std::u16string Fold(std::u16string_view text);

class Hive {
 public:
  Hive();

  Key* Find(std::u16string_view path);
  const Key* Find(std::u16string_view path) const;

  // Finds or creates the key and its missing parents; every key on the path
  // becomes a stored one. `created` tells whether the key itself was new.
  Key& Create(std::u16string_view path, bool& created);

  // The direct sub-keys of a key, in the order of their folded names.
  std::vector<const Key*> Children(std::u16string_view path) const;

  // Removes the key and everything below it (the root keeps existing, empty).
  void EraseTree(std::u16string_view path);

  std::string Serialize() const;
  // False when the text is not a hive.
  bool Parse(std::string_view text);

 private:
  std::map<std::u16string, Key> keys_;  // by folded path
};

// The hive as the registry answers it: the process keeps its last reading of
// each hive file and reads the file again only when it changed since. Answers
// ERROR_SUCCESS, ERROR_BADDB for a damaged file or ERROR_CANTREAD; a missing
// file is an empty hive. Load makes a copy; View shares the hive for reading
// only (inside a batch, the batch's own copy).
LSTATUS Load(HiveId id, Hive& hive);
LSTATUS View(HiveId id, std::shared_ptr<const Hive>& hive);

// Locks the hive's file against other writers (of this and other processes),
// takes a copy of the current hive and applies `change`; when that answers
// ERROR_SUCCESS and has set `changed`, writes the copy to a temporary file
// and renames it into place, and the copy becomes the process's reading.
LSTATUS Update(HiveId id, const std::function<LSTATUS(Hive& hive, bool& changed)>& change);

// While one lives, this thread's updates of a hive keep the hive's lock and
// its copy in memory, and its loads read that copy; the outermost batch
// writes each changed hive once when it ends. Registering a type library sets
// thousands of keys, and writing the whole file for each one made that
// quadratic. Other threads and processes see the changes only then.
class Batch {
 public:
  Batch();
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  bool outermost_;
};

}  // namespace zplatform::registry

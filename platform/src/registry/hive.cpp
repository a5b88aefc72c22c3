#include "hive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "../file/file_descriptor.h"
#include "../system/platform_home.h"
#include "../system/utf16.h"
#include "platform/win_error.h"

namespace zplatform::registry {

namespace {

constexpr std::string_view kHeader = "zendra-registry 1";

char16_t FoldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);  // Latin-1
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);             // Cyrillic А-Я
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);             // Ѐ-Џ
  return c;
}

std::u16string_view Parent(std::u16string_view path) {
  const auto slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

// Names and paths are written one UTF-16 unit at a time: printable ASCII as
// itself, anything else (and the characters the format uses) as %XXXX.
void AppendEscaped(std::string& out, std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  out.resize(start + 5 * text.size());  // the longest it can be
  char* next = out.data() + start;
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'%' && c != u'[' && c != u']' && c != u'=') {
      *next++ = static_cast<char>(c);
    } else {
      *next++ = '%';
      for (int shift = 12; shift >= 0; shift -= 4) *next++ = kHex[(c >> shift) & 0xF];
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::u16string> Unescape(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%') {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    if (i + 4 >= text.size()) return std::nullopt;
    unsigned unit = 0;
    for (int k = 1; k <= 4; ++k) {
      const int digit = HexDigit(text[i + k]);
      if (digit < 0) return std::nullopt;
      unit = (unit << 4) | static_cast<unsigned>(digit);
    }
    out.push_back(static_cast<char16_t>(unit));
    i += 4;
  }
  return out;
}

std::filesystem::path HiveDirectory() { return PlatformHome() / "registry"; }

const char* HiveFileName(HiveId id) {
  switch (id) {
    case HiveId::LocalMachine:
      return "HKLM";
    case HiveId::CurrentUser:
      return "HKCU";
    case HiveId::Users:
      return "HKU";
    case HiveId::CurrentConfig:
      return "HKCC";
  }
  return "HKLM";
}

// /etc/machine-id (32 hexadecimal digits) in the form of a GUID, lower case
// as the platform writes MachineGuid.
std::optional<std::u16string> ReadMachineIdAsGuid() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  if (!file || !std::getline(file, id)) return std::nullopt;
  if (id.size() != 32) return std::nullopt;
  std::u16string guid;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const int digit = HexDigit(id[i]);
    if (digit < 0) return std::nullopt;
    if (i == 8 || i == 12 || i == 16 || i == 20) guid.push_back(u'-');
    guid.push_back(static_cast<char16_t>("0123456789abcdef"[digit]));
  }
  return guid;
}

const std::optional<std::u16string>& MachineIdAsGuid() {
  static const std::optional<std::u16string> guid = ReadMachineIdAsGuid();
  return guid;
}

void AddMachineGuid(Hive& hive) {
  static constexpr std::u16string_view kPath = u"SOFTWARE\\Microsoft\\Cryptography";
  static constexpr std::u16string_view kName = u"MachineGuid";
  if (const Key* key = hive.Find(kPath); key != nullptr && key->FindValue(kName) != nullptr) return;
  const auto& guid = MachineIdAsGuid();
  if (!guid) return;
  // Create the missing keys as synthetic ones: a plain Create would make them stored.
  std::u16string_view path = kPath;
  std::vector<std::u16string_view> missing;
  for (; !path.empty() && hive.Find(path) == nullptr; path = Parent(path)) missing.push_back(path);
  if (!missing.empty()) {
    bool created = false;
    hive.Create(kPath, created);
    for (const auto path : missing) hive.Find(path)->synthetic = true;
  }
  Key* key = hive.Find(kPath);
  Value value;
  value.name = std::u16string(kName);
  value.type = REG_SZ;
  const std::u16string text = *guid + u'\0';
  value.data.resize(text.size() * sizeof(char16_t));
  for (std::size_t i = 0; i < text.size(); ++i) {
    value.data[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    value.data[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  value.synthetic = true;
  key->values.push_back(std::move(value));
}

using file::FileDescriptor;

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Which version of a hive file a reading stands for. Every save makes a new
// file; the reading keeps its file open, so that no other file can take its
// inode while it is compared, and the size and time tell a file rewritten in
// place (by hand) apart.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  explicit FileVersion(const struct stat& info)
      : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim) {}
  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// This process's last reading (or writing) of each hive, as the registry
// answers it (the machine identifier included). Readers share it; a change
// makes a new one. A call then costs a look at the file's metadata, and the
// file is read and parsed again only when someone else changed it.
struct Reading {
  std::string path;   // the file it was read from: the platform home can change
  FileDescriptor file;  // none: there was no file
  std::optional<FileVersion> version;
  std::shared_ptr<const Hive> hive;
};
std::mutex readingLock;
Reading& ReadingOf(HiveId id) {
  static auto* readings = new Reading[4];  // lives as long as the process: calls may come from exit handlers
  return readings[static_cast<int>(id)];
}

void Keep(HiveId id, std::string path, FileDescriptor file, std::optional<FileVersion> version,
          std::shared_ptr<const Hive> hive) {
  Reading kept{std::move(path), std::move(file), version, std::move(hive)};
  const std::lock_guard hold(readingLock);
  std::swap(ReadingOf(id), kept);
  // The reading replaced closes its file after the lock is released.
}

// The hive as the registry answers it now: the last reading while the file
// is still the one it was made from, else the file read and parsed again.
LSTATUS Current(HiveId id, std::shared_ptr<const Hive>& hive) {
  const std::string path = (HiveDirectory() / HiveFileName(id)).string();
  struct stat info {};
  std::optional<FileVersion> version;
  if (::stat(path.c_str(), &info) == 0) {
    version.emplace(info);
  } else if (errno != ENOENT) {
    return ERROR_CANTREAD;
  }
  {
    const std::lock_guard hold(readingLock);
    const Reading& reading = ReadingOf(id);
    if (reading.hive != nullptr && reading.path == path && reading.version == version) {
      hive = reading.hive;
      return ERROR_SUCCESS;
    }
  }
  auto read = std::make_shared<Hive>();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    version.reset();
  } else {
    if (::fstat(fd.get(), &info) != 0) return ERROR_CANTREAD;
    version.emplace(info);
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return ERROR_CANTREAD;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    if (!read->Parse(text)) return ERROR_BADDB;
  }
  if (id == HiveId::LocalMachine) AddMachineGuid(*read);
  hive = read;
  Keep(id, path, std::move(fd), version, std::move(read));
  return ERROR_SUCCESS;
}

// Writes the hive to a temporary file and renames that into place; the
// caller holds the hive's lock. The written hive becomes the reading.
LSTATUS Save(HiveId id, std::shared_ptr<Hive> hive) {
  if (id == HiveId::LocalMachine) AddMachineGuid(*hive);  // a change may have removed the stored one
  const std::string target = (HiveDirectory() / HiveFileName(id)).string();
  std::string temporary = target + ".XXXXXX";
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return ERROR_CANTWRITE;
  struct stat info {};
  const bool written = WriteAll(fd.get(), hive->Serialize()) && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &info) == 0;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return ERROR_CANTWRITE;
  }
  // The renamed file keeps its inode and time.
  Keep(id, target, std::move(fd), FileVersion(info), std::move(hive));
  return ERROR_SUCCESS;
}

}  // namespace

std::u16string Fold(std::u16string_view text) {
  std::u16string folded(text);
  for (auto& c : folded) c = FoldUnit(c);
  return folded;
}

Value* Key::FindValue(std::u16string_view name) {
  const std::u16string folded = Fold(name);
  for (auto& value : values)
    if (Fold(value.name) == folded) return &value;
  return nullptr;
}

const Value* Key::FindValue(std::u16string_view name) const { return const_cast<Key*>(this)->FindValue(name); }

Hive::Hive() { keys_.emplace(std::u16string(), Key{}); }

Key* Hive::Find(std::u16string_view path) {
  const auto it = keys_.find(Fold(path));
  return it == keys_.end() ? nullptr : &it->second;
}

const Key* Hive::Find(std::u16string_view path) const { return const_cast<Hive*>(this)->Find(path); }

Key& Hive::Create(std::u16string_view path, bool& created) {
  created = false;
  if (path.empty()) return keys_.begin()->second;
  Create(Parent(path), created);
  auto [it, inserted] = keys_.try_emplace(Fold(path));
  if (inserted) it->second.path = std::u16string(path);
  it->second.synthetic = false;
  created = inserted;
  return it->second;
}

std::vector<const Key*> Hive::Children(std::u16string_view path) const {
  std::vector<const Key*> children;
  const std::u16string prefix = path.empty() ? std::u16string() : Fold(path) + u'\\';
  for (auto it = keys_.lower_bound(prefix); it != keys_.end();) {
    const std::u16string& folded = it->first;
    if (folded.compare(0, prefix.size(), prefix) != 0) break;
    const auto slash = folded.find(u'\\', prefix.size());
    if (slash != std::u16string::npos) {
      // Past the rest of that child's sub-keys: they sort between "child\\" and "child]".
      it = keys_.lower_bound(folded.substr(0, slash) + u']');
      continue;
    }
    if (folded.size() > prefix.size()) children.push_back(&it->second);
    ++it;
  }
  return children;
}

void Hive::EraseTree(std::u16string_view path) {
  if (path.empty()) {
    keys_.clear();
    keys_.emplace(std::u16string(), Key{});
    return;
  }
  const std::u16string folded = Fold(path);
  const std::u16string prefix = folded + u'\\';
  keys_.erase(folded);
  auto it = keys_.lower_bound(prefix);
  while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = keys_.erase(it);
}

std::string Hive::Serialize() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& [folded, key] : keys_) {
    if (key.synthetic) continue;
    out.push_back('[');
    AppendEscaped(out, key.path);
    out += "]\n";
    for (const auto& value : key.values) {
      if (value.synthetic) continue;
      AppendEscaped(out, value.name);
      out.push_back('=');
      out += std::to_string(value.type);
      out.push_back(':');
      const std::size_t start = out.size();
      out.resize(start + 2 * value.data.size());
      char* next = out.data() + start;
      for (const BYTE b : value.data) {
        *next++ = kHex[b >> 4];
        *next++ = kHex[b & 0xF];
      }
      out.push_back('\n');
    }
  }
  return out;
}

bool Hive::Parse(std::string_view text) {
  *this = Hive();
  std::size_t line_start = 0;
  bool header = true;
  Key* current = nullptr;
  while (line_start < text.size()) {
    auto line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) return false;  // a whole file always ends in a line end
    const std::string_view line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (header) {
      if (line != kHeader) return false;
      header = false;
      continue;
    }
    if (!line.empty() && line.front() == '[') {
      if (line.back() != ']') return false;
      const auto path = Unescape(line.substr(1, line.size() - 2));
      if (!path) return false;
      bool created = false;
      current = &Create(*path, created);
      continue;
    }
    const auto equals = line.find('=');
    const auto colon = line.find(':', equals == std::string_view::npos ? 0 : equals);
    if (current == nullptr || equals == std::string_view::npos || colon == std::string_view::npos) return false;
    const auto name = Unescape(line.substr(0, equals));
    const std::string_view type_text = line.substr(equals + 1, colon - equals - 1);
    const std::string_view hex = line.substr(colon + 1);
    if (!name || type_text.empty() || type_text.size() > 10 || hex.size() % 2 != 0) return false;
    Value value;
    value.name = *name;
    std::uint64_t type = 0;
    for (const char c : type_text) {
      if (c < '0' || c > '9') return false;
      type = type * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (type > 0xFFFFFFFFu) return false;
    value.type = static_cast<DWORD>(type);
    value.data.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int high = HexDigit(hex[i]);
      const int low = HexDigit(hex[i + 1]);
      if (high < 0 || low < 0) return false;
      value.data.push_back(static_cast<BYTE>((high << 4) | low));
    }
    if (current->FindValue(value.name) != nullptr) return false;
    current->values.push_back(std::move(value));
  }
  return !header;
}

namespace {

// A hive held by this thread's batch: its lock, its copy, whether it changed.
struct HeldHive {
  FileDescriptor lock;
  std::shared_ptr<Hive> hive;
  bool changed = false;
};
struct BatchState {
  int depth = 0;
  std::map<HiveId, HeldHive> held;
};
thread_local BatchState batch;

// Locks the hive's file against other writers (of this and other processes).
LSTATUS LockHive(HiveId id, FileDescriptor& lock) {
  std::error_code error;
  std::filesystem::create_directories(HiveDirectory(), error);
  if (error) return ERROR_CANTWRITE;
  const auto lock_path = HiveDirectory() / (std::string(HiveFileName(id)) + ".lock");
  lock = FileDescriptor(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return ERROR_CANTOPEN;
  int locked;
  while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
  }
  return locked == 0 ? ERROR_SUCCESS : ERROR_CANTOPEN;
}

// A copy of the current hive that a change may alter.
LSTATUS Writable(HiveId id, std::shared_ptr<Hive>& hive) {
  std::shared_ptr<const Hive> current;
  if (const LSTATUS status = Current(id, current); status != ERROR_SUCCESS) return status;
  hive = std::make_shared<Hive>(*current);
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS Load(HiveId id, Hive& hive) {
  std::shared_ptr<const Hive> view;
  if (const LSTATUS status = View(id, view); status != ERROR_SUCCESS) return status;
  hive = *view;
  return ERROR_SUCCESS;
}

LSTATUS View(HiveId id, std::shared_ptr<const Hive>& hive) {
  if (batch.depth > 0) {
    if (const auto found = batch.held.find(id); found != batch.held.end()) {
      hive = found->second.hive;
      return ERROR_SUCCESS;
    }
  }
  return Current(id, hive);
}

LSTATUS Update(HiveId id, const std::function<LSTATUS(Hive& hive, bool& changed)>& change) {
  if (batch.depth > 0) {
    auto found = batch.held.find(id);
    if (found == batch.held.end()) {
      HeldHive held;
      if (const LSTATUS status = LockHive(id, held.lock); status != ERROR_SUCCESS) return status;
      if (const LSTATUS status = Writable(id, held.hive); status != ERROR_SUCCESS) return status;
      found = batch.held.emplace(id, std::move(held)).first;
    }
    bool changed = false;
    const LSTATUS status = change(*found->second.hive, changed);
    if (status == ERROR_SUCCESS && changed) found->second.changed = true;
    return status;
  }
  FileDescriptor lock;
  if (const LSTATUS status = LockHive(id, lock); status != ERROR_SUCCESS) return status;
  // The lock goes with the descriptor, after the new file is in place.
  std::shared_ptr<Hive> hive;
  if (const LSTATUS status = Writable(id, hive); status != ERROR_SUCCESS) return status;
  bool changed = false;
  if (const LSTATUS status = change(*hive, changed); status != ERROR_SUCCESS) return status;
  return changed ? Save(id, std::move(hive)) : ERROR_SUCCESS;
}

Batch::Batch() : outermost_(batch.depth++ == 0) {}

// A hive that cannot be written keeps its file as it was, as a failed single
// update would; nothing can report it from a destructor.
Batch::~Batch() {
  --batch.depth;
  if (!outermost_) return;
  for (auto& [id, held] : batch.held)
    if (held.changed) Save(id, std::move(held.hive));
  batch.held.clear();
}

}  // namespace zplatform::registry

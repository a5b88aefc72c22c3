/*
 * Tests the registry calls against hive files kept under the fixture's temporary home, at
 * registry/HKCU and registry/HKLM; some tests read, replace or damage those files directly. Key
 * closes handles when it goes out of scope, Bytes and Text convert between UTF-16 and
 * little-endian value bytes, and Query reads a value by asking for its size first. The tests cover
 * byte-exact round trips, when the hive file is rewritten, size and handle errors, access rights,
 * deletion, enumeration order and the merged classes root. They also cover RegGetValueW's
 * filtering and expansion, damaged hives, several writing processes, changes made outside the
 * process, and the machine identifier served as MachineGuid.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/winreg.h"
#include "support/environment.h"
#include "support/platform_home.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each test starts with its own home_.
  ztest::TemporaryPlatformHome home_;
};

// An open key that closes itself.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY handle) : handle_(handle) {}
  // Copying is deleted so that two Keys never close one handle twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (handle_ != nullptr) RegCloseKey(handle_);
  }
  // Gives the API the address to store a handle in; the Key then owns that handle and closes it.
  HKEY* out() { return &handle_; }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// Splits each UTF-16 unit into its low byte, then its high byte, so u"A" becomes {0x41, 0x00}. No
// NUL is added; callers that want one put it into the text.
std::vector<BYTE> Bytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

LSTATUS Set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Opens the key, or creates it along with every missing level; disposition, when given, tells
// which of the two happened.
LSTATUS Create(HKEY root, const char16_t* path, Key& key, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), disposition);
}

// The stored type and bytes of a value, read as a caller that sizes its buffer first.
struct Stored {
  LSTATUS status;
  DWORD type;
  std::vector<BYTE> data;
};

Stored Query(HKEY key, const char16_t* name) {
  Stored stored{ERROR_SUCCESS, 0, {}};
  DWORD size = 0;
  // The first call passes null data, so only size and type are filled in; the buffer is then sized
  // to match and the second call reads the bytes. If the first call fails, data stays empty.
  stored.status = RegQueryValueExW(key, name, nullptr, &stored.type, nullptr, &size);
  if (stored.status != ERROR_SUCCESS) return stored;
  stored.data.resize(size);
  stored.status = RegQueryValueExW(key, name, nullptr, &stored.type, stored.data.data(), &size);
  return stored;
}

std::u16string Text(const std::vector<BYTE>& data) {
  std::u16string text;
  // Rebuilds units from byte pairs, low byte first; an odd trailing byte is dropped, so {0x61,
  // 0x00, 0x62} gives u"a".
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return text;
}

TEST_F(Registry, ValuesOfEveryTypeRoundTripByteForByte) {
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Zendra\\Test", key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));

  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Strings keep exactly the NULs given (none, one or two), an empty REG_MULTI_SZ stays empty and
  // an unknown type number is kept. So the store must neither add terminators nor check types:
  // each data vector is exactly what the query must return.
  const std::vector<Case> cases = {
      {u"", REG_SZ, Bytes(std::u16string(u"default\0", 8))},
      {u"Two NULs", REG_SZ, Bytes(std::u16string(u"x\0\0", 3))},
      {u"No NUL", REG_SZ, Bytes(u"bare")},
      {u"Expand", REG_EXPAND_SZ, Bytes(std::u16string(u"%SystemRoot%\\x\0", 15))},
      {u"Multi", REG_MULTI_SZ, Bytes(std::u16string(u"a\0bc\0\0", 6))},
      {u"Empty multi", REG_MULTI_SZ, {}},
      {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"Binary", REG_BINARY, {0x00, 0xFF, 0x0A, 0x0D, 0x25}},
      {u"None", REG_NONE, {9, 8, 7}},
      {u"Odd type", 42, {1}},
      // Characters the hive file itself uses, and Cyrillic, in a name.
      {u"a=b[c]%d \u0418\u043c\u044f", REG_SZ, Bytes(std::u16string(u"\u0417\u043d\u0430\u0447\0", 5))},
  };
  for (const auto& c : cases) ASSERT_EQ(Set(key.get(), c.name, c.type, c.data), ERROR_SUCCESS);

  // Another handle, opened with other letter case, reads what the file holds:
  // the file is put back as a new one, which the process reads afresh.
  const auto file = home_.path() / "registry" / "HKCU";
  std::filesystem::copy_file(file, home_.path() / "copy");
  std::filesystem::rename(home_.path() / "copy", file);
  Key again;
  // An open with different letter case, plus KEY_WOW64_64KEY, must find the same key, because key
  // names compare without regard to case.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\zendra\\TEST", 0, KEY_READ | KEY_WOW64_64KEY, again.out()),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    const Stored stored = Query(again.get(), c.name);
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, c.type);
    EXPECT_EQ(stored.data, c.data);
  }
  // Value names also match without regard to case: "dWoRd" reads the value stored as "Dword".
  EXPECT_EQ(Query(again.get(), u"dWoRd").data, (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
}

// A change writes the hive anew; setting a value to what it already is
// leaves the file alone.
TEST_F(Registry, OnlyAChangeRewritesTheHive) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Same", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  const auto file = home_.path() / "registry" / "HKCU";
  // The inode tells a replaced file from an untouched one, so a rewrite is detected as a new inode
  // rather than by content.
  const auto inode = [&] {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_ino;
  };
  const ino_t written = inode();
  Key again;
  DWORD disposition = 0;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Same", again, &disposition), ERROR_SUCCESS);
  // Creating a key that already exists opens it and reports REG_OPENED_EXISTING_KEY.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  // "V" names the same value as "v" and carries the same type and bytes, so nothing changes and
  // the inode must stay.
  ASSERT_EQ(Set(key.get(), u"V", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(inode(), written);
  struct Change {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
  } changes[] = {{"other bytes", REG_DWORD, {2, 0, 0, 0}},
                 {"other type", REG_BINARY, {2, 0, 0, 0}},
                 {"other length", REG_BINARY, {2, 0, 0}},
                 {"empty", REG_BINARY, {}}};
  // Each row changes one thing about "v" (its bytes, its type, its length, or makes it empty).
  // Each must produce a new file that the second handle reads back.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    const ino_t before = inode();
    ASSERT_EQ(Set(key.get(), u"v", c.type, c.data), ERROR_SUCCESS);
    EXPECT_NE(inode(), before);
    const Stored stored = Query(again.get(), u"v");
    EXPECT_EQ(stored.type, c.type);
    EXPECT_EQ(stored.data, c.data);
  }
}

TEST_F(Registry, QueryAnswersSizesAndRefusesSmallBuffers) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Sizes", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"v", REG_BINARY, {1, 2, 3, 4, 5}), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  BYTE small[3] = {};
  // size works both ways: 3 bytes are offered, ERROR_MORE_DATA comes back and size is set to the 5
  // needed.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"v", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  // A data buffer passed without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExW(key.get(), u"v", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key.get(), u"missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, MissingKeysAndBadHandles) {
  // Preset to a non-null value, so the check below shows that a failed open writes null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // A leading separator, or an empty component between two separators, makes the path bad, not
  // merely missing.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Leading", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"a\\\\b", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);

  int not_a_key = 0;
  // The address of an int, never returned as a key, is refused with ERROR_INVALID_HANDLE by both
  // close and query.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&not_a_key)), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(&not_a_key), u"x", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Once", 0, nullptr, 0, KEY_READ, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
  // Once closed, the handle is refused like an unknown one.
  EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ReadOnlyHandleCannotWrite) {
  {
    // Created and closed in its own scope, so the key exists before the read-only open.
    Key created;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\ReadOnly", created), ERROR_SUCCESS);
  }
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  // A KEY_READ handle can neither set a value nor create a sub-key beneath it.
  EXPECT_EQ(Set(key.get(), u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
  Key sub;
  EXPECT_EQ(RegCreateKeyExW(key.get(), u"Sub", 0, nullptr, 0, KEY_READ, nullptr, sub.out(), nullptr),
            ERROR_ACCESS_DENIED);
}

TEST_F(Registry, DeletingKeysAndTrees) {
  Key top;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Tree", top), ERROR_SUCCESS);
  {
    Key leaf;
    ASSERT_EQ(Create(top.get(), u"A\\B", leaf), ERROR_SUCCESS);
    ASSERT_EQ(Set(leaf.get(), u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  }
  ASSERT_EQ(Set(top.get(), u"kept?", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);

  // A multi-level path such as "A\\B" names only its leaf, which is deleted alone; "A" is then
  // empty and can be deleted.
  EXPECT_EQ(RegDeleteKeyW(top.get(), u"A"), ERROR_ACCESS_DENIED);  // it has a sub-key
  EXPECT_EQ(RegDeleteKeyExW(top.get(), u"A\\B", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(top.get(), u"A\\B"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(top.get(), u"A"), ERROR_SUCCESS);

  {
    Key leaf;
    ASSERT_EQ(Create(top.get(), u"C\\D\\E", leaf), ERROR_SUCCESS);
  }
  // Without a sub-key the tree deletion empties the key and keeps it.
  EXPECT_EQ(RegDeleteTreeW(top.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Query(top.get(), u"kept?").status, ERROR_FILE_NOT_FOUND);
  Key gone;
  EXPECT_EQ(RegOpenKeyExW(top.get(), u"C", 0, KEY_READ, gone.out()), ERROR_FILE_NOT_FOUND);

  {
    Key leaf;
    ASSERT_EQ(Create(top.get(), u"F\\G", leaf), ERROR_SUCCESS);
  }
  // Deleting the tree by path removes top's key as well, while the Key object still holds its
  // handle.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_SUCCESS);
  // The handle outlives its key.
  EXPECT_EQ(Set(top.get(), u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_KEY_DELETED);
  EXPECT_EQ(Query(top.get(), u"v").status, ERROR_KEY_DELETED);
  // The key no longer exists, so a second tree deletion finds nothing.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, EnumeratesSubKeysByNameAndValuesByCreation) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Enum", key), ERROR_SUCCESS);
  // Sub-keys of sub-keys are not listed, nor do they hide a sibling whose
  // name sorts between a key and its own sub-keys ("beta!" before "beta\\x").
  for (const char16_t* name : {u"beta\\x\\y", u"beta!", u"Alpha", u"gamma", u"beta\\z", u"beta^"}) {
    // Creating "beta\\x\\y" also creates "beta" and "beta\\x", so "beta" is listed although no row
    // names it alone.
    Key sub;
    ASSERT_EQ(Create(key.get(), name, sub), ERROR_SUCCESS);
  }
  ASSERT_EQ(Set(key.get(), u"z", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"a", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);

  std::vector<std::u16string> keys;
  for (DWORD i = 0;; ++i) {
    char16_t name[64];
    // length goes in as the buffer size in characters and comes back as the name's length without
    // its NUL.
    DWORD length = 64;
    const LSTATUS status = RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    keys.emplace_back(name, length);
  }
  // Names come sorted, "beta" before "beta!" before "beta^". "beta" appears once, although three
  // created paths start with it.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"beta!", u"beta^", u"gamma"}));

  char16_t tiny[3];
  DWORD length = 3;
  // Three characters cannot hold "Alpha" and its NUL, so index 0 reports ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumKeyExW(key.get(), 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    char16_t name[64];
    DWORD name_length = 64;
    const LSTATUS status = RegEnumValueW(key.get(), i, name, &name_length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    values.emplace_back(name, name_length);
  }
  // Values come in the order they were set, "z" before "a", not sorted the way sub-keys are.
  EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a"}));
}

TEST_F(Registry, ClassesRootMergesUserClassesOverMachineClasses) {
  {
    Key machine, user, machine_only;
    // Puts "Thing.1" in both the machine's and the user's classes with different default values,
    // plus a value and a key that only the machine has. The inner scope closes all three handles
    // before the merged view is read.
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Thing.1", machine), ERROR_SUCCESS);
    ASSERT_EQ(Set(machine.get(), u"", REG_SZ, Bytes(std::u16string(u"machine\0", 8))), ERROR_SUCCESS);
    ASSERT_EQ(Set(machine.get(), u"OnlyMachine", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Classes\\Thing.1", user), ERROR_SUCCESS);
    ASSERT_EQ(Set(user.get(), u"", REG_SZ, Bytes(std::u16string(u"user\0", 5))), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineThing", machine_only), ERROR_SUCCESS);
  }
  Key merged;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Thing.1", 0, KEY_READ, merged.out()), ERROR_SUCCESS);
  // The user's default value hides the machine's, while a value that only the machine holds still
  // shows through.
  EXPECT_EQ(Text(Query(merged.get(), u"").data), std::u16string(u"user\0", 5));
  EXPECT_EQ(Query(merged.get(), u"OnlyMachine").data, (std::vector<BYTE>{7, 0, 0, 0}));

  std::vector<std::u16string> keys;
  for (DWORD i = 0;; ++i) {
    char16_t name[64];
    DWORD length = 64;
    // Any status other than success, ERROR_NO_MORE_ITEMS included, ends the loop.
    if (RegEnumKeyExW(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    keys.emplace_back(name, length);
  }
  // The merged list holds each name once and in sorted order, though "Thing.1" exists in both
  // places.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"MachineThing", u"Thing.1"}));

  // A new key of the classes root goes to the machine's classes; a key that
  // the user's classes hold is written there.
  Key created;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, u"Fresh\\CLSID", created), ERROR_SUCCESS);
  Key in_machine;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Fresh\\CLSID", 0, KEY_READ, in_machine.out()),
            ERROR_SUCCESS);
  Key writable;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Thing.1", 0, KEY_ALL_ACCESS, writable.out()), ERROR_SUCCESS);
  ASSERT_EQ(Set(writable.get(), u"Written", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  Key user;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Classes\\Thing.1", 0, KEY_READ, user.out()), ERROR_SUCCESS);
  EXPECT_EQ(Query(user.get(), u"Written").status, ERROR_SUCCESS);

  // merged was opened before the deletion and now returns the machine's default value.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Thing.1"), ERROR_SUCCESS);  // the user's one goes first
  EXPECT_EQ(Text(Query(merged.get(), u"").data), std::u16string(u"machine\0", 8));
}

TEST_F(Registry, GetValueTerminatesStringsExpandsAndFiltersTypes) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Get", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"bare", REG_SZ, Bytes(u"abc")), ERROR_SUCCESS);
  // Holds one variable the test defines and one it does not; the 25 units include the final NUL.
  ASSERT_EQ(Set(key.get(), u"expand", REG_EXPAND_SZ, Bytes(std::u16string(u"%ZENDRA_TEST_DIR%\\%NOPE%\0", 25))),
            ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"short dword", REG_DWORD, {1, 2}), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"dword", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
  // The variable is set after the value was stored, so expansion happens when the value is read.
  const ztest::EnvironmentVariable directory("ZENDRA_TEST_DIR", "C:\\x");

  char16_t buffer[64];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Get", u"bare", RRF_RT_REG_SZ, &type, buffer, &size),
            ERROR_SUCCESS);
  // "abc" was stored without a NUL, and RegGetValueW adds one: 3 characters plus the NUL at 2
  // bytes each give 8.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::u16string(buffer), u"abc");

  size = sizeof buffer;
  ASSERT_EQ(RegGetValueW(key.get(), nullptr, u"expand", RRF_RT_REG_SZ, &type, buffer, &size), ERROR_SUCCESS);
  // Asking for REG_SZ accepts a REG_EXPAND_SZ value, expands it and reports REG_SZ as the type;
  // the undefined %NOPE% is left as written.
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(buffer), u"C:\\x\\%NOPE%");

  size = sizeof buffer;
  // Asking for the expandable type alone is refused unless RRF_NOEXPAND turns expansion off; the
  // call then returns the raw text.
  EXPECT_EQ(RegGetValueW(key.get(), nullptr, u"expand", RRF_RT_REG_EXPAND_SZ, &type, buffer, &size),
            ERROR_INVALID_PARAMETER);
  size = sizeof buffer;
  ASSERT_EQ(RegGetValueW(key.get(), nullptr, u"expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buffer, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"%ZENDRA_TEST_DIR%\\%NOPE%");

  DWORD number = 0xFFFFFFFF;
  size = sizeof number;
  // A string value requested as a DWORD fails with ERROR_UNSUPPORTED_TYPE, and RRF_ZEROONFAILURE
  // clears the output from 0xFFFFFFFF to 0.
  EXPECT_EQ(RegGetValueW(key.get(), nullptr, u"bare", RRF_RT_REG_DWORD | RRF_ZEROONFAILURE, &type, &number, &size),
            ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(number, 0u);
  size = sizeof number;
  // A REG_DWORD of only 2 bytes has the right type but the wrong length, which gives
  // ERROR_DATATYPE_MISMATCH.
  EXPECT_EQ(RegGetValueW(key.get(), nullptr, u"short dword", RRF_RT_DWORD, &type, &number, &size),
            ERROR_DATATYPE_MISMATCH);
  size = sizeof number;
  ASSERT_EQ(RegGetValueW(key.get(), nullptr, u"dword", RRF_RT_DWORD, &type, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
  size = sizeof number;
  // A missing sub-key named in the call fails the whole read with ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegGetValueW(key.get(), u"Missing", u"dword", RRF_RT_ANY, &type, &number, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DamagedHiveIsReportedNotGuessed) {
  std::filesystem::create_directories(home_.path() / "registry");
  // The HKCU hive is replaced by plain text before any call touches it; both opening and creating
  // must stop with ERROR_BADDB instead of treating the file as empty.
  std::ofstream(home_.path() / "registry" / "HKCU") << "something else\n";
  Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, key.out()), ERROR_BADDB);
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Software", key), ERROR_BADDB);
}

// The name of value `i` that process `p` writes: "p<p>v<i>".
std::string SharedValueName(int p, int i) {
  // For p 2 and i 7 this gives "p2v7", so the 80 names used by the concurrent test never collide.
  std::string name = "p";
  name += std::to_string(p);
  name += 'v';
  name += std::to_string(i);
  return name;
}

// Writers in several processes at once: every change survives.
TEST_F(Registry, ConcurrentProcessesLoseNoWrite) {
  constexpr int kProcesses = 4;
  constexpr int kValuesEach = 20;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child writes its own 20 values into the same HKLM key, opening and closing the key once
    // for each value.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kValuesEach; ++i) {
        HKEY key = nullptr;
        // The child counts failures instead of using gtest assertions, and leaves through _exit,
        // which skips atexit handlers and stdio flushing in the forked copy. Its exit status, 0 or
        // 1, is all the parent sees.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        const std::string name = SharedValueName(p, i);
        const std::u16string wide(name.begin(), name.end());
        // The value encodes both writer and index: p 3 with i 19 gives 319.
        const DWORD value = static_cast<DWORD>(p * 100 + i);
        if (RegSetValueExW(key, wide.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) !=
            ERROR_SUCCESS)
          ++failures;
        RegCloseKey(key);
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that failed any call, or did not exit normally, fails the test here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  // All 4 × 20 values must be present with their own numbers; a write lost between processes shows
  // up as ERROR_FILE_NOT_FOUND.
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = SharedValueName(p, i);
      const std::u16string wide(name.begin(), name.end());
      const Stored stored = Query(key.get(), wide.c_str());
      ASSERT_EQ(stored.status, ERROR_SUCCESS) << name;
      DWORD value = 0;
      std::memcpy(&value, stored.data.data(), 4);
      EXPECT_EQ(value, static_cast<DWORD>(p * 100 + i));
    }
  }
}

// A process keeps its last reading of a hive, but never past a change that
// another process (or anyone rewriting the file) made since.
TEST_F(Registry, ChangesMadeElsewhereAreSeen) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Seen", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key.get(), u"mine", REG_SZ, Bytes(u"a")), ERROR_SUCCESS);
  // The child opens the key through a handle of its own, writes "theirs", and reports success
  // through its exit status.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY other = nullptr;
    const bool ok = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Seen", 0, KEY_ALL_ACCESS, &other) == ERROR_SUCCESS &&
                    Set(other, u"theirs", REG_SZ, Bytes(u"b")) == ERROR_SUCCESS;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // key's handle was opened before the child wrote, yet it sees the child's value and still keeps
  // its own "mine".
  EXPECT_EQ(Query(key.get(), u"theirs").status, ERROR_SUCCESS);
  EXPECT_EQ(Query(key.get(), u"mine").status, ERROR_SUCCESS);

  // Replaced by a file of the same size and time: still another file.
  const auto file = home_.path() / "registry" / "HKCU";
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = content.find("mine=1:6100");
  ASSERT_NE(at, std::string::npos) << content;
  // The replacement text has the same length, and the copy gets the old file's access and
  // modification times, so only the new inode tells the two files apart.
  content.replace(at, 11, "mane=1:6200");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  std::ofstream(home_.path() / "copy") << content;
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (home_.path() / "copy").c_str(), times, 0), 0);
  std::filesystem::rename(home_.path() / "copy", file);
  // The next query reads the replaced file: "mine" is gone and "mane" is found.
  EXPECT_EQ(Query(key.get(), u"mine").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Text(Query(key.get(), u"mane").data), u"b");

  // Rewritten in place: the same file, other bytes.
  std::ofstream(home_.path() / "registry" / "HKCU", std::ios::trunc) << "something else\n";
  Key again;
  // Text written in place keeps the inode, yet the next open reads it and reports ERROR_BADDB.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Seen", 0, KEY_READ, again.out()), ERROR_BADDB);
}

// Returns the first line of /etc/machine-id, or an empty string when the file cannot be read.
std::string MachineId() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  std::getline(file, id);
  return id;
}

std::u16string GuidForm(const std::string& id) {
  std::u16string guid;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // Puts a hyphen before characters 8, 12, 16 and 20 and lowers each letter, so
    // "0123456789ABCDEF0123456789ABCDEF" becomes "01234567-89ab-cdef-0123-456789abcdef".
    if (i == 8 || i == 12 || i == 16 || i == 20) guid.push_back(u'-');
    guid.push_back(static_cast<char16_t>(std::tolower(static_cast<unsigned char>(id[i]))));
  }
  return guid;
}

TEST_F(Registry, MachineGuidAnswersTheMachineIdUntilTheHiveHasOne) {
  const std::string id = MachineId();
  // Without a 32-character identifier there is nothing to compare against, so the test is skipped.
  if (id.size() != 32) GTEST_SKIP() << "no /etc/machine-id";
  // The expected text includes the NUL that the returned REG_SZ carries.
  const std::u16string expected = GuidForm(id) + u'\0';

  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_READ | KEY_WOW64_64KEY,
                          key.out()),
            ERROR_SUCCESS);
  // The Cryptography key and its MachineGuid are found although nothing in this test wrote them.
  Stored stored = Query(key.get(), u"MachineGuid");
  ASSERT_EQ(stored.status, ERROR_SUCCESS);
  EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Text(stored.data), expected);

  // Writing beside it keeps the identifier out of the hive file.
  Key writable;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_ALL_ACCESS,
                          writable.out()),
            ERROR_SUCCESS);
  ASSERT_EQ(Set(writable.get(), u"Other", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  std::ifstream file(home_.path() / "registry" / "HKLM");
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // "Other" reaches the HKLM file, while MachineGuid, served only from the machine identifier,
  // does not.
  EXPECT_NE(content.find("Other"), std::string::npos);
  EXPECT_EQ(content.find("MachineGuid"), std::string::npos);

  // Set as it reads, the identifier goes into the file.
  ASSERT_EQ(Set(writable.get(), u"MachineGuid", REG_SZ, Bytes(expected)), ERROR_SUCCESS);
  // Setting MachineGuid to the same text turns it into a stored value, which now appears in the
  // file.
  std::ifstream now(home_.path() / "registry" / "HKLM");
  EXPECT_NE(std::string((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>()).find("MachineGuid"),
            std::string::npos);

  // A value in the hive wins; once deleted, the machine's identifier is back.
  ASSERT_EQ(Set(writable.get(), u"MachineGuid", REG_SZ, Bytes(std::u16string(u"mine\0", 5))), ERROR_SUCCESS);
  EXPECT_EQ(Text(Query(key.get(), u"MachineGuid").data), std::u16string(u"mine\0", 5));
  ASSERT_EQ(RegDeleteValueW(writable.get(), u"MachineGuid"), ERROR_SUCCESS);
  EXPECT_EQ(Text(Query(key.get(), u"MachineGuid").data), expected);
}

}  // namespace

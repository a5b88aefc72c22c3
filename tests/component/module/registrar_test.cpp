// The registrar: registry scripts written and removed.

#include "component/module/registrar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com_error.h"
#include "platform/winreg.h"
#include "support/platform_home.h"

namespace {

struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

// Opens the key for reading and queries the value twice, first for its type and size, then into a
// buffer of that size; a null name reads the key's default value. Any failure to open or query
// gives nullopt, so callers that dereference the result straight away assume the value exists.
std::optional<Value> Read(HKEY root, const std::u16string& key, const char16_t* name = nullptr) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
  Value value{};
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(handle, name, nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = RegQueryValueExW(handle, name, nullptr, &value.type, value.data.data(), &size);
  }
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Builds the bytes a REG_SZ value holds for the text: each UTF-16 unit low byte first, then a
// two-byte terminator, so u"ab" gives {'a', 0, 'b', 0, 0, 0}.
std::vector<BYTE> Text(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

bool Exists(HKEY root, const std::u16string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// ASSERT_EQ inside a void helper returns only from this helper on failure, not from the calling
// test.
void CreateKey(HKEY root, const std::u16string& key) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(handle);
}

// Exercises quoting ('' for a quote, %% for a percent), the %NAME% replacement, each value type,
// and the ForceRemove, NoRemove and Delete flags. The HKCR and HKLM subtrees let the tests tell
// where the classes root is redirected. The doubled backslashes reach the registrar as single
// ones.
constexpr char16_t kScript[] =
    u"HKCR\r\n"
    u"{\r\n"
    u"  NoRemove Shared\r\n"
    u"  {\r\n"
    u"    ForceRemove 'Own Key' = s 'It''s %NAME% at 100%%'\r\n"
    u"    {\r\n"
    u"      val Count = d '42'\r\n"
    u"      val Mask = d '0xFFFFFFFF'\r\n"
    u"      val Bytes = b '00A1ff'\r\n"
    u"      val Lines = m 'one\\0two'\r\n"
    u"      val Path = e '%%TEMP%%\\x'\r\n"
    u"      Child = s 'child'\r\n"
    u"    }\r\n"
    u"    Plain\r\n"
    u"    {\r\n"
    u"      Leaf = s 'leaf'\r\n"
    u"    }\r\n"
    u"    Delete Stale\r\n"
    u"  }\r\n"
    u"}\r\n"
    u"HKLM\r\n"
    u"{\r\n"
    u"  Software\r\n"
    u"  {\r\n"
    u"    NoRemove Vendor = s 'vendor'\r\n"
    u"  }\r\n"
    u"}\r\n";

// Per-user registration is the process's choice: each test starts with the
// machine's classes and gives back the choice it found.
class RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ATL::AtlSetPerUserRegistration(false);
    // The replacement is added as "name" while the script says %NAME%, and the tests expect it
    // substituted, so the lookup ignores case.
    ASSERT_EQ(registrar.AddReplacement(u"name", u"Zendra"), S_OK);
  }
  void TearDown() override { ATL::AtlSetPerUserRegistration(per_user_found_); }

  ztest::TemporaryPlatformHome home;
  ATL::CRegObject registrar;

 private:
  // Set by the constructor before SetUp changes the setting, so it records the process's own value
  // for TearDown to restore.
  const bool per_user_found_ = ATL::AtlGetPerUserRegistration();
};

TEST_F(RegistrarTest, RegistersKeysAndValues) {
  // Stale has a subkey of its own, so the Delete must take the whole subtree. Leftover sits under
  // the key that ForceRemove replaces.
  CreateKey(HKEY_CLASSES_ROOT, u"Shared\\Stale\\Below");
  CreateKey(HKEY_CLASSES_ROOT, u"Shared\\Own Key\\Leftover");
  ASSERT_EQ(registrar.StringRegister(kScript), S_OK);

  const std::u16string own = u"Shared\\Own Key";
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, own)->data, Text(u"It's Zendra at 100%"));
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, own + u"\\Leftover"));  // ForceRemove cleared it first
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"Shared\\Stale"));     // Delete
  struct Expected {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Mask shows hex text accepted for d, and Bytes takes hex pairs in either case. Lines turns \0
  // into a separator and ends with a double terminator. Path keeps %TEMP% unexpanded.
  const Expected values[] = {
      {u"Count", REG_DWORD, {42, 0, 0, 0}},
      {u"Mask", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {u"Bytes", REG_BINARY, {0x00, 0xA1, 0xFF}},
      {u"Lines", REG_MULTI_SZ, {'o', 0, 'n', 0, 'e', 0, 0, 0, 't', 0, 'w', 0, 'o', 0, 0, 0, 0, 0}},
      {u"Path", REG_EXPAND_SZ, Text(u"%TEMP%\\x")},
  };
  for (const auto& expected : values) {
    const auto value = Read(HKEY_CLASSES_ROOT, own, expected.name);
    // Names the failing value by its first four units, which every name here has.
    ASSERT_TRUE(value) << std::string(expected.name, expected.name + 4);
    EXPECT_EQ(value->type, expected.type);
    EXPECT_EQ(value->data, expected.data);
  }
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, own + u"\\Child")->data, Text(u"child"));
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, u"Shared\\Plain\\Leaf")->data, Text(u"leaf"));
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, u"Software\\Vendor")->data, Text(u"vendor"));
  // Without per-user registration the classes root lands in the machine's classes.
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Shared\\Own Key"));
}

// Unregistering removes each key the script names unless it is NoRemove or still holds subkeys the
// script does not name. A ForceRemove key goes with everything under it.
TEST_F(RegistrarTest, RemovesWhatTheScriptWrote) {
  ASSERT_EQ(registrar.StringRegister(kScript), S_OK);
  CreateKey(HKEY_CLASSES_ROOT, u"Shared\\Own Key\\Foreign");  // ForceRemove takes it too
  CreateKey(HKEY_CLASSES_ROOT, u"Shared\\Plain\\Foreign");    // keeps Plain alive
  ASSERT_EQ(registrar.StringUnregister(kScript), S_OK);

  EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, u"Shared"));  // NoRemove
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"Shared\\Own Key"));
  EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, u"Shared\\Plain\\Foreign"));
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"Shared\\Plain\\Leaf"));
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Vendor"));
  // Removing again finds nothing to remove and succeeds.
  EXPECT_EQ(registrar.StringUnregister(kScript), S_OK);
}

TEST_F(RegistrarTest, PerUserRegistrationWritesTheUsersClasses) {
  // Set after SetUp cleared it; TearDown restores the value the process had.
  ATL::AtlSetPerUserRegistration(true);
  ASSERT_EQ(registrar.StringRegister(kScript), S_OK);
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\Classes\\Shared\\Own Key"));
  // Only the classes root moves to the user's classes.
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Shared"));
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Vendor"));  // other roots stay as written
  ASSERT_EQ(registrar.StringUnregister(kScript), S_OK);
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER, u"Software\\Classes\\Shared\\Own Key"));
}

TEST_F(RegistrarTest, ScriptsThatDoNotParseWriteNothing) {
  for (const char16_t* script : {
           // Each script fails as a whole. The uncommented cases are val used without a value
           // name, a DWORD one above 0xFFFFFFFF, an odd number of hex digits, and an unknown root
           // key.
           u"HKCR { Key = s '%UNKNOWN%' }",  // no such replacement
           u"HKCR { Key = s '100% }",        // a lone %
           u"HKCR { Key = s 'open }",        // quote left open
           u"HKCR { Key { }",                // brace left open
           u"HKCR { Key = x 'text' }",       // no such type
           u"HKCR { Key = s text }",         // value not quoted
           u"HKCR { val = s 'x' }",
           u"HKCR { Key = d '4294967296' }",
           u"HKCR { Key = b 'ABC' }",
           u"HKXX { Key }",
       }) {
    EXPECT_EQ(registrar.StringRegister(script), DISP_E_EXCEPTION) << std::string(script, script + 10);
  }
  // None of the failing scripts leaves a partly written Key behind.
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"Key"));
  // A null script is rejected as an argument error rather than a parse failure.
  EXPECT_EQ(registrar.StringRegister(nullptr), E_INVALIDARG);
}

}  // namespace

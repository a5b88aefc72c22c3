/*
 * Tests system helpers: GUID generation and text, splitting that drops empty pieces, four-part
 * version parsing, decoding registry value bytes into typed values, and a registry key wrapper
 * over the machine hive, including how the machine identifier is read from it. The registry tests
 * use a fixture with a temporary platform home, whose "registry/HKLM" file is the machine hive.
 * Tests write values there through the raw API and read them back through the wrapper, or plant a
 * damaged hive. WarningLog captures the warnings the library logs on failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/liberror/system_exception.h"
#include "foundation/libsystem/environment.h"
#include "foundation/libsystem/guid.h"
#include "foundation/libsystem/libsystem_exception.h"
#include "foundation/libsystem/registry.h"
#include "foundation/libsystem/split.h"
#include "foundation/libsystem/version.h"
#include "support/platform_home.h"
#include "warning_log.h"

namespace {

using libsystem::Guid;
using libsystem::Version;

TEST(Guid, GeneratesVersionFourTexts) {
  // Position 14 holds the version digit '4' and position 19 the variant, one of 8, 9, a or b.
  // Dashes sit at 8, 13, 18 and 23, and every other character is lower-case hex.
  const std::string text = Guid::generate().to_string();
  ASSERT_EQ(text.size(), 36u);
  EXPECT_EQ(text[14], '4');
  EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(text[i], '-');
    } else {
      EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
    }
  }
  // to_string(true) wraps the same 36 characters in braces, 38 in all.
  const std::string braced = Guid::generate().to_string(true);
  ASSERT_EQ(braced.size(), 38u);
  EXPECT_EQ(braced.front(), '{');
  EXPECT_EQ(braced.back(), '}');

  EXPECT_EQ(Guid().to_string(), "00000000-0000-0000-0000-000000000000");
  // Bytes print in the order given, two hex digits each, with no reordering within the first
  // groups.
  const Guid fixed({0x3f, 0x0a, 0x9c, 0x1e, 0x7b, 0x2d, 0x4e, 0x5f, 0x9a, 0x1b, 0x0c, 0x2d, 0x3e, 0x4f, 0x5a, 0x6b});
  EXPECT_EQ(fixed.to_string(), "3f0a9c1e-7b2d-4e5f-9a1b-0c2d3e4f5a6b");
  // A Guid rebuilt from bytes() compares equal to the one it came from.
  EXPECT_EQ(fixed, Guid(fixed.bytes()));
  EXPECT_NE(fixed, Guid());
}

// Identifiers made at the same moment on several threads still differ.
TEST(Guid, ConcurrentIdentifiersDiffer) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      // Each thread appends only to its own vector, so the threads share no container.
      for (int i = 0; i < kEach; ++i) made[t].push_back(Guid::generate().to_string());
    });
  for (auto& thread : threads) thread.join();
  std::set<std::string> distinct;
  for (const auto& list : made) distinct.insert(list.begin(), list.end());
  // Any duplicate would shrink the set below 8000.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(Split, DropsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  // Leading, trailing and repeated separators produce no pieces, and input made only of separators
  // gives none.
  EXPECT_EQ(libsystem::split(".a..b.", '.'), (Pieces{"a", "b"}));
  EXPECT_EQ(libsystem::split("", '.'), Pieces{});
  EXPECT_EQ(libsystem::split("...", '.'), Pieces{});
  EXPECT_EQ(libsystem::split("whole", '.'), Pieces{"whole"});
  // The explicit length keeps the embedded NULs, and the char16_t overload behaves the same way.
  const std::u16string units(u"x\0\0yz\0", 6);
  EXPECT_EQ(libsystem::split(std::u16string_view(units), u'\0'), (std::vector<std::u16string_view>{u"x", u"yz"}));
}

TEST(Version, ParsesAndWrites) {
  struct Case {
    const char* text;
    Version version;
  };
  // Missing parts are zero, and empty parts between dots are skipped, so "1..2" is 1.2. Anything
  // after the fourth part is ignored even if it is not a number. An empty text, or a number too
  // large for 32 bits, gives all zeros, while 4294967295 fits.
  for (const auto& c : std::vector<Case>{{"5.52.4.991", {5, 52, 4, 991}},
                                         {"1.0", {1, 0, 0, 0}},
                                         {"1..2", {1, 2, 0, 0}},
                                         {"1.2.3.4.5", {1, 2, 3, 4}},
                                         {"1.2.3.4.x", {1, 2, 3, 4}},
                                         {"", {0, 0, 0, 0}},
                                         {"4294967296", {0, 0, 0, 0}},
                                         {"4294967295.7", {4294967295u, 7, 0, 0}}}) {
    EXPECT_EQ(Version::parse(c.text), c.version) << c.text;
  }
  // Letters inside a part, a sign, or a space in the first four parts throw code 400. Junk in a
  // fifth part does not throw.
  for (const char* bad : {"1.2a", "-1", "+1", " 1", "1.0.0.0 "}) {
    try {
      Version::parse(bad);
      ADD_FAILURE() << bad;
    } catch (const libsystem::LibsystemException& error) {
      EXPECT_EQ(error.code, 400);
      EXPECT_STREQ(error.what(), "LIBSYSTEM[0x00000190] Invalid version string");
    }
  }
  // to_string always writes all four parts, including zeros.
  EXPECT_EQ((Version{1, 0, 0, 0}.to_string()), "1.0.0.0");
  EXPECT_EQ((Version{5, 52, 0, 0}.to_string()), "5.52.0.0");
  EXPECT_EQ((Version{4294967295u, 0, 0, 1}.to_string()), "4294967295.0.0.1");
}

// Lays out each UTF-16 unit as two bytes, low byte first.
std::vector<std::uint8_t> Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

TEST(RegistryValue, DecodesEachType) {
  using libsystem::registry::CreateRegistryValue;
  using Strings = std::vector<std::string>;
  using Binary = std::vector<std::uint8_t>;

  // String data is decoded from UTF-16 to UTF-8; REG_SZ reports kind 1 and REG_EXPAND_SZ kind 2,
  // with the same decoding.
  auto text = CreateRegistryValue(REG_SZ, Bytes(std::u16string(u"x\0\0", 3)));
  EXPECT_EQ(text.type, 1u);
  EXPECT_EQ(std::get<std::string>(text.data), std::string("x\0", 2));  // only one NUL goes
  EXPECT_EQ(std::get<std::string>(CreateRegistryValue(REG_SZ, Bytes(u"\u0438\u043c\u044f")).data), "имя");
  EXPECT_EQ(std::get<std::string>(CreateRegistryValue(REG_SZ, {}).data), "");
  EXPECT_EQ(std::get<std::string>(CreateRegistryValue(REG_SZ, {'a', 0, 'b'}).data), "a");  // an odd byte is cut
  auto expand = CreateRegistryValue(REG_EXPAND_SZ, Bytes(std::u16string(u"%SystemRoot%\0", 13)));
  EXPECT_EQ(expand.type, 2u);
  EXPECT_EQ(std::get<std::string>(expand.data), "%SystemRoot%");

  // REG_MULTI_SZ splits on NUL units and drops empty pieces, so the double terminator adds
  // nothing.
  EXPECT_EQ(std::get<Strings>(CreateRegistryValue(REG_MULTI_SZ, Bytes(std::u16string(u"a\0\0bc\0\0", 7))).data),
            (Strings{"a", "bc"}));
  EXPECT_EQ(std::get<Strings>(CreateRegistryValue(REG_MULTI_SZ, {}).data), Strings{});

  // DWORD and QWORD values are read low byte first from the first 4 or 8 bytes. Extra bytes are
  // ignored, and shorter data fills only the low bytes.
  EXPECT_EQ(std::get<std::uint32_t>(CreateRegistryValue(REG_DWORD, {0x78, 0x56, 0x34, 0x12, 0xFF}).data), 0x12345678u);
  EXPECT_EQ(std::get<std::uint32_t>(CreateRegistryValue(REG_DWORD, {0x01}).data), 1u);  // short data: no over-read
  EXPECT_EQ(std::get<std::uint64_t>(CreateRegistryValue(REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0x80}).data),
            0x8000000000000001ull);
  EXPECT_EQ(std::get<Binary>(CreateRegistryValue(REG_BINARY, {1, 2}).data), (Binary{1, 2}));

  // Any other type, REG_NONE as 0 among them, keeps its raw bytes under kind 255.
  for (const DWORD type : {0u, 5u, 6u, 8u, 9u, 10u, 12u}) {
    const auto other = CreateRegistryValue(type, {9, 8});
    EXPECT_EQ(other.type, 255u) << type;
    EXPECT_EQ(std::get<Binary>(other.data), (Binary{9, 8}));
  }
}

// Each test runs under its own temporary platform home, whose registry directory the tests may
// write into.
class RegistryKey : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home_;
};

TEST_F(RegistryKey, OpensReadsAndClosesInTheMachineHive) {
  HKEY raw = nullptr;
  // The key and its values are created through the raw API first; the wrapper is then checked
  // against them.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zendra\\Reader", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &raw, nullptr),
            ERROR_SUCCESS);
  const auto text = Bytes(std::u16string(u"\u0437\u043d\u0430\u0447\0", 5));
  ASSERT_EQ(RegSetValueExW(raw, u"Name", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), ERROR_SUCCESS);
  const DWORD number = 7;
  ASSERT_EQ(RegSetValueExW(raw, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(raw);

  // local_machine records the access flags, and keys opened from it carry the same flags.
  auto machine = libsystem::registry::RegistryKey::local_machine(KEY_WOW64_64KEY);
  auto key = machine.open("SOFTWARE\\Zendra\\Reader", false);
  ASSERT_NE(key.handle, nullptr);
  EXPECT_EQ(key.access, static_cast<REGSAM>(KEY_WOW64_64KEY));
  // read_string returns nullopt for a value of another type. read_value returns the typed value,
  // or nullopt when the name is absent.
  EXPECT_EQ(key.read_string("Name"), std::optional<std::string>("знач"));
  EXPECT_EQ(key.read_string("Number"), std::nullopt);
  EXPECT_EQ(std::get<std::uint32_t>(key.read_value("Number")->data), 7u);
  EXPECT_EQ(key.read_value("Missing"), std::nullopt);

  // Opening a missing key gives a wrapper with a null handle instead of throwing.
  auto missing = machine.open("SOFTWARE\\Zendra\\Nothing", false);
  EXPECT_EQ(missing.handle, nullptr);
  // Reading from a key that is not there is a system error.
  try {
    missing.read_value("x");
    ADD_FAILURE();
  } catch (const liberror::SystemException& error) {
    EXPECT_EQ(error.context, "RegQueryValueExW");
  }

  // Moving hands the handle over; closing leaves a null handle; the root stays open.
  auto moved = std::move(key);
  EXPECT_EQ(key.handle, nullptr);
  moved.close();
  EXPECT_EQ(moved.handle, nullptr);
  machine.close();
  EXPECT_EQ(machine.handle, nullptr);
  // A new root still opens keys after an earlier root was closed, here with access 0 and true as
  // the second argument.
  auto again = libsystem::registry::RegistryKey::local_machine(0).open("SOFTWARE\\Zendra\\Reader", true);
  EXPECT_NE(again.handle, nullptr);
}

TEST_F(RegistryKey, OpenFailureOtherThanMissingThrows) {
  // A file that is not a valid hive makes the open fail with ERROR_BADDB. Unlike a missing key,
  // this is thrown as a SystemException naming RegOpenKeyExW.
  std::filesystem::create_directories(home_.path() / "registry");
  std::ofstream(home_.path() / "registry" / "HKLM") << "not a hive\n";
  try {
    libsystem::registry::RegistryKey::local_machine(0).open("SOFTWARE", false);
    ADD_FAILURE();
  } catch (const liberror::SystemException& error) {
    EXPECT_EQ(error.code, ERROR_BADDB);
    EXPECT_EQ(error.context, "RegOpenKeyExW");
  }
}

// Builds the expected identifier from the first line of /etc/machine-id: 32 characters regrouped
// 8-4-4-4-12 with dashes. Any other length gives an empty string.
std::string MachineIdAsGuid() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  std::getline(file, id);
  if (id.size() != 32) return {};
  return id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" +
         id.substr(20);
}

TEST_F(RegistryKey, MachineUniqueIdFromTheRegistryNeverThrows) {
  // With no MachineGuid value in the hive, the identifier comes from /etc/machine-id.
  EXPECT_EQ(libsystem::environment::machine_unique_id(), MachineIdAsGuid());

  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Cryptography", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  // A MachineGuid stored as a DWORD yields an empty identifier rather than an exception.
  const DWORD number = 1;
  ASSERT_EQ(RegSetValueExW(raw, u"MachineGuid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  EXPECT_EQ(libsystem::environment::machine_unique_id(), "");  // not a string
  const auto text = Bytes(std::u16string(u"mine\0", 5));
  ASSERT_EQ(RegSetValueExW(raw, u"MachineGuid", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())),
            ERROR_SUCCESS);
  // A string value is returned as stored, with no check of its format.
  EXPECT_EQ(libsystem::environment::machine_unique_id(), "mine");
  RegCloseKey(raw);

  // A damaged hive is logged and answered with an empty identifier.
  std::ofstream(home_.path() / "registry" / "HKLM") << "not a hive\n";
  EXPECT_EQ(libsystem::environment::machine_unique_id(), "");
}

TEST_F(RegistryKey, FailuresAreLoggedAsWarnings) {
  libsystem_test::WarningLog logger;
  std::filesystem::create_directories(home_.path() / "registry");
  std::ofstream(home_.path() / "registry" / "HKLM") << "not a hive\n";
  EXPECT_EQ(libsystem::environment::machine_unique_id(), "");
  libsystem::registry::CreateRegistryValue(REG_NONE, {});
  // Two warnings are expected. One is the failed hive open from machine_unique_id, with the system
  // error code and message. The other is the unhandled type 0 from CreateRegistryValue.
  ASSERT_EQ(logger.lines.size(), 2u);
  EXPECT_NE(logger.lines[0].find(" | WARN | libsystem::environment::machine_unique_id | WIN32[0x000003F1]RegOpenKeyExW "
                                 "The configuration registry database is corrupt.\r\n"),
            std::string::npos)
      << logger.lines[0];
  EXPECT_NE(logger.lines[1].find(" | WARN | libsystem::registry::CreateRegistryValue | "
                                 "Unhandled registry value type: 0\r\n"),
            std::string::npos)
      << logger.lines[1];
}

}  // namespace

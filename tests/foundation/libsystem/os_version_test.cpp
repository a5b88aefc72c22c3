/*
 * Tests how the library names the operating system. describe turns a WindowsFacts record into an
 * OsVersion with platform, version text, name, edition, bitness and service pack. The record holds
 * version, server flag, suite mask, service pack and processor, plus callbacks for product
 * edition, R2 flag and bitness, so each case fixes those answers itself. An unknown version gives
 * an empty description and a logged warning. On this machine, which has no system directory, the
 * tests check that path and that file version lookups fall back to a zero Version.
 */
#include "foundation/libsystem/os_version.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/libsystem/file_version.h"
#include "foundation/libsystem/this_process.h"
#include "platform/sysinfoapi.h"
#include "platform/winver.h"
#include "warning_log.h"

namespace {

using libsystem::Version;
using libsystem::environment::OsVersion;
using libsystem::environment::details::describe;
using libsystem::environment::details::WindowsFacts;
using libsystem_test::WarningLog;

// The defaults describe a 64-bit AMD64 workstation with no suite bits, service pack 0, an empty
// edition and no R2. Each lambda captures by value, so every case keeps its own answers.
WindowsFacts Facts(Version version, bool server = false, std::uint16_t suite = 0, std::optional<int> sp = 0,
                   std::string edition = "", int bitness = 64, std::uint16_t processor = PROCESSOR_ARCHITECTURE_AMD64,
                   bool r2 = false) {
  WindowsFacts facts;
  facts.version = version;
  facts.server = server;
  facts.suite = suite;
  facts.service_pack = sp;
  facts.processor = processor;
  facts.product_edition = [edition] { return edition; };
  facts.server_r2 = [r2] { return r2; };
  facts.bitness = [bitness] { return bitness; };
  return facts;
}

TEST(OsVersion, DescribesKnownSystems) {
  struct Case {
    WindowsFacts facts;
    const char* name;
    const char* edition;
  };
  // A name joins family, edition, service pack text and bitness. Under 10.0 the build picks the
  // name: 22000 is 11, while on a server 14393, 17763 and 20348 are 2016, 2019 and 2022. Newer
  // versions take the edition from the callback. The 5.x rows take it from suite bits, server flag
  // and processor, so they pass an empty edition and still get one.
  const Case cases[] = {
      {Facts({10, 0, 19041, 3636}, false, 0, 0, "Professional"), "Windows 10 Professional 64-bit", "Professional"},
      {Facts({10, 0, 19041, 3636}), "Windows 10 64-bit", ""},
      {Facts({10, 0, 22000, 1}, false, 0, 0, "Professional"), "Windows 11 Professional 64-bit", "Professional"},
      {Facts({10, 0, 17763, 1}, true, 0, 0, "Standard Edition"), "Windows Server 2019 Standard Edition 64-bit",
       "Standard Edition"},
      {Facts({10, 0, 20348, 1}, true), "Windows Server 2022 64-bit", ""},
      {Facts({10, 0, 14393, 1}, true), "Windows Server 2016 64-bit", ""},
      {Facts({6, 1, 7601, 0}, false, 0, 1, "Ultimate Edition", 32), "Windows 7 Ultimate Edition Service Pack 1 32-bit",
       "Ultimate Edition"},
      {Facts({6, 3, 9600, 0}, true), "Windows Server 2012 R2 64-bit", ""},
      {Facts({6, 0, 6000, 0}), "Windows Vista 64-bit", ""},
      {Facts({5, 1, 2600, 0}, false, VER_SUITE_PERSONAL, 3, "", 32), "Windows XP Home Edition Service Pack 3 32-bit",
       "Home Edition"},
      {Facts({5, 0, 2195, 0}, true, VER_SUITE_DATACENTER, 0, "", 32), "Windows 2000 Datacenter Server 32-bit",
       "Datacenter Server"},
      {Facts({5, 2, 3790, 0}, false, 0, 2, "", 64), "Windows XP Professional x64 Edition Service Pack 2 64-bit", ""},
      {Facts({5, 2, 3790, 0}, true, VER_SUITE_ENTERPRISE, 0, "", 64, PROCESSOR_ARCHITECTURE_AMD64, true),
       "Windows Server 2003 R2 Enterprise x64 Edition 64-bit", "Enterprise x64 Edition"},
      {Facts({5, 2, 3790, 0}, true, VER_SUITE_BLADE, std::nullopt, "", 32, PROCESSOR_ARCHITECTURE_INTEL),
       "Windows Server 2003 Web Edition 32-bit", "Web Edition"},
      {Facts({5, 2, 3790, 0}, true, VER_SUITE_STORAGE_SERVER, 0, "", 64, PROCESSOR_ARCHITECTURE_IA64),
       "Windows Storage Server 2003 64-bit", ""},
  };
  for (const auto& c : cases) {
    const OsVersion os = describe(c.facts);
    EXPECT_EQ(os.platform, "Windows NT");
    EXPECT_EQ(os.name, c.name);
    EXPECT_EQ(os.edition, c.edition) << c.name;
  }
  // A service pack of 0 is reported as no value, while 1 is kept.
  const OsVersion ten = describe(cases[0].facts);
  EXPECT_EQ(ten.version, "10.0.19041.3636");
  EXPECT_EQ(ten.bitness, 64);
  EXPECT_FALSE(ten.service_pack.has_value());
  EXPECT_EQ(describe(cases[6].facts).service_pack, 1);
}

TEST(OsVersion, UnknownSystemsAreReducedAndLogged) {
  WarningLog log;
  bool asked_bitness = false;
  for (Version version : {Version{0, 0, 0, 0}, Version{5, 3, 0, 0}, Version{4, 0, 1381, 0}}) {
    auto facts = Facts(version);
    // Replaces the bitness callback to record whether describe calls it.
    facts.bitness = [&asked_bitness] {
      asked_bitness = true;
      return 64;
    };
    const OsVersion os = describe(facts);
    EXPECT_EQ(os.platform, "Windows NT");
    EXPECT_EQ(os.version, "");
    EXPECT_EQ(os.name, "");
    EXPECT_EQ(os.bitness, 0);
    EXPECT_FALSE(os.service_pack.has_value());
  }
  // For an unknown version bitness is never asked for, and each of the three versions logs one
  // warning.
  EXPECT_FALSE(asked_bitness);
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[1].find("WARN | libsystem::environment::os_version | unknown windows system: 5.3.0.0"),
            std::string::npos)
      << log.lines[1];
}

// This machine runs no Windows: no system directory, so an unknown system.
TEST(OsVersion, ThisMachineTakesTheUnknownPath) {
  WarningLog log;
  // Without a system directory the lookup returns empty and logs the GetSystemDirectoryW failure
  // as the first line; os_version then takes the unknown path.
  EXPECT_EQ(libsystem::environment::system_directory(), u"");
  const OsVersion os = libsystem::environment::os_version();
  EXPECT_EQ(os.platform, "Windows NT");
  EXPECT_EQ(os.name, "");
  EXPECT_EQ(os.bitness, 0);
  EXPECT_FALSE(libsystem::this_process::is_wow_64());
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find("libsystem::environment::system_directory | WIN32[0x00000003]GetSystemDirectoryW "
                              "The system cannot find the path specified."),
            std::string::npos)
      << log.lines[0];
}

TEST(FileVersion, FileWithoutVersionResourceIsZero) {
  WarningLog log;
  // A temporary file named after the process id holds only plain text, so it has no version
  // resource.
  const auto path = std::filesystem::temp_directory_path() / ("zt-plain-" + std::to_string(::getpid()));
  std::ofstream(path) << "no resources";
  const std::string text = path.string();
  // A file with no version resource and a missing file both give a zero Version. The second
  // warning carries the system message for the missing file.
  EXPECT_EQ(libsystem::file::version(std::u16string(text.begin(), text.end())), Version{});
  EXPECT_EQ(libsystem::file::version(u"/no/such/file.dll"), Version{});
  std::filesystem::remove(path);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("GetFileVersionInfoSize The system cannot find the file specified."), std::string::npos)
      << log.lines[1];
}

}  // namespace

namespace {

TEST(FileVersion, LoadedModuleGivesItsProductVersion) {
  // The module is loaded before its file version is read by path, and a failed load reports
  // dlerror.
  void* component = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(component, nullptr) << ::dlerror();
  const std::string path = ZENDRA_COMPONENT_PATH;
  EXPECT_EQ(libsystem::file::version(std::u16string(path.begin(), path.end())), (Version{5, 52, 4, 991}));
  ::dlclose(component);
}

}  // namespace

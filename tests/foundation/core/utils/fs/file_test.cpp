#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/core/utils/fs/directory.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

using core::utils::fs::Directory;
using core::utils::fs::File;
using core::utils::fs::FileSystemItem;

// The platform form of a POSIX path: "/tmp/x" is "\tmp\x".
std::u16string Platform(const std::string& posix) {
  // Converts to UTF-16 first so non-ASCII names survive, then flips every slash.
  std::u16string out = zn1cutils::utf8_to_utf16(posix);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

std::string ReadPosix(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode returns the bytes unchanged; a missing file yields an empty string because the
  // stream iterator starts at its end.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string AsText(const std::vector<std::byte>& bytes) {
  // Reinterprets the bytes as chars so File::Read results can be compared with strings.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(FileSystemItem, PathsAndLongPaths) {
  struct Case {
    std::u16string path, absolute, long_path, directory;
  } cases[] = {
      {u"C:\\dir\\file.txt", u"C:\\dir\\file.txt", u"\\\\?\\C:\\dir\\file.txt", u"C:\\dir"},
      {u"C:\\file.txt", u"C:\\file.txt", u"\\\\?\\C:\\file.txt", u"C:\\"},
      {u"C:/dir/sub/../file.txt", u"C:\\dir\\file.txt", u"\\\\?\\C:\\dir\\file.txt", u"C:\\dir"},
      {u"\\\\srv\\share\\f.txt", u"\\\\srv\\share\\f.txt", u"\\\\?\\UNC\\srv\\share\\f.txt", u"\\\\srv\\share"},
      {u"/tmp/a.txt", u"\\tmp\\a.txt", u"\\\\?\\\\tmp\\a.txt", u"\\tmp"},
      {u"", u"", u"\\\\?\\", u""},
  };
  // A POSIX absolute path has no drive, so its long form is the prefix directly followed by its
  // leading backslash; a UNC path switches to the UNC prefix, and an empty path still gets the
  // prefix.
  for (const auto& c : cases) {
    File file(c.path);
    EXPECT_EQ(file.GetPath(), c.absolute);
    EXPECT_EQ(file.GetLongPath(), c.long_path);
    EXPECT_EQ(file.GetDirectory().GetPath(), c.directory);
  }
}

TEST(FileSystemItem, RelativePathKeepsTheDirectoryOfItsMaking) {
  // Saved so the working directory can be restored for the tests that follow.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  FileSystemItem item(u"report.xml");
  ASSERT_EQ(chdir("/"), 0);
  FileSystemItem later(u"report.xml");
  ASSERT_EQ(chdir(before), 0);
  // The item made before chdir keeps the old directory, so a relative path is resolved when the
  // item is built, not when it is used.
  EXPECT_EQ(item.GetPath(), Platform(before) + u"\\report.xml");
  EXPECT_EQ(later.GetPath(), u"\\report.xml");
}

TEST(FileSystemItem, NamesAndExtensions) {
  struct Case {
    std::u16string path;
    std::string with_extension, without_extension;
  } cases[] = {
      {u"C:\\dir\\report.final.pdf", "report.final.pdf", "report.final"},
      {u"C:\\dir\\.profile", ".profile", ".profile"},
      {u"C:\\dir\\noext", "noext", "noext"},
      {u"C:\\dir\\Счёт-фактура.xml", "Счёт-фактура.xml", "Счёт-фактура"},
      {u"C:\\dir\\file.txt:stream", "file.txt:stream", "file"},
  };
  // Only the last dot starts an extension, even when it falls before a colon stream suffix, and a
  // leading dot belongs to the name.
  for (const auto& c : cases) {
    FileSystemItem item(c.path);
    EXPECT_EQ(item.GetName(true), c.with_extension);
    EXPECT_EQ(item.GetName(false), c.without_extension);
  }

  struct Replace {
    std::u16string path;
    std::string extension;
    std::u16string result;
  } replaces[] = {
      {u"C:\\d\\a.xml", ".pdf", u"C:\\d\\a.pdf"},
      {u"C:\\d\\a", ".pdf", u"C:\\d\\a.pdf"},
      {u"C:\\d\\a.xml", "pdf", u"C:\\d\\a.pdf"},
      {u"C:\\d\\a.b.xml", "", u"C:\\d\\a.b"},
      {u"C:\\d\\.profile", ".bak", u"C:\\d\\.profile.bak"},
  };
  // ReplaceExtension takes the extension with or without its dot, appends one when there is none,
  // removes it when given empty, and keeps the long path and directory in step.
  for (const auto& r : replaces) {
    File file(r.path);
    file.ReplaceExtension(r.extension);
    EXPECT_EQ(file.GetPath(), r.result);
    EXPECT_EQ(file.GetLongPath(), u"\\\\?\\" + r.result);
    EXPECT_EQ(file.GetDirectory().GetPath(), u"C:\\d");
  }
}

TEST(Directory, CombineFollowsTheJoinRules) {
  Directory dir(u"C:\\out");
  EXPECT_EQ(dir.Combine("Акт.pdf"), u"C:\\out\\Акт.pdf");
  EXPECT_EQ(Directory(u"C:\\").Combine("a.txt"), u"C:\\a.txt");
  // A drive-qualified name replaces the directory entirely, while a rooted name keeps only the
  // directory's drive.
  EXPECT_EQ(dir.Combine("D:\\x.txt"), u"D:\\x.txt");
  EXPECT_EQ(dir.Combine("\\x.txt"), u"C:\\x.txt");
  // A byte that is not UTF-8 makes Combine throw system_error rather than being replaced.
  EXPECT_THROW(dir.Combine("\xFF"), std::system_error);
}

TEST(File, NamesFromDataStayInsideTheirDirectory) {
  Directory dir(u"C:\\out");
  struct Case {
    std::string name;
    std::u16string path;
  } cases[] = {
      {"a<b>:c?.xml", u"C:\\out\\a_b__c_.xml"},
      {"..\\..\\evil.txt", u"C:\\out\\.._.._evil.txt"},
      {"../x|y*\"z\".txt", u"C:\\out\\.._x_y__z_.txt"},
      {"..", u"C:\\out\\__"},
      {"tab\there\n", u"C:\\out\\tab_here_"},
      {"Счёт №1.xml", u"C:\\out\\Счёт №1.xml"},
  };
  for (const auto& c : cases) {
    // Separators and other characters the table marks as unsafe become underscores, and a bare
    // ".." becomes two, so a name taken from data cannot leave the directory.
    File file(dir, c.name);
    EXPECT_EQ(file.GetPath(), c.path) << c.name;
    // The file holds its own copy of the directory, not a reference to the one passed in.
    EXPECT_EQ(&file.GetDirectory() == &dir, false);
    EXPECT_EQ(file.GetDirectory().GetPath(), u"C:\\out");
  }
}

class FileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern's buffer becomes the created
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "Папка_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  // Runs after failed tests as well, so no temporary tree is left behind.
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(FileOnDisk, WritesAndReadsCyrillicNames) {
  Directory dir(Platform(root_ + "/Входящие"));
  dir.Create();
  dir.Create();  // an existing directory is no error
  File file(dir, "Счёт-фактура №1.xml");
  const std::string content = "<Файл>данные</Файл>";
  file.Write(content.size(), content.data());
  // Read back by its UTF-8 POSIX name, which shows the non-ASCII name reached the disk as that
  // path.
  EXPECT_EQ(ReadPosix(root_ + "/Входящие/Счёт-фактура №1.xml"), content);
  EXPECT_EQ(AsText(file.Read()), content);

  // A path given in the long form names the same file.
  EXPECT_EQ(AsText(File(file.GetLongPath()).Read()), content);
}

TEST_F(FileOnDisk, WriteReplacesAndWholeContentMoves) {
  File file(Platform(root_ + "/big.bin"));
  // 3 MiB plus 7 bytes, so the size is not a multiple of any power-of-two block size.
  std::string big(3 * 1024 * 1024 + 7, '\0');
  // A varying pattern, so a misplaced or repeated block would show up in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
  file.Write(big.size(), big.data());
  EXPECT_EQ(AsText(file.Read()), big);

  // A shorter write must truncate the file, not overwrite only its start.
  file.Write(3, "new");
  EXPECT_EQ(ReadPosix(root_ + "/big.bin"), "new");
  // A zero-length write with a null pointer leaves an empty file.
  file.Write(0, nullptr);
  EXPECT_TRUE(file.Read().empty());
}

TEST_F(FileOnDisk, FailuresNameTheFile) {
  File missing(Platform(root_ + "/нет.txt"));
  try {
    missing.Read();
    FAIL();
  } catch (const liberror::SystemException& e) {
    // Code 2 matches the file-not-found text in what(); the context quotes the long path between
    // newlines.
    EXPECT_EQ(e.code, 2);
    const std::string long_path = zn1cutils::utf16_to_utf8(missing.GetLongPath());
    EXPECT_EQ(e.context, "\n\"" + long_path + "\"\n");
    EXPECT_EQ(std::string(e.what()),
              "WIN32[0x00000002]\n\"" + long_path + "\"\n The system cannot find the file specified.");
  }

  Directory orphan(Platform(root_ + "/нет/глубже"));
  try {
    orphan.Create();
    FAIL();
  } catch (const liberror::SystemException& e) {
    // A missing parent fails with code 3, so Create does not make intermediate directories.
    EXPECT_EQ(e.code, 3);
  }

  File in_missing_dir(Platform(root_ + "/нет/a.txt"));
  try {
    in_missing_dir.Write(1, "x");
    FAIL();
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 3);
  }
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  // Directory order is unspecified, so names are sorted before comparison.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A write the system refuses midway (here past the process's file size
// limit) leaves the old content and no temporary file; the error names the
// target, and the next write that fits replaces the file whole.
TEST_F(FileOnDisk, WriteIsWholeOrNothing) {
  File file(Platform(root_ + "/отчёт.pdf"));
  file.Write(3, "old");

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  // Exceeding the file size limit would otherwise kill the process with SIGXFSZ; with it ignored,
  // the write fails with an error instead.
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  // 4096 bytes, below the 10000-byte write, so that write must fail.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string big(10000, 'x');
  bool failed = false;
  try {
    file.Write(big.size(), big.data());
  } catch (const liberror::SystemException& e) {
    failed = true;
    EXPECT_EQ(e.context, "\n\"" + zn1cutils::utf16_to_utf8(file.GetLongPath()) + "\"\n");
  }
  // Restored before any check runs, so the limit and signal setting do not reach the rest of the
  // run.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadPosix(root_ + "/отчёт.pdf"), "old");
  // Only the target remains, so any temporary file from the failed write was removed.
  EXPECT_EQ(Listing(root_), std::vector<std::string>{"отчёт.pdf"});

  // With the limit restored, the same write now replaces the old content whole.
  file.Write(big.size(), big.data());
  EXPECT_EQ(ReadPosix(root_ + "/отчёт.pdf"), big);
  EXPECT_EQ(Listing(root_), std::vector<std::string>{"отчёт.pdf"});
}

}  // namespace

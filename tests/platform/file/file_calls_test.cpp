/*
 * Exercises the platform's file calls against a real temporary directory: full path resolution,
 * opening, reading, writing, seeking, directories, moving and deleting. Paths are built in POSIX
 * form, turned into the platform form by Platform, and passed to the wide calls. Results are
 * checked both through those calls and through the host's own filesystem or stdio. Each FileCalls
 * test gets its own directory from SetUp, and TearDown removes it with everything in it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fileapi.h"
#include "platform/win_error.h"

namespace {

// The platform form of a POSIX path ("/tmp/x" is "\tmp\x"); test paths are ASCII.
std::u16string Platform(const std::string& posix) {
  std::u16string out;
  // Each byte becomes one UTF-16 unit, so a multi-byte UTF-8 character would turn into several
  // wrong units; hence the ASCII rule.
  for (char c : posix) out += c == '/' ? u'\\' : static_cast<char16_t>(c);
  return out;
}

class FileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "file_calls_XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so afterwards pattern holds the
    // name of the directory it made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  std::string dir_;
};

TEST(FullPathName, ResolvesAsThePlatformDoes) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::u16string here = Platform(cwd);
  // The rows cover slash conversion, dropping "." and "..", ".." stopping at the drive root and at
  // a share root, a kept trailing separator, a rooted path without a drive, "\\?\" paths left as
  // given, and relative paths joined to the working directory.
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"C:\\dir\\file.txt", u"C:\\dir\\file.txt"},
      {u"C:/dir/./sub/../file.txt", u"C:\\dir\\file.txt"},
      {u"C:\\..\\..", u"C:\\"},
      {u"C:\\dir\\", u"C:\\dir\\"},
      {u"\\\\srv\\share\\a\\..\\f.txt", u"\\\\srv\\share\\f.txt"},
      {u"/tmp//x/y/..", u"\\tmp\\x"},
      {u"\\\\?\\C:\\a\\..\\b", u"\\\\?\\C:\\a\\..\\b"},
      {u"rel\\a.txt", here + u"\\rel\\a.txt"},
      {u"..", Platform(std::filesystem::path(cwd).parent_path().string())},
  };
  for (const auto& c : cases) {
    WCHAR buffer[MAX_PATH];
    DWORD n = GetFullPathNameW(c.in.c_str(), MAX_PATH, buffer, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::u16string(buffer, n), c.out);
  }
  // Too small a buffer: the size needed, NUL included.
  WCHAR small[4];
  // The 15 characters of C:\dir\file.txt plus the NUL give the 16 returned when only 4 fit.
  EXPECT_EQ(GetFullPathNameW(u"C:\\dir\\file.txt", 4, small, nullptr), 16u);
  SetLastError(0);
  EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(FileCalls, OpenFailuresCarryThePlatformsCodes) {
  const std::u16string dir = Platform(dir_);
  struct Case {
    std::u16string path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {dir + u"\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {dir + u"\\no\\such.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {dir + u"\\no\\such.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"\\\\?\\" + dir + u"\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {dir, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // a directory is no file
      {u"\\\\?\\C:\\x.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"\\\\?\\UNC\\srv\\share\\x.txt", OPEN_EXISTING, ERROR_BAD_NETPATH},
      {dir + u"\\bad\xD800name", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {dir + u"\\x.txt", 9, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so each expected code must come from this row's failed open.
    SetLastError(0);
    EXPECT_EQ(Open(c.path, GENERIC_READ, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(FileCalls, CreateReadWriteSeekAndClose) {
  const std::u16string path = Platform(dir_) + u"\\data.bin";
  HANDLE file = Open(path, GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &put, nullptr));
  EXPECT_EQ(put, 11u);
  LARGE_INTEGER to{}, at{};
  to.QuadPart = 5;
  // Moving to offset 5 and setting the end there cuts "hello world" to "hello", the size checked
  // after reopening.
  ASSERT_TRUE(SetFilePointerEx(file, to, &at, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  to.QuadPart = -6;
  SetLastError(0);
  // An offset of -6 from the start lies before byte 0 and fails with ERROR_NEGATIVE_SEEK.
  EXPECT_FALSE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  ASSERT_TRUE(CloseHandle(file));

  SetLastError(0);
  EXPECT_EQ(Open(path, GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  file = Open(path, GENERIC_READ, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds on an existing file yet still sets ERROR_ALREADY_EXISTS as the last
  // error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 5);
  char buffer[16] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "hello");
  ASSERT_TRUE(CloseHandle(file));

  SetLastError(0);
  // A handle already closed is refused both by a second close and by a read.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(file, buffer, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileCalls, CreateDirectoryReportsWhatExists) {
  // The "\\?\" form with a Cyrillic name; the directory must then appear under the same name
  // through std::filesystem.
  const std::u16string sub = u"\\\\?\\" + Platform(dir_) + u"\\Документы";
  EXPECT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/Документы"));
  EXPECT_FALSE(CreateDirectoryW(sub.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  const std::u16string orphan = Platform(dir_) + u"\\a\\b";
  // Only the last component is created, so a missing parent gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryW(orphan.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileCalls, MoveAndDeleteFiles) {
  const std::u16string from = Platform(dir_ + "/from.txt");
  const std::u16string to = Platform(dir_ + "/to.txt");
  auto put = [](const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  };
  auto read = [](const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return std::string("<none>");
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
  };
  put(dir_ + "/from.txt", "new");
  put(dir_ + "/to.txt", "old");

  // Without MOVEFILE_REPLACE_EXISTING an existing target is left as it was, and the move fails
  // with ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(read(dir_ + "/to.txt"), "old");
  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), 0x2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_TRUE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(read(dir_ + "/to.txt"), "new");
  EXPECT_EQ(read(dir_ + "/from.txt"), "<none>");
  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  std::filesystem::create_directory(dir_ + "/sub");
  // A directory can be neither the replaced target of a move nor removed by DeleteFileW; both
  // report ERROR_ACCESS_DENIED.
  EXPECT_FALSE(MoveFileExW(to.c_str(), Platform(dir_ + "/sub").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(Platform(dir_ + "/sub").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  EXPECT_TRUE(DeleteFileW(to.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/to.txt"));
  // A second delete finds no file; a missing parent directory gives the path code instead.
  EXPECT_FALSE(DeleteFileW(to.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(Platform(dir_ + "/none/x").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace

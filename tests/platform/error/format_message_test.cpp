/*
 * Checks the platform's error layer: the last-error value kept per thread, and FormatMessage's
 * system texts, failure codes and buffer rules. FormatA wraps the narrow call with an allocated
 * buffer. It returns either the text or the "<failed>" marker, and can also hand back the last
 * error it left. The table-driven tests compare those results with the exact platform strings,
 * line endings included.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win_error.h"

namespace {

constexpr DWORD kAllocate = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER;
constexpr DWORD kEnglishUs = 1033;

// The address of buffer is passed cast to LPSTR because, with FORMAT_MESSAGE_ALLOCATE_BUFFER, the
// call stores a pointer there instead of text. The caller's error, if given, receives the last
// error this call set.
std::string FormatA(DWORD flags, DWORD code, DWORD language, DWORD* error = nullptr) {
  LPSTR buffer = nullptr;
  // Clearing first means a success that leaves the value alone reads back as 0, not as a code left
  // by an earlier case.
  SetLastError(0);
  DWORD n = FormatMessageA(flags, nullptr, code, language, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  if (error) *error = GetLastError();
  if (n == 0) {
    EXPECT_EQ(buffer, nullptr);
    return "<failed>";
  }
  // n counts characters without the terminating NUL, e.g. 19 for "Access is denied.\r\n", so the
  // text is copied by length and the NUL is checked just past it.
  std::string text(buffer, n);
  EXPECT_EQ(buffer[n], '\0');
  EXPECT_EQ(LocalFree(buffer), nullptr);
  return text;
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starting at 1 rather than 0 lets the check below tell the new thread's own zero apart from an
  // untouched variable.
  DWORD seen_on_other = 1;
  std::thread([&] {
    seen_on_other = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  }).join();
  EXPECT_EQ(seen_on_other, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FormatMessage, GivesThePlatformsEnglishTexts) {
  struct Case {
    DWORD code;
    DWORD language;
    const char* text;
  } cases[] = {
      {2, kEnglishUs, "The system cannot find the file specified.\r\n"},
      {3, 0, "The system cannot find the path specified.\r\n"},
      {5, 0x400, "Access is denied.\r\n"},
      {18, kEnglishUs, "There are no more files.\r\n"},
      {80, kEnglishUs, "The file exists.\r\n"},
      {87, kEnglishUs, "The parameter is incorrect.\r\n"},
      {122, kEnglishUs, "The data area passed to a system call is too small.\r\n"},
      {183, kEnglishUs, "Cannot create a file when that file already exists.\r\n"},
      {0x80070005u, kEnglishUs, "Access is denied.\r\n"},  // HRESULT_FROM_WIN32
      {0x80004005u, 0, "Unspecified error\r\n"},
      {0x80090005u, kEnglishUs, "Bad Data.\r\n"},  // CryptoAPI's own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatA(kAllocate, c.code, c.language), c.text) << c.code;
  }
}

TEST(FormatMessage, FailsAsThePlatformDoes) {
  struct Case {
    DWORD flags;
    DWORD code;
    DWORD language;
    DWORD error;
  } cases[] = {
      {kAllocate, 0x12345, kEnglishUs, ERROR_MR_MID_NOT_FOUND},   // no text for the code
      {kAllocate, 0x8007FFFFu, kEnglishUs, ERROR_MR_MID_NOT_FOUND},
      {kAllocate, 2, 1049, ERROR_RESOURCE_LANG_NOT_FOUND},       // Russian: not held
      {kAllocate, 317, 0, ERROR_INVALID_PARAMETER},               // inserts without arguments
      {FORMAT_MESSAGE_ALLOCATE_BUFFER, 2, 0, ERROR_INVALID_PARAMETER},  // no source
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(FormatA(c.flags, c.code, c.language, &error), "<failed>") << c.code;
    EXPECT_EQ(error, c.error) << c.code;
  }
  // With inserts ignored, message 317, which failed above, succeeds and keeps its %1 and %2
  // markers as written.
  EXPECT_EQ(FormatA(kAllocate | FORMAT_MESSAGE_IGNORE_INSERTS, 317, 0),
            "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n");
}

TEST(FormatMessage, CallerBufferMustHoldTextAndNul) {
  const std::string expected = "Access is denied.\r\n";
  char buffer[64];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, sizeof buffer, nullptr),
            expected.size());
  EXPECT_EQ(std::string(buffer), expected);

  SetLastError(0);
  // A buffer of exactly 19 characters leaves no room for the NUL, so the call fails with
  // ERROR_INSUFFICIENT_BUFFER instead of returning 19.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, static_cast<DWORD>(expected.size()),
                           nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FormatMessage, WideFormGivesTheSameText) {
  LPWSTR buffer = nullptr;
  DWORD n = FormatMessageW(kAllocate, nullptr, 183, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  ASSERT_NE(n, 0u);
  EXPECT_EQ(std::u16string(buffer, n), u"Cannot create a file when that file already exists.\r\n");
  EXPECT_EQ(buffer[n], u'\0');
  LocalFree(buffer);
}

}  // namespace

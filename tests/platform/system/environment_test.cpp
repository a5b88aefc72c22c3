/*
 * Checks the UTF-16 environment functions against the process environment. A value set in UTF-16
 * reads back through getenv in UTF-8, size answers count the NUL, and GetLastError tells an empty
 * value from a missing one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/processenv.h"
#include "platform/win_error.h"
#include "support/environment.h"

namespace {

TEST(Environment, ReadsWhatWasSetInUtf16) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ZENDRA_ENV_TEST", u"\u0417\u043d\u0430\u0447\u0435\u043d\u0438\u0435 1"));
  EXPECT_STREQ(std::getenv("ZENDRA_ENV_TEST"), "Значение 1");

  // Without a buffer, and with one too small, the call answers the size it needs with the NUL.
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_TEST", nullptr, 0), 11u);
  char16_t small[10];
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_TEST", small, 10), 11u);
  char16_t buffer[11];
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_TEST", buffer, 11), 10u);
  EXPECT_EQ(std::u16string(buffer), u"\u0417\u043d\u0430\u0447\u0435\u043d\u0438\u0435 1");

  ASSERT_TRUE(SetEnvironmentVariableW(u"ZENDRA_ENV_TEST", nullptr));
  // Clearing the error first shows that ERROR_ENVVAR_NOT_FOUND comes from this call, after the
  // null value removed the variable.
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_TEST", buffer, 11), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Environment, AnEmptyValueExists) {
  const ztest::EnvironmentVariable empty("ZENDRA_ENV_EMPTY", "");
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_EMPTY", nullptr, 0), 1u);
  char16_t buffer[4] = {u'x'};
  // An empty value returns 0 like a missing one, but it sets the error to 0 over the 5 set here
  // and writes the NUL.
  SetLastError(5);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZENDRA_ENV_EMPTY", buffer, 4), 0u);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST(Environment, RefusesNamesItCannotSet) {
  // An empty name and a name containing '=' are both refused.
  EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace

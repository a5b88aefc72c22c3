/*
 * A table-driven check of the two StringComparer kinds, each built around a reference string and
 * asked whether a candidate Equals it. The case-sensitive kind compares bytes exactly, embedded
 * NULs included. The case-insensitive kind folds case for ASCII and Cyrillic, and the table
 * expects it not to fold Ä. It also converts UTF-8 and throws BabelException on invalid input.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/string/comparers.h"

namespace {

using namespace std::string_literals;
using core::utils::string::CaseInsensitiveComparer;
using core::utils::string::CaseSensitiveComparer;
using core::utils::string::StringComparer;

TEST(StringComparers, MatchAsTheirKindSays) {
  // The fields are std::string so that the s-suffixed literals keep the bytes after their embedded
  // NUL, which a plain char pointer would cut off.
  struct Case {
    bool case_sensitive;
    std::string reference;
    std::string candidate;
    bool equal;
  } cases[] = {
      {true, "Login", "Login", true},
      {true, "Login", "login", false},
      {true, "Login", "LOGIN", false},
      {true, "Login", "Login ", false},
      {true, "a\0b"s, "a\0c"s, false},
      {true, "a\0b"s, "a\0b"s, true},
      {true, "", "", true},
      {true, "", "x", false},
      {false, "Processing", "processing", true},
      {false, "Processing", "PROCESSING", true},
      {false, "ПРИМЕР", "пример", true},
      {false, "Ёлка", "ёлка", true},
      {false, "Ä", "ä", false},
      {false, "", "", true},
      {false, "", "a", false},
      {false, "windows-1251", "Windows-1251", true},
  };
  for (const auto& c : cases) {
    CaseSensitiveComparer sensitive(c.reference);
    CaseInsensitiveComparer insensitive(c.reference);
    const StringComparer& comparer =
        c.case_sensitive ? static_cast<const StringComparer&>(sensitive) : insensitive;
    EXPECT_EQ(comparer.Equals(c.candidate), c.equal) << c.reference << " vs " << c.candidate;
  }
}

TEST(StringComparers, InvalidUtf8RaisesTheConversionError) {
  // Invalid UTF-8 fails at construction for the reference and in Equals for the candidate. The
  // case-sensitive comparer does no conversion and simply reports inequality.
  EXPECT_THROW(CaseInsensitiveComparer("\xFF"), babel::BabelException);
  CaseInsensitiveComparer comparer("x");
  EXPECT_THROW(comparer.Equals("\xD0"), babel::BabelException);
  EXPECT_FALSE(CaseSensitiveComparer("x").Equals("\xFF"));
}

}  // namespace

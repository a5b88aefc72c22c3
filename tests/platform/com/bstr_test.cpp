/*
 * Tests the platform's BSTR functions. A BSTR is UTF-16 text with its 32-bit byte length in the
 * four bytes before the pointer and a NUL after the counted characters. The tests cover building a
 * BSTR from text, from a character count or from a byte count. They cover null and empty input,
 * reallocation from a pointer into the string being replaced, and locale-aware comparison with
 * VarBstrCmp.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/oleauto.h"

TEST(Bstr, KeepsItsLengthAndEmbeddedNul) {
  const char16_t text[] = u"ab\0cd";
  // The count, not a scan for a terminator, decides the length, so the embedded NUL is kept: 5
  // characters times 2 bytes gives a byte length of 10.
  BSTR b = SysAllocStringLen(text, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(SysStringByteLen(b), 10u);
  EXPECT_EQ(std::u16string(b, 5), std::u16string(text, 5));
  EXPECT_EQ(b[5], 0);  // terminated after the whole length
  // The byte length sits just before the text.
  std::uint32_t prefix;
  // memcpy reads the prefix without assuming it is aligned.
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 10u);
  SysFreeString(b);
}

TEST(Bstr, AllocationForms) {
  BSTR s = SysAllocString(u"hello");
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);

  BSTR empty = SysAllocStringLen(nullptr, 0);
  ASSERT_NE(empty, nullptr);  // empty, not null
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], 0);

  BSTR zeros = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(zeros), 3u);
  EXPECT_EQ(zeros[0], 0);

  // Odd byte lengths keep their exact size; characters round down.
  BSTR bytes = SysAllocStringByteLen("abc", 3);
  // Three bytes make one whole char16_t (3/2 rounded down), yet the byte length stays 3. The
  // memcmp also checks the single NUL written after the bytes.
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "abc\0", 4), 0);

  // 0xFFFFFFFF characters need twice that many bytes, which does not fit the 32-bit prefix, so
  // null is returned.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);  // beyond the 32-bit byte length
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
  for (BSTR b : {s, empty, zeros, bytes}) SysFreeString(b);
}

TEST(Bstr, ReallocationMayReadFromItself) {
  BSTR b = SysAllocString(u"abcdef");
  // b + 2 points into b's own buffer, and "cde" must still come out. The same holds for b + 1 in
  // the next reallocation, which yields "de".
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 2, 3));
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"cde");
  ASSERT_TRUE(SysReAllocString(&b, b + 1));
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"de");
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  SysFreeString(b);
}

TEST(Bstr, VarBstrCmp) {
  BSTR abc = SysAllocString(u"abc");
  BSTR ABC = SysAllocString(u"ABC");
  BSTR abd = SysAllocString(u"abd");
  BSTR nul = SysAllocStringLen(u"ab\0c", 4);
  BSTR nul2 = SysAllocStringLen(u"ab\0d", 4);
  BSTR empty = SysAllocString(u"");
  BSTR cyr = SysAllocString(u"Привет");
  BSTR cyr_lower = SysAllocString(u"привет");

  EXPECT_EQ(VarBstrCmp(abc, abc, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_EQ(VarBstrCmp(abc, abd, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  EXPECT_EQ(VarBstrCmp(abd, abc, LOCALE_USER_DEFAULT, 0), VARCMP_GT);
  EXPECT_NE(VarBstrCmp(abc, ABC, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_EQ(VarBstrCmp(abc, ABC, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_EQ);
  // NORM_IGNORECASE folds case beyond ASCII too, so the Cyrillic pair compares equal.
  EXPECT_EQ(VarBstrCmp(cyr, cyr_lower, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_EQ);
  // Letters order before case: "ABC" < "abd" in a locale.
  EXPECT_EQ(VarBstrCmp(ABC, abd, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  // Characters after an embedded NUL still count.
  EXPECT_EQ(VarBstrCmp(nul, nul2, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  // A null BSTR is the empty string.
  EXPECT_EQ(VarBstrCmp(nullptr, empty, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  // A null BSTR sorts before any non-empty string, just as the empty string does.
  EXPECT_EQ(VarBstrCmp(nullptr, abc, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  for (BSTR b : {abc, ABC, abd, nul, nul2, empty, cyr, cyr_lower}) SysFreeString(b);
}

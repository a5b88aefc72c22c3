// The UTF-8 <-> UTF-16 conversions give what iconv gives: the same text, or
// the same exception (type, code and text) for ill-formed input.

#include <gtest/gtest.h>

#include <string>

#include "foundation/babel/utf16le.h"
#include "foundation/zn1cutils/bstr.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/oleauto.h"
#include "support/utf_reference.h"

namespace {

using namespace std::string_literals;
using ztest::Capture;

TEST(UtfEquivalence, FromUtf8AsIconv) {
  for (const std::string& input : ztest::Utf8Inputs()) {
    const ztest::Converted expected = ztest::IconvFromUtf8(input);
    EXPECT_EQ(Capture([&] { return zn1cutils::utf8_to_utf16(input); }), expected) << ztest::Hex(input);
    EXPECT_EQ(Capture([&] { return zn1cutils::convert_to_wstring(input.size(), input.data(), "UTF-8", "UTF-16LE"); }),
              expected)
        << ztest::Hex(input);
    EXPECT_EQ(Capture([&] { return babel::to_utf16le(input.data(), input.size(), "UTF-8"); }), expected)
        << ztest::Hex(input);
  }
}

TEST(UtfEquivalence, FromUtf16AsIconv) {
  for (const std::u16string& input : ztest::Utf16Inputs()) {
    const ztest::Converted expected = ztest::IconvFromUtf16(input);
    const std::string shown = ztest::Hex(ztest::BytesOf(input));
    EXPECT_EQ(Capture([&] { return zn1cutils::utf16_to_utf8(input); }), expected) << shown;
    EXPECT_EQ(Capture([&] { return babel::from_utf16le(input.data(), input.size(), "UTF-8"); }), expected) << shown;
    BSTR bstr = SysAllocStringLen(input.data(), static_cast<UINT>(input.size()));
    EXPECT_EQ(Capture([&] { return zn1cutils::bstr_to_utf8(bstr); }), expected) << shown;
    SysFreeString(bstr);
  }
}

// The classification the comparison relies on, as iconv makes it: input that
// ends inside a sequence that could still be completed is "incomplete" (3),
// everything else ill-formed is "invalid" (2).
TEST(UtfEquivalence, IconvClassifiesCutAndInvalidInput) {
  const std::string invalid = "invalid multibyte sequence has been encountered in the input";
  const std::string incomplete = "incomplete multibyte sequence has been encountered in the input";
  struct Case {
    ztest::Converted got;
    const std::string& message;
  } cases[] = {
      {ztest::IconvFromUtf8("\xF5"), incomplete},          // a lead past U+10FFFF, cut: still incomplete
      {ztest::IconvFromUtf8("\xE0\x80"), incomplete},      // the start of an overlong form, cut
      {ztest::IconvFromUtf8("\xC0"), invalid},             // 0xC0 never begins a well-formed sequence
      {ztest::IconvFromUtf8("\xD0x"), invalid},            // cut by a character
      {ztest::IconvFromUtf16(u"ab\xD800"s), incomplete},   // a high surrogate last
      {ztest::IconvFromUtf16(u"\xD800x"s), invalid},       // a high surrogate alone
      {ztest::IconvFromUtf16(u"x\xDC00"s), invalid},       // a low surrogate alone, even last
  };
  for (const auto& c : cases) EXPECT_NE(c.got.error.find(c.message), std::string::npos) << c.got;
}

}  // namespace

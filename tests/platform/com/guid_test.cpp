/*
 * Checks GUID text conversion in both directions, rejection of malformed text, and the ids that
 * CoCreateGuid and UuidCreate produce. The text form is braced, hyphenated uppercase hex, and the
 * fixed-buffer and allocating converters must agree on it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/objbase.h"
#include "platform/rpcdce.h"

namespace {
const GUID kSample = {0x1234ABCD, 0x00EF, 0xA0B1, {0xC2, 0xD3, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF9}};
}

TEST(GuidText, RoundTrips) {
  OLECHAR text[CHARS_IN_GUID];
  // The count returned includes the terminating null; a buffer one character short makes the call
  // return 0.
  ASSERT_EQ(StringFromGUID2(kSample, text, CHARS_IN_GUID), CHARS_IN_GUID);
  EXPECT_EQ(std::u16string(text), u"{1234ABCD-00EF-A0B1-C2D3-0405060708F9}");
  EXPECT_EQ(StringFromGUID2(kSample, text, CHARS_IN_GUID - 1), 0);

  CLSID parsed;
  // Parsing accepts lowercase hex.
  ASSERT_EQ(CLSIDFromString(u"{1234abcd-00ef-a0b1-c2d3-0405060708f9}", &parsed), S_OK);
  EXPECT_TRUE(IsEqualGUID(parsed, kSample));
  IID iid;
  ASSERT_EQ(IIDFromString(text, &iid), S_OK);
  EXPECT_TRUE(IsEqualGUID(iid, kSample));

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), text);
  CoTaskMemFree(allocated);
  ASSERT_EQ(StringFromIID(IID_IClassFactory, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{00000001-0000-0000-C000-000000000046}");
  CoTaskMemFree(allocated);
}

TEST(GuidText, RejectsMalformedText) {
  // Cases: empty text, no braces, a short last group, no closing brace, trailing text, a wrong
  // separator and a non-hex digit.
  for (const char16_t* bad : {u"", u"1234ABCD-00EF-A0B1-C2D3-0405060708F9", u"{1234ABCD-00EF-A0B1-C2D3-0405060708F}",
                              u"{1234ABCD-00EF-A0B1-C2D3-0405060708F9", u"{1234ABCD-00EF-A0B1-C2D3-0405060708F9}x",
                              u"{1234ABCD+00EF-A0B1-C2D3-0405060708F9}", u"{1234ABCD-00EF-A0B1-C2D3-0405060708G9}"}) {
    CLSID clsid;
    // The two parsers report the same bad text differently: CO_E_CLASSSTRING here and E_INVALIDARG
    // from IIDFromString. The failure message narrows each char16_t to char, which holds for these
    // ASCII strings.
    EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    IID iid;
    EXPECT_EQ(IIDFromString(bad, &iid), E_INVALIDARG);
  }
  CLSID null_text;
  // A null pointer, unlike empty text, succeeds and yields CLSID_NULL.
  ASSERT_EQ(CLSIDFromString(nullptr, &null_text), S_OK);
  EXPECT_TRUE(IsEqualGUID(null_text, CLSID_NULL));
}

// CoCreateGuid and the RPC runtime's UuidCreate make the same kind of id.
TEST(Guid, NewGuidsAreVersionFourAndDistinct) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID g;
    if (i % 2 == 0) {
      ASSERT_EQ(CoCreateGuid(&g), S_OK);
    } else {
      ASSERT_EQ(UuidCreate(&g), RPC_S_OK);
    }
    // The top four bits of Data3 carry the version and the top two bits of Data4[0] the variant;
    // for example, Data3 0x4A1F shifts to 4, and Data4[0] 0xB7 & 0xC0 gives 0x80.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    OLECHAR text[CHARS_IN_GUID];
    StringFromGUID2(g, text, CHARS_IN_GUID);
    seen.insert(text);
  }
  // All 64 texts must differ across both generators.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(Guid, UuidCreateRefusesNull) { EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG); }

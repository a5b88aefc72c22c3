/*
 * Checks the text liberror::Exception composes from its parts, and that SystemException fills its
 * message from the system's text for a code. The text is the library name, then the code as eight
 * uppercase hex digits in brackets, then the context with no separator, then a blank and the
 * message, then ": " and the details. Each part after the brackets appears only when it is
 * non-empty. Further cases cover the descriptor constructor, copies made after a rethrow, and
 * StripLineEnd removing a single trailing line end.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "foundation/liberror/exception.h"
#include "foundation/liberror/system_exception.h"
#include "platform/win_error.h"

namespace {

using liberror::Exception;
using liberror::SystemException;

// Each row traces one layout. For example, code 25 prints as 0x00000019, and code -1 prints as
// 0xFFFFFFFF, so the code is shown as its unsigned 32-bit pattern. Context "ctx" with details
// "more" and no message gives "ctx: more" with no blank.
TEST(LiberrorException, ComposesItsTextOnce) {
  struct Case {
    std::string library;
    int code;
    std::string context, message, details;
    std::string text;
  } cases[] = {
      {"ASN1", 0, "", "", "", "ASN1[0x00000000]"},
      {"LIBHTTP", 25, "", "can create request use relative uri only", "",
       "LIBHTTP[0x00000019] can create request use relative uri only"},
      {"X", 255, "", "", "", "X[0x000000FF]"},
      {"WIN32", static_cast<int>(0x80070057u), "", "", "", "WIN32[0x80070057]"},
      {"X", -1, "", "", "", "X[0xFFFFFFFF]"},
      {"IOSTREAMS", 5, "", "the stream has already been closed", "abc",
       "IOSTREAMS[0x00000005] the stream has already been closed: abc"},
      {"ZNUTILS", 7, "ctx", "", "more", "ZNUTILS[0x00000007]ctx: more"},
      {"WIN32", 2, "CreateFile", "msg", "", "WIN32[0x00000002]CreateFile msg"},
  };
  // what() and the public text member must both hold the same composed string.
  for (const auto& c : cases) {
    Exception e(c.library, c.code, c.context, c.message, c.details);
    EXPECT_EQ(std::string(e.what()), c.text);
    EXPECT_EQ(e.text, c.text);
  }
}

// The descriptor supplies the code and message and leaves the context empty, so the message
// follows the bracket after a single blank.
TEST(LiberrorException, DescriptorFormAlwaysShowsABlankBeforeTheMessage) {
  static constexpr liberror::ErrorDescriptor kClosed{5, "the stream has already been closed"};
  Exception e("IOSTREAMS", kClosed);
  EXPECT_EQ(e.code, 5);
  EXPECT_EQ(e.message, "the stream has already been closed");
  EXPECT_TRUE(e.context.empty());
  EXPECT_STREQ(e.what(), "IOSTREAMS[0x00000005] the stream has already been closed");
}

// The exception goes through std::exception_ptr and is then copied, so each field and the composed
// text must survive both steps.
TEST(LiberrorException, CopiesKeepEveryMember) {
  std::exception_ptr held;
  try {
    throw Exception("ROZOZIR", 3, "ctx", "msg", "det");
  } catch (...) {
    held = std::current_exception();
  }
  try {
    std::rethrow_exception(held);
  } catch (const Exception& caught) {
    Exception copy = caught;
    EXPECT_EQ(copy.library, "ROZOZIR");
    EXPECT_EQ(copy.code, 3);
    EXPECT_EQ(copy.context, "ctx");
    EXPECT_EQ(copy.message, "msg");
    EXPECT_EQ(copy.details, "det");
    EXPECT_STREQ(copy.what(), caught.what());
    EXPECT_STREQ(copy.what(), "ROZOZIR[0x00000003]ctx msg: det");
  }
}

// The system text arrives with a line end, and the expected message shows it removed. The context
// sits right after the bracket and a blank comes before the message.
TEST(SystemException, CarriesTheSystemsEnglishTextWithoutItsLineEnd) {
  SystemException e(ERROR_FILE_NOT_FOUND, "CreateFile");
  EXPECT_EQ(e.library, "WIN32");
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.message, "The system cannot find the file specified.");
  EXPECT_STREQ(e.what(), "WIN32[0x00000002]CreateFile The system cannot find the file specified.");
  EXPECT_TRUE(e.details.empty());
}

// A code the system has no text for leaves the message empty, so the context is the last part and
// no trailing blank follows it.
TEST(SystemException, CodeWithoutTextEndsWithTheContext) {
  SystemException e(0x12345, "Unable to deref VARIANT");
  EXPECT_TRUE(e.message.empty());
  EXPECT_STREQ(e.what(), "WIN32[0x00012345]Unable to deref VARIANT");
}

// The bracket keeps the full code as given, while the message is the system's text.
TEST(SystemException, FailedHresultReadsAsItsWin32Text) {
  SystemException e(static_cast<int>(0x80070005u), "CoCreateInstance");
  EXPECT_STREQ(e.what(), "WIN32[0x80070005]CoCreateInstance Access is denied.");
}

}  // namespace

namespace {

// One "\r\n" is removed, otherwise one "\n" or one "\r". So "a\r\n\r\n" keeps its first pair, and
// "a\n\r" loses only the "\r".
TEST(SystemException, OnlyOneTrailingLineEndGoes) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"Done.\r\n", "Done."}, {"Done\n", "Done"},  {"Done\r", "Done"}, {"a\r\n\r\n", "a\r\n"},
      {"\n", ""},             {"\r\n", ""},        {"\r", ""},         {"a\n\r", "a\n"},
  };
  // Streaming c.in labels the failing row.
  for (const auto& c : cases) EXPECT_EQ(liberror::details::StripLineEnd(c.in), c.out) << c.in;
}

}  // namespace

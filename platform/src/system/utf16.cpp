/*
 * Converts text between UTF-16 and UTF-8 by sizing a destination buffer up front, letting the
 * unicode converter fill it, then trimming it to the count the converter reports as written. The
 * UTF-8 direction can either replace or reject lone surrogates.
 */
#include "utf16.h"

#include "platform/unicode.h"

namespace zplatform {

void AppendUtf16(std::u16string& out, char32_t c) {
  char16_t units[2];
  out.append(units, unicode::details::PutUtf16(units, c));
}

std::optional<std::string> ToUtf8(std::u16string_view text, IllFormed illFormed) {
  const unicode::IllFormed mode =
      illFormed == IllFormed::Reject ? unicode::IllFormed::Reject : unicode::IllFormed::Replace;
  // A replaced surrogate takes three bytes, a counted one two.
  std::string out(mode == unicode::IllFormed::Reject ? unicode::Utf8Count(text.data(), text.size()) : 3 * text.size(),
                  '\0');
  const unicode::Outcome outcome = unicode::Utf16ToUtf8(text.data(), text.size(), out.data(), mode);
  if (outcome.status != unicode::Status::Ok) return std::nullopt;
  out.resize(outcome.written);
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  // One unit per byte is always enough: a sequence of one to three bytes gives one unit, and a
  // four-byte sequence gives two.
  std::u16string out(text.size(), u'\0');
  out.resize(unicode::Utf8ToUtf16(text.data(), text.size(), out.data(), unicode::IllFormed::Replace).written);
  return out;
}

std::string ToUtf8(std::u16string_view text) { return *ToUtf8(text, IllFormed::Replace); }

std::size_t Utf16Length(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != u'\0') ++length;
  return length;
}

}  // namespace zplatform

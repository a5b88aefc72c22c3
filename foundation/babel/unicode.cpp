/*
 * Recognizes the UTF-8 and UTF-16LE encoding names and converts between the two through the shared
 * zplatform::unicode routines, turning their failing status into BabelException 2 or 3. Each
 * strict conversion sizes its buffer with a counting call, converts with ill-formed input
 * rejected, and trims to the count written.
 */
#include "foundation/babel/unicode.h"

#include "foundation/babel/babel_exception.h"

namespace babel {
namespace {

namespace unicode = zplatform::unicode;

bool NamesOneOf(std::string_view name, std::string_view a, std::string_view b) {
  if (name == a) return true;  // the common spelling, without folding
  // After the exact check the name is cut at a NUL and folded to upper case, so "utf8" and "Utf-8"
  // also match; the spellings passed in must be upper case.
  name = name.substr(0, name.find('\0'));
  auto same = [name](std::string_view spelled) {
    if (name.size() != spelled.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != spelled[i]) return false;
    }
    return true;
  };
  return same(a) || same(b);
}

}  // namespace

bool names_utf8(std::string_view name) { return NamesOneOf(name, "UTF-8", "UTF8"); }

bool names_utf16le(std::string_view name) { return NamesOneOf(name, "UTF-16LE", "UTF16LE"); }

// Every failing status except Truncated is reported as 2.
void throw_conversion_error(unicode::Status status) {
  if (status == unicode::Status::Truncated) throw BabelException(errors::kIncompleteSequence);
  throw BabelException(errors::kInvalidSequence);
}

std::u16string utf8_to_utf16le(const char* data, std::size_t size) {
  std::u16string result(unicode::Utf16Count(data, size), u'\0');
  const unicode::Outcome outcome = unicode::Utf8ToUtf16(data, size, result.data(), unicode::IllFormed::Reject);
  if (outcome.status != unicode::Status::Ok) throw_conversion_error(outcome.status);
  result.resize(outcome.written);
  return result;
}

std::u16string utf8_to_utf16le_replacing(const char* data, std::size_t size) {
  // A replacing conversion writes at most one unit per byte.
  std::u16string result(size, u'\0');
  // Ill-formed input is replaced rather than rejected, so the status is not checked and nothing is
  // raised.
  const unicode::Outcome outcome = unicode::Utf8ToUtf16(data, size, result.data(), unicode::IllFormed::Replace);
  result.resize(outcome.written);
  return result;
}

std::string utf16le_to_utf8(const char16_t* units, std::size_t count) {
  std::string result(unicode::Utf8Count(units, count), '\0');
  const unicode::Outcome outcome = unicode::Utf16ToUtf8(units, count, result.data(), unicode::IllFormed::Reject);
  if (outcome.status != unicode::Status::Ok) throw_conversion_error(outcome.status);
  result.resize(outcome.written);
  return result;
}

}  // namespace babel

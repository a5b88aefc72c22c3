#pragma once

// Conversions between UTF-8, UTF-16 (little-endian units, no byte-order mark)
// and named encodings, and letter case of UTF-8 text. UTF-8 <-> UTF-16 goes
// through the direct converter (babel/unicode.h); other encodings through the
// thread's iconv converter for the pair, measuring the output, allocating it
// once and converting. An empty input gives an empty result without opening a
// converter. Errors: babel::BabelException (2 invalid input, 3 input cut inside
// a sequence, 5/1000 unknown encoding), and std::runtime_error "insufficient
// buffer" when the output outgrows its measure.

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/zn1cutils/case_table.h"

namespace zn1cutils {

std::u16string utf8_to_utf16(const char* data, std::size_t size);
std::string utf16_to_utf8(const char16_t* data, std::size_t count);

inline std::u16string utf8_to_utf16(std::string_view text) { return utf8_to_utf16(text.data(), text.size()); }
// Never fails: ill-formed UTF-8 becomes U+FFFD. For outside bytes bound for an
// error text.
std::u16string utf8_to_utf16_replacing(std::string_view text);
inline std::string utf16_to_utf8(std::u16string_view text) { return utf16_to_utf8(text.data(), text.size()); }

std::string convert_to_string(std::size_t size, const void* data, std::string_view source, std::string_view target);
std::string to_utf8(const void* data, std::size_t size, std::string_view source);
std::u16string convert_to_wstring(std::size_t size, const void* data, std::string_view source,
                                  std::string_view target);

// Letter case, unit by unit: below U+0100 only 'A'-'Z'/'a'-'z' change; from
// U+0100 up a fixed table of simple case mappings applies (Cyrillic included).
std::string to_lower(const char* data, std::size_t size);
// The lower case of one UTF-16 unit as to_lower maps it. Inline for ASCII
// and the basic Cyrillic letters, which make up the names compared per call.
inline char16_t lower_case_unit(char16_t unit) {
  if (unit < 0x100) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
  if (unit >= 0x410 && unit < 0x460) return unit < 0x430 ? static_cast<char16_t>(unit + 0x20) : unit;
  return unit == 0xFFFF ? unit : details::lower_unit(unit);
}
std::string to_upper(const char* data, std::size_t size);

inline std::string to_lower(std::string_view text) { return to_lower(text.data(), text.size()); }
inline std::string to_upper(std::string_view text) { return to_upper(text.data(), text.size()); }

}  // namespace zn1cutils

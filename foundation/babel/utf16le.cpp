/*
 * Converts between UTF-16LE and a named encoding. UTF-8 goes to the direct converter, and any
 * other name goes to a Converter from thread_converter in two passes: measure first, then write
 * into a buffer of exactly that size, where the written size must equal the measure.
 */
#include "foundation/babel/utf16le.h"

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/converter.h"
#include "foundation/babel/unicode.h"

namespace babel {

std::string from_utf16le(const char16_t* units, std::size_t count, std::string_view target) {
  if (count == 0) return {};
  if (names_utf8(target)) return utf16le_to_utf8(units, count);
  Converter& converter = thread_converter("UTF-16LE", target);
  // The converter counts bytes, not units: 3 units make 6 input bytes.
  const std::size_t input_size = count * sizeof(char16_t);
  const std::size_t measured = converter.output_size(input_size, units);
  std::string result(measured, '\0');
  if (converter.convert(input_size, units, result.size(), result.data()) != measured) {
    throw BabelException(errors::kEncodingError);
  }
  return result;
}

std::u16string to_utf16le(const void* bytes, std::size_t size, std::string_view source) {
  if (size == 0) return {};
  if (names_utf8(source)) return utf8_to_utf16le(static_cast<const char*>(bytes), size);
  Converter& converter = thread_converter(source, "UTF-16LE");
  const std::size_t measured = converter.output_size(size, bytes);
  // Each UTF-16 unit takes two bytes, so an odd measure cannot fill the result; 6 bytes give 3
  // units.
  if (measured % sizeof(char16_t) != 0) throw BabelException(errors::kEncodingError);
  std::u16string result(measured / sizeof(char16_t), u'\0');
  if (converter.convert(size, bytes, measured, result.data()) != measured) {
    throw BabelException(errors::kEncodingError);
  }
  return result;
}

}  // namespace babel

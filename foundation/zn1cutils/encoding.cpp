/*
 * Implements the encoding conversions. UTF-8/UTF-16 pairs go straight to babel's direct functions,
 * and any other pair goes through Convert, which measures with the thread's converter and then
 * converts once into a presized string. Case mapping decodes UTF-8 to UTF-16, maps each unit and
 * re-encodes the result.
 */
#include "foundation/zn1cutils/encoding.h"

#include <stdexcept>

#include "foundation/babel/converter.h"
#include "foundation/babel/unicode.h"
#include "foundation/zn1cutils/case_table.h"

namespace zn1cutils {
namespace {

// Measures, allocates the result once and converts into it. The result keeps
// its measured length even if the converter writes less.
template <class String>
String Convert(std::size_t size, const void* data, std::string_view source, std::string_view target) {
  if (size == 0) return {};
  babel::Converter& converter = babel::thread_converter(source, target);
  const std::size_t measured = converter.output_size(size, data);
  // The byte measure becomes a unit count: 6 measured bytes make a u16string of 3 units, and
  // integer division drops any odd remainder byte.
  String result(measured / sizeof(typename String::value_type), typename String::value_type());
  if (measured != 0) {
    const std::size_t room = result.size() * sizeof(typename String::value_type);
    // Only kNoRoom counts as failure here; other converter results pass, and the string keeps its
    // measured length.
    if (converter.convert(size, data, room, result.data()) == babel::Converter::kNoRoom) {
      throw std::runtime_error("insufficient buffer");
    }
  }
  return result;
}

template <char16_t (*MapUnit)(char16_t)>
std::string MapCase(const char* data, std::size_t size) {
  std::u16string units = utf8_to_utf16(data, size);
  for (char16_t& unit : units) unit = MapUnit(unit);
  return utf16_to_utf8(units.data(), units.size());
}

char16_t UpperCaseUnit(char16_t unit) {
  // Below U+0100 only ASCII letters map, so 'a' (0x61) becomes 'A' (0x41) while Latin-1 letters
  // stay as they are; 0xFFFF is passed through instead of looked up.
  if (unit < 0x100) return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
  return unit == 0xFFFF ? unit : details::upper_unit(unit);
}

}  // namespace

std::u16string utf8_to_utf16(const char* data, std::size_t size) { return babel::utf8_to_utf16le(data, size); }

std::u16string utf8_to_utf16_replacing(std::string_view text) {
  return babel::utf8_to_utf16le_replacing(text.data(), text.size());
}

std::string utf16_to_utf8(const char16_t* data, std::size_t count) { return babel::utf16le_to_utf8(data, count); }

std::string convert_to_string(std::size_t size, const void* data, std::string_view source, std::string_view target) {
  return Convert<std::string>(size, data, source, target);
}

std::string to_utf8(const void* data, std::size_t size, std::string_view source) {
  return convert_to_string(size, data, source, "UTF-8");
}

std::u16string convert_to_wstring(std::size_t size, const void* data, std::string_view source,
                                  std::string_view target) {
  // UTF-8 to UTF-16LE skips the measuring converter and uses the direct decoder.
  if (babel::names_utf8(source) && babel::names_utf16le(target)) {
    return babel::utf8_to_utf16le(static_cast<const char*>(data), size);
  }
  return Convert<std::u16string>(size, data, source, target);
}

std::string to_lower(const char* data, std::size_t size) {
  return MapCase<lower_case_unit>(data, size);
}

std::string to_upper(const char* data, std::size_t size) {
  return MapCase<UpperCaseUnit>(data, size);
}

}  // namespace zn1cutils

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
  String result(measured / sizeof(typename String::value_type), typename String::value_type());
  if (measured != 0) {
    const std::size_t room = result.size() * sizeof(typename String::value_type);
    if (converter.convert(size, data, room, result.data()) == babel::Converter::kNoRoom) {
      throw std::runtime_error("insufficient buffer");
    }
  }
  return result;
}

template <char16_t (*MapAbove0xFF)(char16_t), char16_t From, char16_t To>
std::string MapCase(const char* data, std::size_t size) {
  std::u16string units = utf8_to_utf16(data, size);
  for (char16_t& unit : units) {
    if (unit < 0x100) {
      if (unit >= From && unit <= From + 25) unit = static_cast<char16_t>(unit - From + To);
    } else if (unit != 0xFFFF) {
      unit = MapAbove0xFF(unit);
    }
  }
  return utf16_to_utf8(units.data(), units.size());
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
  if (babel::names_utf8(source) && babel::names_utf16le(target)) {
    return babel::utf8_to_utf16le(static_cast<const char*>(data), size);
  }
  return Convert<std::u16string>(size, data, source, target);
}

std::string to_lower(const char* data, std::size_t size) {
  return MapCase<details::lower_unit, u'A', u'a'>(data, size);
}

std::string to_upper(const char* data, std::size_t size) {
  return MapCase<details::upper_unit, u'a', u'A'>(data, size);
}

}  // namespace zn1cutils

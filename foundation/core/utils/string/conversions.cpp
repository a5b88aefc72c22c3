#include "foundation/core/utils/string/conversions.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "foundation/core/utils/string/comparers.h"
#include "foundation/iostreams/base64_transform.h"
#include "foundation/iostreams/hex_transform.h"

namespace core::utils::string {
namespace {

// Transforms take at most UINT_MAX elements per piece.
template <typename In, typename Transform>
void Run(Transform& transform, const In* data, std::size_t count, const iostreams::Sink& sink) {
  constexpr std::size_t kPiece = std::numeric_limits<unsigned int>::max() / 4 * 3;
  do {
    const std::size_t n = count < kPiece ? count : kPiece;
    transform.transform(data, static_cast<unsigned int>(n), sink);
    data += n;
    count -= n;
  } while (count > 0);
  transform.finish(sink);
}

}  // namespace

std::string ToHex(const std::byte* data, std::size_t count) {
  std::string text;
  text.reserve(2 * count);
  iostreams::ToHexTransform<std::byte> transform;
  Run(transform, data, count, [&text](const char* out, unsigned int n) { text.append(out, n); });
  return text;
}

std::string ToBase64(const std::byte* data, std::size_t count) {
  std::string text;
  text.reserve(4 * ((count + 2) / 3));
  iostreams::ToBase64Transform<std::byte> transform;
  Run(transform, data, count, [&text](const char* out, unsigned int n) { text.append(out, n); });
  return text;
}

std::vector<std::byte> FromBase64(const char* text, std::size_t length) {
  std::vector<std::byte> bytes;
  iostreams::FromBase64Transform<char> transform;
  Run(transform, text, length, [&bytes](const char* out, unsigned int n) {
    const auto* first = reinterpret_cast<const std::byte*>(out);
    bytes.insert(bytes.end(), first, first + n);
  });
  return bytes;
}

namespace {

// Fixed notation with up to three decimals, with the digits to_chars would
// write, for the amounts and quantities that documents carry by the
// thousand. A finite double below 2^53 is m * 2^e exactly, with m below 2^53
// and e at most 0, so m * 10^3 fits 64 bits and the decimal is rounded from
// the exact value (to nearest, ties to even) by integer arithmetic. The text
// is written whole at `out`: no minus sign when it rounds to zero, and
// unless `keep_trailing_zeros` no zeros at the end of the fraction. Its end,
// or nothing for anything else.
char* ShortFixed(char* out, double value, int precision, bool keep_trailing_zeros) {
  static constexpr std::uint64_t kScales[] = {1, 10, 100, 1000};
  if (precision > 3) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0x7FF) return nullptr;
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  // A subnormal is its fraction times 2^-1074, a normal number the fraction
  // with its hidden bit times 2^(biased - 1075).
  const std::uint64_t mantissa = biased == 0 ? bits & kFraction : (bits & kFraction) | (kFraction + 1);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  if (shift < 0) return nullptr;  // 2^53 and up
  const std::uint64_t scale = kScales[precision];
  std::uint64_t scaled = 0;
  if (shift == 0) {
    scaled = mantissa * scale;
  } else if (shift < 64) {
    const std::uint64_t exact = mantissa * scale;
    scaled = exact >> shift;
    const std::uint64_t rest = exact & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
  }  // else below half of the last digit: 0
  // Divided by constants, which compile to multiplications.
  std::uint64_t whole = scaled;
  std::uint64_t fraction = 0;
  switch (precision) {
    case 1:
      whole = scaled / 10;
      fraction = scaled % 10;
      break;
    case 2:
      whole = scaled / 100;
      fraction = scaled % 100;
      break;
    case 3:
      whole = scaled / 1000;
      fraction = scaled % 1000;
      break;
  }
  if (scaled != 0 && (bits >> 63) != 0) *out++ = '-';
  out = std::to_chars(out, out + 20, whole).ptr;
  if (precision == 0) return out;
  // The fraction's digits after the point, the zeros at their end then cut
  // off, the point with them when nothing is left.
  *out = '.';
  const auto digit = [](std::uint64_t value) { return static_cast<char>('0' + value); };
  switch (precision) {
    case 1:
      out[1] = digit(fraction);
      break;
    case 2:
      out[1] = digit(fraction / 10);
      out[2] = digit(fraction % 10);
      break;
    case 3:
      out[1] = digit(fraction / 100);
      out[2] = digit(fraction / 10 % 10);
      out[3] = digit(fraction % 10);
      break;
  }
  if (keep_trailing_zeros) return out + 1 + precision;
  while (precision > 0 && out[precision] == '0') --precision;
  return precision == 0 ? out : out + 1 + precision;
}

}  // namespace

std::string DoubleToString(double value, int precision, bool keep_trailing_zeros) {
  if (precision < 0) precision = 0;
  if (precision > 60) precision = 60;
  char buffer[400];  // the longest fixed form of a double with up to 60 digits after the point
  if (const char* end = ShortFixed(buffer, value, precision, keep_trailing_zeros))
    return std::string(buffer, static_cast<std::size_t>(end - buffer));
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
  if (written.ec != std::errc()) return std::string();
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  // A value that rounds to zero is written without its sign: a running total
  // left at -1e-15 by binary fractions is 0, not "-0".
  if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string_view::npos) text.remove_prefix(1);
  if (keep_trailing_zeros || text.find('.') == std::string_view::npos) return std::string(text);
  text = text.substr(0, text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.remove_suffix(1);
  return std::string(text);
}

bool IsFixedForm(std::string_view text, int precision) {
  if (precision < 0 || precision > 3) return false;
  std::size_t at = 0;
  if (!text.empty() && text[0] == '-') at = 1;
  const std::size_t whole = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t wholeDigits = at - whole;
  if (wholeDigits == 0 || wholeDigits + static_cast<std::size_t>(precision) > 15) return false;
  if (wholeDigits > 1 && text[whole] == '0') return false;
  if (at == text.size()) return whole == 0 || wholeDigits > 1 || text[whole] != '0';  // "-0" is written "0"
  if (text[at] != '.') return false;
  const std::size_t fraction = ++at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t fractionDigits = at - fraction;
  return at == text.size() && fractionDigits != 0 && fractionDigits <= static_cast<std::size_t>(precision) &&
         text.back() != '0';
}

std::optional<unsigned int> GetCodePage(std::string_view name) {
  static constexpr std::pair<std::string_view, unsigned int> kCodePages[] = {
      {"utf-8", 65001},    {"windows-1251", 1251}, {"cp1251", 1251},     {"koi8-r", 20866},
      {"cp866", 866},      {"utf-16", 1200},       {"utf-16be", 1201},   {"x-mac-cyrillic", 10007},
      {"utf-32", 12000},   {"utf-32be", 12001},    {"koi8-u", 21866},    {"utf-7", 65000},
  };
  const CaseInsensitiveComparer comparer(name);
  for (const auto& [row, code_page] : kCodePages)
    if (comparer.Equals(row)) return code_page;
  return std::nullopt;
}

}  // namespace core::utils::string

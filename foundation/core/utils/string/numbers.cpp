#include "foundation/core/utils/string/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace core::utils::string {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsSign(char c) { return c == '+' || c == '-'; }

// Skips the blanks and the sign; true for a minus.
bool SkipBlanksAndSign(const char*& at, const char* end) {
  while (at != end && IsBlank(*at)) ++at;
  if (at == end || !IsSign(*at)) return false;
  return *at++ == '-';
}

[[noreturn]] void InvalidStod() { throw std::invalid_argument("invalid stod argument"); }

}  // namespace

double Stod(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = SkipBlanksAndSign(at, end);
  // from_chars takes a minus of its own, which must not make a second sign.
  if (at != end && IsSign(*at)) InvalidStod();
  double value = 0.0;
  if (end - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
    // Without hexadecimal digits after it, "0x" reads as the zero before the x.
    if (end - at > 2 && !IsSign(at[2])) {
      const auto result = std::from_chars(at + 2, end, value, std::chars_format::hex);
      if (result.ec == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
      if (result.ec != std::errc()) value = 0.0;
    }
  } else {
    const auto result = std::from_chars(at, end, value);
    if (result.ec == std::errc::invalid_argument) InvalidStod();
    if (result.ec == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
  }
  // The standard conversion also reports a result that underflows into the
  // subnormal range.
  if (value != 0.0 && std::fabs(value) < std::numeric_limits<double>::min())
    throw std::out_of_range("stod argument out of range");
  return negative ? -value : value;
}

double Stod(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit > 0x7F) break;
    ascii.push_back(static_cast<char>(unit));
  }
  return Stod(std::string_view(ascii));
}

int Stoi(std::string_view text) {
  // Up to nine plain digits, the common case, read as below would read them.
  if (!text.empty() && text.size() <= 9) {
    int value = 0;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
      const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + static_cast<int>(digit);
    }
    if (at == text.size()) return value;
  }
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = SkipBlanksAndSign(at, end);
  if (at == end || *at < '0' || *at > '9') throw std::invalid_argument("invalid stoi argument");
  long long value = 0;
  const auto result = std::from_chars(at, end, value);
  const long long signedValue = negative ? -value : value;
  if (result.ec == std::errc::result_out_of_range || signedValue < std::numeric_limits<int>::min() ||
      signedValue > std::numeric_limits<int>::max())
    throw std::out_of_range("stoi argument out of range");
  return static_cast<int>(signedValue);
}

}  // namespace core::utils::string

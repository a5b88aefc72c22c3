#pragma once

// Well-formed UTF-8 as the converter from UTF-8 accepts it: no stray,
// overlong or truncated sequence, no encoded surrogate, nothing past
// U+10FFFF. Such text converts from UTF-8 to UTF-8 unchanged, so the readers
// skip the converter for it and leave every other text to the converter and
// its errors.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace core::zendra::content::utf8 {

// Decodes the sequence at `p` into `c` and moves past it; false, with `p`
// unmoved, for an ill-formed one or one cut short by `end`.
inline bool Next(const unsigned char*& p, const unsigned char* end, char32_t& c) {
  const unsigned char lead = *p;
  if (lead < 0x80) {
    c = lead;
    ++p;
    return true;
  }
  // The second byte's range narrows for E0, ED, F0 and F4 (overlong forms,
  // surrogates, past U+10FFFF).
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return false;
  for (std::size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return false;
    c = (c << 6) | (p[k] & 0x3F);
  }
  p += length;
  return true;
}

inline bool IsWellFormed(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  // Eight bytes at a time: a run of ASCII is skipped whole; otherwise its
  // characters are checked one by one, a two-byte form (Cyrillic) by its
  // lead's range and one continuation byte. A character may end past the
  // eight bytes.
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080ull) == 0) {
      p += 8;
      continue;
    }
    for (const auto stop = p + 8; p < stop;) {
      const unsigned char lead = *p;
      char32_t c;
      if (lead < 0x80)
        ++p;
      else if (static_cast<unsigned char>(lead - 0xC2) < 0x1E && (p[1] & 0xC0) == 0x80)
        p += 2;
      else if (!Next(p, end, c))
        return false;
    }
  }
  for (char32_t c; p < end;)
    if (!Next(p, end, c)) return false;
  return true;
}

}  // namespace core::zendra::content::utf8

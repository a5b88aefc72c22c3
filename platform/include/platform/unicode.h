#pragma once

// The one converter between UTF-8 and UTF-16 (native-endian char16_t units),
// used by the platform layer and by every layer above it. Header-only, so that
// the hot loops inline into their callers and nothing beyond the platform's
// C functions is exported from libzplatform.so.
//
// Ill-formed input is either replaced or rejected:
//   Replace  every ill-formed UTF-8 sequence and every lone surrogate becomes
//            U+FFFD; the conversion always succeeds.
//   Reject   the conversion stops at the first ill-formed piece and reports
//            it, with the classification of the C library's iconv: Truncated
//            when the input ends inside a sequence whose bytes so far could
//            still begin one (a UTF-8 lead of 0xC2-0xFD followed only by
//            continuation bytes; a high surrogate as the last unit), Invalid
//            for everything else (a stray or 0xC0/0xC1/0xFE/0xFF byte, an overlong
//            form, an encoded surrogate, a value past U+10FFFF, a lead cut
//            short by a non-continuation byte, a lone low surrogate, a high
//            surrogate not followed by a low one).
// Nothing is stripped or added: a byte-order mark is an ordinary character.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zplatform::unicode {

enum class IllFormed { Replace, Reject };

enum class Status { Ok, Invalid, Truncated };

struct Outcome {
  Status status;
  std::size_t written;  // units or bytes written before the end or the failure
};

namespace details {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

inline std::uint64_t Load8(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The number of bytes whose high bit `marks` has set.
inline std::size_t CountMarked(std::uint64_t marks) noexcept {
  return static_cast<std::size_t>(((marks >> 7) * kOnes) >> 56);
}

constexpr bool IsContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

inline char* PutUtf8(char* out, char32_t c) noexcept {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

inline char16_t* PutUtf16(char16_t* out, char32_t c) noexcept {
  if (c < 0x10000) {
    *out++ = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 | (c >> 10));
    *out++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
  return out;
}

}  // namespace details

// The UTF-16 units that well-formed UTF-8 gives. A Reject conversion never
// writes more, whatever the input; a Replace conversion may write up to `size`.
inline std::size_t Utf16Count(const char* in, std::size_t size) noexcept {
  // One unit per byte that is not a continuation byte, one more per four-byte lead.
  std::size_t continuations = 0, fourByteLeads = 0, i = 0;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t w = details::Load8(in + i);
    if ((w & details::kHighBits) == 0) continue;
    continuations += details::CountMarked(w & ~(w << 1) & details::kHighBits);
    fourByteLeads += details::CountMarked(w & (w << 1) & (w << 2) & (w << 3) & details::kHighBits);
  }
  for (; i < size; ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    continuations += details::IsContinuation(b);
    fourByteLeads += b >= 0xF0;
  }
  return size - continuations + fourByteLeads;
}

// The UTF-8 bytes that well-formed UTF-16 gives. A Reject conversion never
// writes more; a Replace conversion may write up to 3 * count.
inline std::size_t Utf8Count(const char16_t* in, std::size_t count) noexcept {
  std::size_t bytes = count;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = in[i];
    // A surrogate counts two, so that a pair counts the four bytes it gives.
    bytes += (u >= 0x80) + (u >= 0x800 && (u < 0xD800 || u > 0xDFFF));
  }
  return bytes;
}

// Converts `size` bytes into `out`, which has room for the units the mode may
// write (see Utf16Count).
inline Outcome Utf8ToUtf16(const char* in, std::size_t size, char16_t* out, IllFormed mode) noexcept {
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  char16_t* const start = out;
  std::size_t i = 0;
  while (i < size) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= size) {
      const std::uint64_t w = details::Load8(in + i);
      if ((w & details::kHighBits) != 0) break;
      for (int k = 0; k < 8; ++k) out[k] = static_cast<char16_t>((w >> (8 * k)) & 0x7F);
      out += 8;
      i += 8;
    }
    if (i >= size) break;
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      *out++ = lead;
      ++i;
      continue;
    }
    // The common two-byte case (Cyrillic among it) first.
    if (lead >= 0xC2 && lead < 0xE0 && i + 1 < size && details::IsContinuation(static_cast<unsigned char>(in[i + 1]))) {
      *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3F));
      i += 2;
      continue;
    }
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0) {
      if (mode == IllFormed::Reject) {
        // iconv still reads 0xF8-0xFB and 0xFC-0xFD as the leads of the old
        // five- and six-byte forms: cut short by the end, they are truncated.
        const std::size_t old = lead >= 0xF8 && lead <= 0xFB ? 5 : lead == 0xFC || lead == 0xFD ? 6 : 0;
        std::size_t taken = 1;
        while (i + taken < size && details::IsContinuation(static_cast<unsigned char>(in[i + taken]))) ++taken;
        const bool truncated = i + taken == size && taken < old;
        return {truncated ? Status::Truncated : Status::Invalid, static_cast<std::size_t>(out - start)};
      }
      *out++ = 0xFFFD;
      ++i;
      continue;
    }
    char32_t c = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    std::size_t taken = 1;
    while (taken < length && i + taken < size && details::IsContinuation(static_cast<unsigned char>(in[i + taken]))) {
      c = (c << 6) | (static_cast<unsigned char>(in[i + taken]) & 0x3F);
      ++taken;
    }
    const bool valid = taken == length && c >= kMinimum[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!valid && mode == IllFormed::Reject) {
      // 0xC0 and 0xC1 can only begin an overlong form, cut short or not.
      const bool truncated = taken < length && i + taken == size && lead >= 0xC2;
      return {truncated ? Status::Truncated : Status::Invalid, static_cast<std::size_t>(out - start)};
    }
    out = details::PutUtf16(out, valid ? c : 0xFFFD);
    i += taken;
  }
  return {Status::Ok, static_cast<std::size_t>(out - start)};
}

// Converts `count` units into `out`, which has room for the bytes the mode
// may write (see Utf8Count).
inline Outcome Utf16ToUtf8(const char16_t* in, std::size_t count, char* out, IllFormed mode) noexcept {
  char* const start = out;
  std::size_t i = 0;
  while (i < count) {
    // Runs of ASCII, four units at a time.
    while (i + 4 <= count) {
      std::uint64_t w;
      std::memcpy(&w, in + i, sizeof w);
      if ((w & 0xFF80FF80FF80FF80ull) != 0) break;
      for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(w >> (16 * k));
      out += 4;
      i += 4;
    }
    if (i >= count) break;
    char32_t c = in[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < count && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else if (mode == IllFormed::Reject) {
        const bool truncated = c <= 0xDBFF && i + 1 == count;
        return {truncated ? Status::Truncated : Status::Invalid, static_cast<std::size_t>(out - start)};
      } else {
        c = 0xFFFD;
      }
    }
    out = details::PutUtf8(out, c);
    ++i;
  }
  return {Status::Ok, static_cast<std::size_t>(out - start)};
}

}  // namespace zplatform::unicode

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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zplatform::unicode {

// Units are read and words stored in the machine's byte order: UTF-16LE.
static_assert(std::endian::native == std::endian::little);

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

// Byte offsets of four one- or two-byte characters, by the mask of the
// two-byte ones, and the bytes they take.
struct ShortUnitOffsets {
  std::uint8_t at[4];
  std::uint8_t total;
};

constexpr auto kShortUnitOffsets = [] {
  struct Table {
    ShortUnitOffsets of[16];
  } table{};
  for (unsigned mask = 0; mask < 16; ++mask) {
    unsigned offset = 0;
    for (unsigned k = 0; k < 4; ++k) {
      table.of[mask].at[k] = static_cast<std::uint8_t>(offset);
      offset += 1 + ((mask >> k) & 1);
    }
    table.of[mask].total = static_cast<std::uint8_t>(offset);
  }
  return table;
}();

// Writes the UTF-8 of four units below U+0800, held in the lanes of `w`, and
// returns its length. Each lane stores two bytes, so a one-byte character
// leaves a spare byte after it, which the next lane overwrites; the caller
// has room for one byte past the last.
inline std::size_t EncodeShortUnits(std::uint64_t w, char* out) noexcept {
  constexpr std::uint64_t kLane = 0x0001000100010001ull;
  // Two-byte form of each lane: lead in the low byte, continuation above.
  const std::uint64_t pairs = ((w >> 6) & (0x1F * kLane)) | (0xC0 * kLane) | (((w & (0x3F * kLane)) | (0x80 * kLane)) << 8);
  // 1 in each lane at or above U+0080 (bits 7-10 not all clear).
  const std::uint64_t two = ((((w >> 7) & (0xF * kLane)) + 0xF * kLane) >> 4) & kLane;
  const std::uint64_t mask = two * 0xFFFF;
  const std::uint64_t lanes = (pairs & mask) | (w & ~mask);
  // The lanes' flags gathered into bits 48-51.
  const unsigned index = static_cast<unsigned>((two * ((1ull << 48) | (1ull << 33) | (1ull << 18) | (1ull << 3))) >> 48) & 0xF;
  const ShortUnitOffsets& offsets = kShortUnitOffsets.of[index];
  for (int k = 0; k < 4; ++k) {
    const auto lane = static_cast<std::uint16_t>(lanes >> (16 * k));
    std::memcpy(out + offsets.at[k], &lane, sizeof lane);
  }
  return offsets.total;
}

#if defined(__SSE2__)
// Sixteen bytes that begin at a character and hold only one- and two-byte
// characters: each byte's candidate unit (a lead joined with the byte after
// it) is computed in two registers, and the candidates of the bytes that are
// not continuations are kept in order. Reads a seventeenth byte. Returns the
// bytes taken: 16, or 15 when the last byte is a lead; 0 when the block holds
// anything else, which the caller then converts by the general path.
inline std::size_t ShortBlockToUtf16(const char* in, char16_t*& out) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  // All ASCII (ids, numbers, most names): widened as is, without the
  // candidates and the per-unit compaction below.
  if (_mm_movemask_epi8(v) == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    out += 16;
    return 16;
  }
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
  const __m128i leadBytes = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                           _mm_set1_epi8(static_cast<char>(0xC0)));
  const auto leads = static_cast<unsigned>(_mm_movemask_epi8(leadBytes));
  const auto continuations = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))), _mm_set1_epi8(static_cast<char>(0x80)))));
  const auto ascii = ~static_cast<unsigned>(_mm_movemask_epi8(v)) & 0xFFFFu;
  // 0xC0 and 0xC1 begin only overlong forms.
  const auto overlong = static_cast<unsigned>(_mm_movemask_epi8(
                            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x1E)), _mm_setzero_si128()))) &
                        leads;
  if ((ascii | leads | continuations) != 0xFFFFu || overlong != 0) return 0;
  // A lead in the last byte is left for the next block; every other lead has
  // its continuation right after it, and no continuation stands alone.
  const unsigned taken = (leads & 0x8000u) != 0 ? 15 : 16;
  if (((leads & 0x7FFFu) << 1) != continuations) return 0;

  const __m128i zero = _mm_setzero_si128();
  const __m128i low5 = _mm_set1_epi16(0x1F), low6 = _mm_set1_epi16(0x3F);
  alignas(16) char16_t candidates[16];
  for (int half = 0; half < 2; ++half) {
    const __m128i b = half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
    const __m128i n = half == 0 ? _mm_unpacklo_epi8(next, zero) : _mm_unpackhi_epi8(next, zero);
    const __m128i lead = half == 0 ? _mm_unpacklo_epi8(leadBytes, leadBytes) : _mm_unpackhi_epi8(leadBytes, leadBytes);
    const __m128i joined = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, low5), 6), _mm_and_si128(n, low6));
    _mm_store_si128(reinterpret_cast<__m128i*>(candidates + 8 * half),
                    _mm_or_si128(_mm_and_si128(lead, joined), _mm_andnot_si128(lead, b)));
  }
  char16_t* to = out;
  for (unsigned keep = ~continuations & ((1u << taken) - 1); keep != 0; keep &= keep - 1) {
    *to++ = candidates[std::countr_zero(keep)];
  }
  out = to;
  return taken;
}
#endif

}  // namespace details

// The UTF-16 units that well-formed UTF-8 gives. A Reject conversion never
// writes more, whatever the input; a Replace conversion may write up to `size`.
inline std::size_t Utf16Count(const char* in, std::size_t size) noexcept {
  // One unit per byte that is not a continuation byte, one more per four-byte lead.
  std::size_t continuations = 0, fourByteLeads = 0, i = 0;
#if defined(__SSE2__)
  // Per-byte counters, summed before any of them can pass 255.
  while (i + 16 <= size) {
    __m128i conts = _mm_setzero_si128(), leads = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      conts = _mm_sub_epi8(conts, _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                                                 _mm_set1_epi8(static_cast<char>(0x80))));
      leads = _mm_sub_epi8(leads, _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF0))), v));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_sad_epu8(conts, zero), l = _mm_sad_epu8(leads, zero);
    continuations += static_cast<std::size_t>(_mm_cvtsi128_si32(c) + _mm_cvtsi128_si32(_mm_srli_si128(c, 8)));
    fourByteLeads += static_cast<std::size_t>(_mm_cvtsi128_si32(l) + _mm_cvtsi128_si32(_mm_srli_si128(l, 8)));
  }
#endif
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
  // Three bytes per unit, one less below U+0800 and for a surrogate (a pair
  // gives four), one less again below U+0080.
  std::size_t bytes = 3 * count, i = 0;
#if defined(__SSE2__)
  // Per-lane deductions of at most 2 a round, summed long before they overflow.
  while (i + 8 <= count) {
    __m128i less = _mm_setzero_si128();
    for (int round = 0; round < 8192 && i + 8 <= count; ++round, i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i top5 = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
      const __m128i below800 = _mm_cmpeq_epi16(top5, _mm_setzero_si128());
      const __m128i surrogate = _mm_cmpeq_epi16(top5, _mm_set1_epi16(static_cast<short>(0xD800)));
      const __m128i below80 =
          _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
      less = _mm_add_epi16(less, _mm_add_epi16(_mm_add_epi16(below800, surrogate), below80));
    }
    // The lanes hold negative deductions; widen them pairwise and add up.
    const __m128i sums = _mm_madd_epi16(less, _mm_set1_epi16(1));
    alignas(16) std::int32_t parts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(parts), sums);
    bytes -= static_cast<std::size_t>(-(static_cast<std::int64_t>(parts[0]) + parts[1] + parts[2] + parts[3]));
  }
#endif
  for (; i < count; ++i) {
    const char16_t u = in[i];
    bytes -= (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) + (u < 0x80);
  }
  return bytes;
}

// Converts `size` bytes into `out`, which has room for the units the mode may
// write (see Utf16Count).
inline Outcome Utf8ToUtf16(const char* in, std::size_t size, char16_t* out, IllFormed mode) noexcept {
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  char16_t* const start = out;
  std::size_t i = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
#if defined(__SSE2__)
  std::size_t nextBlockTry = 0;  // after a block that did not fit, the next try waits 16 bytes
#endif
  while (i < size) {
#if defined(__SSE2__)
    if (i >= nextBlockTry && i + 16 < size) {
      if (const std::size_t taken = details::ShortBlockToUtf16(in + i, out)) {
        i += taken;
        continue;
      }
      nextBlockTry = i + 16;
    }
#endif
    // Eight bytes at a time while a byte follows them: a block of ASCII is
    // copied; any other is taken character by character, without a branch
    // between one- and two-byte characters, until one needs the general path.
    if (i + 8 < size) {
      const std::uint64_t w = details::Load8(in + i);
      if ((w & details::kHighBits) == 0) {
        for (int k = 0; k < 8; ++k) out[k] = static_cast<char16_t>((w >> (8 * k)) & 0x7F);
        out += 8;
        i += 8;
        continue;
      }
      // Four well-formed two-byte characters (a run of Cyrillic): each 16-bit
      // lane holds a lead of 0xC2-0xDF below a continuation byte.
      if ((w & 0xC0E0C0E0C0E0C0E0ull) == 0x80C080C080C080C0ull &&
          (((w & 0x001E001E001E001Eull) + 0x7FFF7FFF7FFF7FFFull) & 0x8000800080008000ull) == 0x8000800080008000ull) {
        const std::uint64_t units = ((w & 0x001F001F001F001Full) << 6) | ((w >> 8) & 0x003F003F003F003Full);
        std::memcpy(out, &units, sizeof units);
        out += 4;
        i += 8;
        continue;
      }
      const std::size_t blockEnd = i + 8;
      while (i < blockEnd) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1];
        const unsigned two = b0 >> 7;
        const unsigned wellFormed = static_cast<unsigned>(b0 < 0x80) |
                                    (static_cast<unsigned>(b0 - 0xC2u < 0x1Eu) & static_cast<unsigned>((b1 & 0xC0u) == 0x80u));
        if (wellFormed == 0) break;
        *out++ = static_cast<char16_t>(two != 0 ? ((b0 & 0x1F) << 6) | (b1 & 0x3F) : b0);
        i += 1 + two;
      }
      if (i >= blockEnd) continue;
    }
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
    // Four units at a time while a unit follows them (so that the last
    // one-byte character of a block may write a spare byte): a block of ASCII
    // is copied; a block of one- and two-byte characters is encoded lane by
    // lane in one word and each lane stored at its offset, without a branch
    // per character; any other block leaves one unit to the general path.
    if (i + 4 < count) {
      std::uint64_t w;
      std::memcpy(&w, in + i, sizeof w);
      if ((w & 0xFF80FF80FF80FF80ull) == 0) {
        for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(w >> (16 * k));
        out += 4;
        i += 4;
        continue;
      }
      if ((w & 0xF800F800F800F800ull) == 0) {
        out += details::EncodeShortUnits(w, out);
        i += 4;
        continue;
      }
    }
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

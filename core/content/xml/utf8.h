#pragma once

// Well-formed UTF-8 as the converter from UTF-8 accepts it: no stray,
// overlong or truncated sequence, no encoded surrogate, nothing past
// U+10FFFF. Such text converts from UTF-8 to UTF-8 unchanged, so the readers
// skip the converter for it and leave every other text to the converter and
// its errors.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZENDRA_UTF8_AVX2 1
#endif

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

// A step of 64 bytes that the vectors did not pass, read character by
// character from the lead it may have to finish (`leadBefore`, the byte just
// before it); `p` ends past the step, or past a sequence that crosses its end.
inline bool DecodeStep(const unsigned char*& p, const unsigned char* end, bool leadBefore) {
  const auto stop = p + 64;
  if (leadBefore) --p;
  for (char32_t c; p < stop;)
    if (!Next(p, end, c)) return false;
  return true;
}

#ifdef ZENDRA_UTF8_AVX2
// Whether the processor and the system run AVX2; asked once (and safely
// from a static constructor too, hence the explicit init).
inline bool HasWideSteps() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
}

// The sixty-four-byte steps of IsWellFormed below in two 32-byte vectors:
// the same masks, each vector's leads moved up one byte across its two
// halves. `carry` is the lead that ended the bytes before, as there, and
// the one that ends the steps on return; `p` is past the last whole step.
__attribute__((target("avx2"))) inline bool WellFormedWideSteps(const unsigned char*& p, const unsigned char* end,
                                                                  std::uint64_t& carry) {
  const __m256i kContinuation = _mm256_set1_epi8(-64);
  const __m256i kToLead = _mm256_set1_epi8(-66);
  const __m256i kLead = _mm256_set1_epi8(-98);
  constexpr unsigned kLast = 0x80000000u;
  // Only the last byte of the leads before is ever read.
  __m256i leads = carry != 0 ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
  while (end - p >= 64) {
    const __m256i bytes[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
    if (_mm256_movemask_epi8(_mm256_or_si256(bytes[0], bytes[1])) == 0 &&
        (static_cast<unsigned>(_mm256_movemask_epi8(leads)) & kLast) == 0) {
      p += 64;
      continue;
    }
    const __m256i before = leads;
    __m256i wrong = _mm256_setzero_si256();
    for (const __m256i& vector : bytes) {
      const __m256i continuation = _mm256_cmpgt_epi8(kContinuation, vector);
      const __m256i lead = _mm256_cmpgt_epi8(kLead, _mm256_add_epi8(vector, kToLead));
      const __m256i due = _mm256_alignr_epi8(lead, _mm256_permute2x128_si256(leads, lead, 0x21), 15);
      const __m256i other = _mm256_andnot_si256(_mm256_or_si256(continuation, lead), vector);
      wrong = _mm256_or_si256(wrong, _mm256_or_si256(_mm256_xor_si256(continuation, due), other));
      leads = lead;
    }
    if (_mm256_movemask_epi8(wrong) == 0) {
      p += 64;
      continue;
    }
    if (!DecodeStep(p, end, (static_cast<unsigned>(_mm256_movemask_epi8(before)) & kLast) != 0)) return false;
    leads = _mm256_setzero_si256();
  }
  carry = (static_cast<unsigned>(_mm256_movemask_epi8(leads)) & kLast) != 0 ? 0x80 : 0;
  return true;
}
#else
inline bool HasWideSteps() { return false; }
#endif

// `wide` takes the 32-byte vectors where the processor has them; only a
// test asks for the narrower steps on such a processor.
inline bool IsWellFormed(std::string_view text, bool wide) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  // Eight bytes at a time as one little-endian word, each byte's top bits
  // turned into masks: text of ASCII and two-byte forms (Cyrillic) is right
  // when every lead of a two-byte form (C2-DF) is followed by a continuation
  // byte and every continuation byte follows such a lead. `carry` is the lead
  // that ended the word before, its continuation due first in this one. A
  // word with any other lead (C0, C1, E0 and up) is read character by
  // character, from the lead it may have to finish.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t carry = 0;
#ifdef ZENDRA_UTF8_AVX2
    if (wide && end - p >= 64 && !WellFormedWideSteps(p, end, carry)) return false;
#else
    (void)wide;
#endif
#ifdef __SSE2__
    // The same, sixty-four bytes a step in four vectors, with masks taken
    // from signed byte comparisons: continuation bytes (80-BF) are -128..-65,
    // and the two-byte leads (C2-DF) are the bytes that adding -66 moves to
    // -128..-99. The leads moved up one byte, the last one of the vector
    // before coming in first, must be the continuation bytes, and no other
    // byte may have its top bit set; a step that fails either is read
    // character by character, from the lead it may have to finish.
    const __m128i kContinuation = _mm_set1_epi8(-64);
    const __m128i kToLead = _mm_set1_epi8(-66);
    const __m128i kLead = _mm_set1_epi8(-98);
    // Of the vector before: only its last byte is ever read.
    __m128i leads = carry != 0 ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    while (end - p >= 64) {
      __m128i bytes[4];
      for (int k = 0; k < 4; ++k) bytes[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i carried = _mm_srli_si128(leads, 15);
      const __m128i any = _mm_or_si128(_mm_or_si128(bytes[0], bytes[1]), _mm_or_si128(bytes[2], bytes[3]));
      if (_mm_movemask_epi8(_mm_or_si128(any, carried)) == 0) {
        p += 64;
        continue;
      }
      const __m128i before = leads;
      __m128i wrong = _mm_setzero_si128();
      for (int k = 0; k < 4; ++k) {
        const __m128i continuation = _mm_cmplt_epi8(bytes[k], kContinuation);
        const __m128i lead = _mm_cmplt_epi8(_mm_add_epi8(bytes[k], kToLead), kLead);
        const __m128i due = _mm_or_si128(_mm_slli_si128(lead, 1), _mm_srli_si128(leads, 15));
        const __m128i other = _mm_andnot_si128(_mm_or_si128(continuation, lead), bytes[k]);
        wrong = _mm_or_si128(wrong, _mm_or_si128(_mm_xor_si128(continuation, due), other));
        leads = lead;
      }
      if (_mm_movemask_epi8(wrong) == 0) {
        p += 64;
        continue;
      }
      if (!DecodeStep(p, end, (_mm_movemask_epi8(before) & 0x8000) != 0)) return false;
      leads = _mm_setzero_si128();
    }
    carry = (_mm_movemask_epi8(leads) & 0x8000) != 0 ? 0x80 : 0;
#endif
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t lead = word & (word << 1) & kHigh;
      const std::uint64_t continuation = word & ~(word << 1) & kHigh;
      const std::uint64_t longer = lead & (word << 2);
      const std::uint64_t overlong = lead & ~((word & 0x1E1E1E1E1E1E1E1Eull) + 0x7F7F7F7F7F7F7F7Full);
      if ((longer | overlong) == 0) {
        if (((lead << 8) | carry) != continuation) return false;
        carry = lead >> 56;
        p += 8;
        continue;
      }
      const auto stop = p + 8;
      if (carry != 0) --p;
      carry = 0;
      for (char32_t c; p < stop;)
        if (!Next(p, end, c)) return false;
    }
    if (carry != 0) --p;
  }
  for (char32_t c; p < end;)
    if (!Next(p, end, c)) return false;
  return true;
}

inline bool IsWellFormed(std::string_view text) { return IsWellFormed(text, text.size() >= 64 && HasWideSteps()); }

}  // namespace core::zendra::content::utf8

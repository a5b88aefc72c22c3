#pragma once

// The frame every title reader works in: the bytes are loaded once with
// LoadXml, each "Документ" child of the root element is handed to the
// title's reader in document order, and names and values are matched and
// converted by the helpers below.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/core/utils/datetime.h"

namespace core::zendra::content {

// A "Документ" element and the encoding of its names and values (the
// converter's name, as pointer and length).
using TitleDocumentReader =
    std::function<void(const pugi::xml_node& document, const char* encoding, std::size_t encodingLength)>;

// Loads `size` bytes and runs `readDocument` on every "Документ" child of the
// root element, whatever the root is called. Bytes that do not parse (empty,
// truncated, not XML) raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; a well-formed
// document without "Документ" reads nothing. Converter errors propagate.
void ReadTitleXml(const void* data, std::size_t size, const TitleDocumentReader& readDocument);

// The name converted to UTF-16 equals `expected` exactly (case counts,
// nothing trimmed).
bool XmlNameIs(const char* name, std::string_view encoding, std::u16string_view expected);
// An element node whose name is `expected`, as XmlNameIs compares it.
bool XmlElementIs(const pugi::xml_node& node, std::string_view encoding, std::u16string_view expected);
// The name converted to UTF-16 into `buffer` (whose room is reused), for
// matching it against many names at the cost of one conversion.
std::u16string_view XmlName(const char* name, std::string_view encoding, std::u16string& buffer);
// A fixed list of names that a reader matches many names against (the
// attributes of thousands of table lines). Find answers what comparing
// XmlName's result with each name in turn would, but a UTF-8 name is looked
// up by its bytes, without a conversion: well-formed UTF-8 and UTF-16 spell
// a text one way each. Names that match none of the list, and ill-formed
// ones, are still converted, so the converter's errors stay where they were.
class XmlNameList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  XmlNameList(std::initializer_list<std::u16string_view> names);

  // The index of the first name of the list that `name` is, or npos. Find
  // converts a name that is not well-formed UTF-8 whole, as XmlName does;
  // FindEach asks XmlNameIs of each name in turn, which converts only when
  // it meets the ill-formed part before a difference.
  std::size_t Find(const char* name, std::string_view encoding) const;
  std::size_t FindEach(const char* name, std::string_view encoding) const;

  // Where the names of one element were found, by their position in it, for
  // the next element of its kind: the lines of a table mostly give their
  // attributes in one order, and a name compared with the one found at its
  // position last time needs neither its length nor its hash.
  class Positions {
   public:
    // Before the names of the next element.
    void Restart() { next_ = 0; }

   private:
    friend class XmlNameList;
    // Marks a position whose name was well-formed and none of the list; its
    // bytes are kept in absent_.
    static constexpr std::size_t kAbsent = npos - 1;
    std::vector<std::size_t> found_;
    std::vector<std::string> absent_;
    std::size_t next_ = 0;
  };
  // Find for the next name of an element; the answer is Find's. A name that
  // lies in `readable` (the bytes the document was parsed in, say) is
  // compared a word at a time as far as they reach.
  std::size_t Find(const char* name, std::string_view encoding, Positions& positions,
                   std::string_view readable = {}) const {
    const std::size_t position = positions.next_++;
    // Only an index that the bytes led to is kept: the first of the list
    // with these bytes, which is what the bytes would lead to again.
    if (position < positions.found_.size() && encoding == std::string_view("UTF-8")) {
      const std::size_t guess = positions.found_[position];
      if (guess < utf8_.size()) {
        if (IsListed(name, guess, readable)) return guess;
      } else if (guess == Positions::kAbsent && IsName(name, positions.absent_[position], readable)) {
        // The same well-formed bytes as before: none of the list again.
        return npos;
      }
    }
    return FindAt(name, encoding, positions, position);
  }

 private:
  // `name` spells `bytes` and ends there. With its terminator, which
  // `bytes` has too, compared whole when `readable` holds that many bytes
  // from `name` on.
  static bool IsName(const char* name, const std::string& bytes, std::string_view readable) {
    const std::size_t size = bytes.size() + 1;
    const std::less<const char*> before;
    if (readable.empty() || before(name, readable.data()) ||
        !before(name, readable.data() + readable.size()) ||
        static_cast<std::size_t>(readable.data() + readable.size() - name) < size)
      return std::string_view(name) == bytes;
    const char* other = bytes.c_str();
    const auto same = [&](std::size_t at) {
      std::uint64_t a;
      std::uint64_t b;
      std::memcpy(&a, name + at, 8);
      std::memcpy(&b, other + at, 8);
      return a == b;
    };
    if (size < 8) {
      for (std::size_t at = 0; at < size; ++at)
        if (name[at] != other[at]) return false;
      return true;
    }
    // Whole words, the last of them ending with the terminator (it may
    // overlap the one before).
    for (std::size_t at = 0; at + 8 < size; at += 8)
      if (!same(at)) return false;
    return same(size - 8);
  }
  // IsName for the list's name at `at`: a name of up to 32 bytes with its
  // terminator, with 32 bytes of `readable` from it on, is compared with the
  // padded form in two vectors.
  bool IsListed(const char* name, std::size_t at, std::string_view readable) const {
#ifdef __SSE2__
    const Padded& padded = padded_[at];
    // One unsigned comparison for both ends: a name before the bytes wraps
    // around to a large offset.
    const auto offset = reinterpret_cast<std::uintptr_t>(name) - reinterpret_cast<std::uintptr_t>(readable.data());
    if (padded.mask != 0 && readable.size() >= 32 && offset <= readable.size() - 32) {
      const auto same = [&](std::size_t from) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded.bytes + from));
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))));
      };
      return ((same(0) | same(16) << 16) & padded.mask) == padded.mask;
    }
#endif
    return IsName(name, utf8_[at], readable);
  }
  // Find for the name at `position` of an element, which the one found there
  // before did not answer.
  std::size_t FindAt(const char* name, std::string_view encoding, Positions& positions, std::size_t position) const;
  static constexpr std::size_t kBuckets = 64;
  static std::size_t BucketOf(std::string_view bytes);
  // The index of a well-formed UTF-8 name; false when the name is not one.
  bool FindWellFormed(const char* name, std::string_view encoding, std::size_t& at) const;
  // The index of the name converted to UTF-16, or npos.
  std::size_t FindConverted(const char* name, std::string_view encoding) const;

  std::vector<std::u16string> names_;
  std::vector<std::string> utf8_;
  // Each UTF-8 form with its terminator, zero-filled to 32 bytes; `mask`
  // marks the bytes of the form and its terminator, 0 for a form too long
  // for the block (or holding a zero byte, which no name compared with it
  // can hold).
  struct Padded {
    char bytes[32];
    std::uint32_t mask;
  };
  std::vector<Padded> padded_;
  // The UTF-8 forms hashed: each bucket's first entry and each entry's
  // next, npos at the end; a name repeated later in the list is left out.
  std::size_t first_[kBuckets];
  std::vector<std::size_t> next_;
};

// An attribute or text value converted to UTF-8.
std::string XmlValue(const char* value, std::string_view encoding);
// The bytes of the document this thread is reading when all its names and
// values are known to be well-formed UTF-8, else empty: a value that lies in
// them is its own UTF-8 form. They are the bytes it was parsed in.
std::string_view KnownWellFormedText();
// The length of the zero-terminated `text`, which starts in `readable`: read
// a vector or a word at a time as far as `readable` reaches, and by strlen
// past it.
inline std::size_t LengthWithin(const char* text, std::string_view readable) {
  const char* p = text;
  const char* const end = readable.data() + readable.size();
#ifdef __SSE2__
  for (; end - p >= 16; p += 16) {
    const auto zero = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128())));
    if (zero != 0) return static_cast<std::size_t>(p - text) + static_cast<std::size_t>(std::countr_zero(zero));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // The lowest byte marked is the first zero: a borrow only runs upward.
      const std::uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
      if (zero != 0) return static_cast<std::size_t>(p - text) + static_cast<std::size_t>(std::countr_zero(zero) / 8);
    }
  }
  return static_cast<std::size_t>(p - text) + std::strlen(p);
}
// The same text without a copy where none is needed: the value itself when
// it is UTF-8 already, else its conversion, kept in `buffer`.
std::string_view XmlValue(const char* value, std::string_view encoding, std::string& buffer);
// The value of the element's first child node in UTF-8; "" without one.
std::string XmlText(const pugi::xml_node& element, std::string_view encoding);
// Stod's value of a number text. A plain decimal of up to 15 digits, with
// at most one point between digits ("12.345"), is read here, rounded as
// Stod rounds it (both are exact over a power of ten); every other text goes
// to Stod and its errors.
double XmlNumber(std::string_view text);
// The same, and whether `text` is what DoubleToString(value, decimals,
// false) writes for the value (IsFixedForm's answer), mostly found while the
// digits are read.
double XmlNumber(std::string_view text, int decimals, bool& fixed);
// A date of the title: day, month and year separated by points, or year
// first; an empty text gives 0001-01-01.
utils::DateTime XmlDate(const std::string& text);

}  // namespace core::zendra::content

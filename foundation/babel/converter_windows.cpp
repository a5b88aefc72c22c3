// The converter over the system's code pages (MultiByteToWideChar and
// WideCharToMultiByte), with the results and errors of the iconv converter
// that other systems use: text goes from the source encoding to UTF-16 and
// from there to the target. UTF-8, UTF-16 and UTF-32 are converted here, so
// that ill-formed input is classified as iconv does (2 invalid, 3 cut short).
#if defined(_WIN32)

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/codepage.h"
#include "foundation/babel/converter.h"
#include "platform/unicode.h"
#include "platform/win_error.h"
#include "platform/winnls.h"

namespace babel {
namespace {

// The five code pages converted by this file's own code rather than by the system; the numbers
// match the table rows for UTF-8, UTF-16LE/BE and UTF-32LE/BE.
constexpr UINT kUtf8 = 65001;
constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;
constexpr UINT kUtf32Le = 12000;
constexpr UINT kUtf32Be = 12001;

// What descriptor_ points to on Windows: the source and target code page, allocated by the
// constructor and deleted by the destructor or a move assignment.
struct Pair {
  UINT from;
  UINT to;
};

[[noreturn]] void Throw(const liberror::ErrorDescriptor& error) { throw BabelException(error); }

// Maps a failing status of the shared Unicode routines to the iconv-style errors: Truncated
// becomes 3, any other status 2.
[[noreturn]] void ThrowFor(zplatform::unicode::Status status) {
  Throw(status == zplatform::unicode::Status::Truncated ? errors::kIncompleteSequence : errors::kInvalidSequence);
}

// These code pages skip IsValidCodePage in Open, because the system is never asked to convert
// them.
bool OurOwn(UINT codepage) {
  return codepage == kUtf8 || codepage == kUtf16Le || codepage == kUtf16Be || codepage == kUtf32Le ||
         codepage == kUtf32Be;
}

// The code pages whose conversions take no flags (the system refuses
// MB_ERR_INVALID_CHARS, WC_NO_BEST_FIT_CHARS and the default-character check).
bool TakesNoFlags(UINT codepage) {
  return (codepage >= 50220 && codepage <= 50229) || codepage == 52936 || (codepage >= 57002 && codepage <= 57011) ||
         codepage == 65000 || codepage == 42;
}

// Turns an encoding name into a code page or raises 5. An unknown name gives 0 from
// codepage_of_name, and a known number the system does not support also fails here, not at
// conversion time.
UINT Open(std::string_view name) {
  const int codepage = codepage_of_name(name);
  if (codepage <= 0) Throw(errors::kConversionNotSupported);
  const UINT number = static_cast<UINT>(codepage);
  if (!OurOwn(number) && !IsValidCodePage(number)) Throw(errors::kConversionNotSupported);
  return number;
}

// Assembles one unit of width bytes, reading from the far end when big_endian. For the bytes 41
// 00, width 2 gives 0x0041 little-endian and 0x4100 big-endian.
char32_t Load(const unsigned char* p, int width, bool big_endian) {
  char32_t value = 0;
  for (int i = 0; i < width; ++i) value |= char32_t{p[big_endian ? width - 1 - i : i]} << (8 * i);
  return value;
}

// The inverse of Load: appends the low width bytes of value, most significant first when
// big_endian; 0x0041 at width 2 big-endian appends 00 41.
void Store(std::string& out, char32_t value, int width, bool big_endian) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (big_endian ? width - 1 - i : i);
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

// UTF-16 or UTF-32 bytes to UTF-16 units: a lone or misplaced surrogate or a
// value past U+10FFFF is invalid; input that ends inside a unit, or after a
// high surrogate, is cut short.
std::u16string DecodeWide(const unsigned char* in, std::size_t size, int width, bool big_endian) {
  std::u16string out;
  // Enough for both widths: UTF-16 gives size/2 units, and UTF-32 at most two units per four
  // bytes.
  out.reserve(size / 2);
  std::size_t i = 0;
  // Stepping whole units leaves i short of size when trailing bytes cannot form a unit; the check
  // after the loop turns that into 3.
  for (; i + width <= size; i += width) {
    char32_t c = Load(in + i, width, big_endian);
    // Only UTF-16 carries surrogate pairs, and a high surrogate must be followed at once by a low
    // one. The bytes 3D D8 alone (little-endian 0xD83D) end inside the pair and raise 3; 3D D8 41
    // 00 raise 2.
    if (width == 2 && c >= 0xD800 && c < 0xDC00) {
      if (i + 2 * width > size) Throw(errors::kIncompleteSequence);
      const char32_t low = Load(in + i + width, width, big_endian);
      if (low < 0xDC00 || low > 0xDFFF) Throw(errors::kInvalidSequence);
      out += static_cast<char16_t>(c);
      out += static_cast<char16_t>(low);
      // Together with the loop step this consumes both units of the pair.
      i += width;
      continue;
    }
    // Catches a low surrogate without its high one in UTF-16, and in UTF-32, where code points are
    // stored directly, any surrogate value or any value above U+10FFFF.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) Throw(errors::kInvalidSequence);
    if (c >= 0x10000) {
      // Splits a code point beyond the BMP into a pair: 0x1F600 minus 0x10000 is 0xF600, giving
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  if (i != size) Throw(errors::kIncompleteSequence);
  return out;
}

std::u16string Decode(UINT codepage, const char* in, std::size_t size) {
  if (codepage == kUtf8) {
    // One unit per input byte is enough, since UTF-8 never yields more UTF-16 units than bytes;
    // the string is then cut to the count written.
    std::u16string out(size, u'\0');
    const auto outcome = zplatform::unicode::Utf8ToUtf16(in, size, out.data(), zplatform::unicode::IllFormed::Reject);
    if (outcome.status != zplatform::unicode::Status::Ok) ThrowFor(outcome.status);
    out.resize(outcome.written);
    return out;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  if (codepage == kUtf16Le || codepage == kUtf16Be) return DecodeWide(bytes, size, 2, codepage == kUtf16Be);
  if (codepage == kUtf32Le || codepage == kUtf32Be) return DecodeWide(bytes, size, 4, codepage == kUtf32Be);

  // The system calls take an int length, so an input beyond that range raises 1001 instead of
  // being cut.
  if (size > 0x7FFFFFFF) Throw(errors::kIconvFailed);
  const DWORD flags = TakesNoFlags(codepage) ? 0 : MB_ERR_INVALID_CHARS;
  const int length = static_cast<int>(size);
  // The first call only measures; the second fills a buffer of exactly that size, and a short
  // count counts as a failure.
  const int units = MultiByteToWideChar(codepage, flags, in, length, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(units > 0 ? units : 0), u'\0');
  if (units <= 0 || MultiByteToWideChar(codepage, flags, in, length, platform::as_wide(out.data()), units) != units) {
    // Only a translation error describes the input; any other system error is 1001.
    if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) Throw(errors::kIconvFailed);
    // A double-byte lead as the last byte is a sequence cut short.
    if (IsDBCSLeadByteEx(codepage, static_cast<BYTE>(in[size - 1]))) Throw(errors::kIncompleteSequence);
    // Otherwise the bytes are ill-formed, not merely cut short, and raise 2.
    Throw(errors::kInvalidSequence);
  }
  return out;
}

// Converts the units to a code page of the system; false when a character has
// no form there (the result is then incomplete).
bool EncodeWithSystem(UINT codepage, const char16_t* in, std::size_t count, std::string& out) {
  // Flags and the default-character pointer go together: the code pages in TakesNoFlags get
  // neither and are checked by a round trip further down instead.
  const bool no_flags = TakesNoFlags(codepage);
  const DWORD flags = no_flags ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = no_flags ? nullptr : &used_default;
  const int length = static_cast<int>(count);
  // As in Decode, the first call measures and the second converts into a buffer of that size.
  const int bytes = WideCharToMultiByte(codepage, flags, platform::as_wide(in), length, nullptr, 0, nullptr, used);
  if (bytes <= 0) {
    // A character the code page cannot take is reported as false rather than raised, so Encode can
    // choose between raising 2 and dropping it.
    if (GetLastError() == ERROR_NO_UNICODE_TRANSLATION) return false;
    Throw(errors::kIconvFailed);
  }
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(codepage, flags, platform::as_wide(in), length, converted.data(), bytes, nullptr, used) !=
      bytes) {
    Throw(errors::kIconvFailed);
  }
  // Set when the system wrote its default character in place of one the code page lacks, so the
  // bytes do not stand for the input.
  if (used_default) return false;
  if (no_flags) {
    // These code pages report no replacement: a character without a form
    // shows as a difference on the way back.
    const int units = MultiByteToWideChar(codepage, 0, converted.data(), bytes, nullptr, 0);
    // The bytes are decoded again and compared with the input units; any mismatch, or a failing
    // call, reports the text as not encodable.
    std::u16string back(static_cast<std::size_t>(units > 0 ? units : 0), u'\0');
    if (units <= 0 ||
        MultiByteToWideChar(codepage, 0, converted.data(), bytes, platform::as_wide(back.data()), units) != units ||
        back != std::u16string_view(in, count)) {
      return false;
    }
  }
  // Appends rather than assigns, so Encode's per-character loop can build its result one code
  // point at a time; nothing is appended on failure.
  out += converted;
  return true;
}

// 2 only for a well-formed high-low pair that fits in what is left; a single unit, a lone
// surrogate included, gives 1.
std::size_t CodePointLength(const char16_t* in, std::size_t left) {
  return left >= 2 && in[0] >= 0xD800 && in[0] < 0xDC00 && in[1] >= 0xDC00 && in[1] <= 0xDFFF ? 2 : 1;
}

std::string Encode(UINT codepage, const std::u16string& text, bool ignoring) {
  std::string out;
  if (codepage == kUtf8) {
    // Three bytes per UTF-16 unit covers the worst case: a BMP unit takes at most three bytes, and
    // a pair of two units takes four.
    out.resize(text.size() * 3);
    const auto outcome =
        zplatform::unicode::Utf16ToUtf8(text.data(), text.size(), out.data(), zplatform::unicode::IllFormed::Reject);
    if (outcome.status != zplatform::unicode::Status::Ok) ThrowFor(outcome.status);
    out.resize(outcome.written);
    return out;
  }
  if (codepage == kUtf16Le || codepage == kUtf16Be) {
    out.reserve(text.size() * 2);
    // UTF-16 output needs no checking here: the units are only split into bytes in the chosen
    // order.
    for (char16_t unit : text) Store(out, unit, 2, codepage == kUtf16Be);
    return out;
  }
  if (codepage == kUtf32Le || codepage == kUtf32Be) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = CodePointLength(text.data() + i, text.size() - i);
      char32_t c = text[i];
      // Joins a pair back into one code point: 0xD83D, 0xDE00 give 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600.
      if (n == 2) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      Store(out, c, 4, codepage == kUtf32Be);
      i += n;
    }
    return out;
  }
  if (text.size() > 0x7FFFFFFF) Throw(errors::kIconvFailed);
  // The whole text goes through one call first; the slower per-character path runs only when some
  // character has no form.
  if (EncodeWithSystem(codepage, text.data(), text.size(), out)) return out;
  // Without //IGNORE an unrepresentable character raises 2, the error iconv gives for a character
  // the target lacks.
  if (!ignoring) Throw(errors::kInvalidSequence);
  // Character by character, leaving out those the code page lacks.
  out.clear();
  // Each code point gets its own call, and one that fails is left out; a surrogate pair is passed
  // whole, so it is never split.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CodePointLength(text.data() + i, text.size() - i);
    EncodeWithSystem(codepage, text.data() + i, n, out);
    i += n;
  }
  return out;
}

std::string Transcode(const Pair& pair, bool ignoring, std::size_t size, const void* input) {
  // The source is decoded completely into UTF-16 before anything is encoded, so an error anywhere
  // in the input raises before any output exists.
  return Encode(pair.to, Decode(pair.from, static_cast<const char*>(input), size), ignoring);
}

std::string NameUpToNul(std::string_view name) { return std::string(name.substr(0, name.find('\0'))); }

}  // namespace

// //IGNORE is removed before the target is looked up, since codepage_of_name knows no name
// carrying that suffix.
Converter::Converter(std::string_view source, std::string_view target) : descriptor_(nullptr) {
  constexpr std::string_view kIgnore = "//IGNORE";
  std::string to = NameUpToNul(target);
  ignoring_ = to.ends_with(kIgnore);
  if (ignoring_) to.resize(to.size() - kIgnore.size());
  // The source is resolved first, so an unknown source raises before the target is checked; the
  // Pair is allocated only after both succeed, so a failure leaves nothing to free.
  const UINT from_codepage = Open(source);
  const UINT to_codepage = Open(to);
  descriptor_ = new Pair{from_codepage, to_codepage};
}

// The moved-from object keeps a null descriptor_, which delete ignores in its destructor and move
// assignment.
Converter::Converter(Converter&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, nullptr)), ignoring_(other.ignoring_) {}

Converter& Converter::operator=(Converter&& other) noexcept {
  if (this != &other) {
    // Frees this object's own Pair before taking the other's; the self-check above keeps it from
    // freeing the Pair it is about to take.
    delete static_cast<Pair*>(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, nullptr);
    ignoring_ = other.ignoring_;
  }
  return *this;
}

Converter::~Converter() { delete static_cast<Pair*>(descriptor_); }

// There is no streaming state: the whole input is converted and the result thrown away, so
// measuring costs a full conversion.
std::size_t Converter::output_size(std::size_t input_size, const void* input) {
  if (input_size == 0) return 0;
  return Transcode(*static_cast<Pair*>(descriptor_), ignoring_, input_size, input).size();
}

std::size_t Converter::convert(std::size_t input_size, const void* input, std::size_t output_size, void* output) {
  if (input_size == 0) return 0;
  // Converts again from scratch; when the result does not fit, nothing is written to output and
  // kNoRoom is returned.
  const std::string converted = Transcode(*static_cast<Pair*>(descriptor_), ignoring_, input_size, input);
  if (converted.size() > output_size) return kNoRoom;
  std::memcpy(output, converted.data(), converted.size());
  return converted.size();
}

}  // namespace babel

#endif  // _WIN32

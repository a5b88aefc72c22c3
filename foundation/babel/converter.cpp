#include "foundation/babel/converter.h"

#include <string>
#include <utility>
#include <vector>

// The iconv converter; Windows has its own (converter_windows.cpp).
#if !defined(_WIN32)
#include <iconv.h>

#include <cerrno>

#include "foundation/babel/babel_exception.h"
#include "foundation/babel/iconv_names.h"

namespace babel {
namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

[[noreturn]] void ThrowConversionError(int error) {
  if (error == EILSEQ) throw BabelException(errors::kInvalidSequence);
  if (error == EINVAL) throw BabelException(errors::kIncompleteSequence);
  throw BabelException(errors::kIconvFailed);
}

std::string NameUpToNul(std::string_view name) { return std::string(name.substr(0, name.find('\0'))); }

// With "//IGNORE" glibc skips what the target lacks but still ends the call
// with EILSEQ, at the end of the input or, for long inputs, part way through
// it with progress made: either way the conversion goes on.
bool Skipped(bool ignoring, std::size_t rc) { return ignoring && rc == static_cast<std::size_t>(-1) && errno == EILSEQ; }

// glibc reports a full output before it looks at what would be skipped:
// whether anything but skipped input remains.
bool OnlySkippedRemain(iconv_t cd, char* in, std::size_t in_left) {
  while (in_left != 0) {
    char scratch[16];
    char* out = scratch;
    std::size_t out_left = sizeof scratch;
    const std::size_t before = in_left;
    const std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
    if (out_left != sizeof scratch) return false;
    if (!Skipped(true, rc) || in_left == before) return rc != static_cast<std::size_t>(-1) && in_left == 0;
  }
  return true;
}

}  // namespace

Converter::Converter(std::string_view source, std::string_view target) : descriptor_(nullptr) {
  const std::string from(details::iconv_name(NameUpToNul(source)));
  // The suffix stays off the name while it is translated.
  constexpr std::string_view kIgnore = "//IGNORE";
  std::string to = NameUpToNul(target);
  ignoring_ = to.ends_with(kIgnore);
  if (ignoring_) to.resize(to.size() - kIgnore.size());
  to = std::string(details::iconv_name(to));
  if (ignoring_) to += kIgnore;
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == kClosed) {
    if (errno == EINVAL) throw BabelException(errors::kConversionNotSupported);
    throw BabelException(errors::kIconvOpenFailed);
  }
  descriptor_ = cd;
}

Converter::Converter(Converter&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, nullptr)), ignoring_(other.ignoring_) {}

Converter& Converter::operator=(Converter&& other) noexcept {
  if (this != &other) {
    if (descriptor_ != nullptr) iconv_close(static_cast<iconv_t>(descriptor_));
    descriptor_ = std::exchange(other.descriptor_, nullptr);
    ignoring_ = other.ignoring_;
  }
  return *this;
}

Converter::~Converter() {
  if (descriptor_ != nullptr) iconv_close(static_cast<iconv_t>(descriptor_));
}

// Each pass starts from the initial shift state and ends with the closing
// shift sequence, so that measuring and converting agree for stateful
// encodings (ISO-2022-*) and the output is complete.
std::size_t Converter::output_size(std::size_t input_size, const void* input) {
  if (input_size == 0) return 0;
  iconv_t cd = static_cast<iconv_t>(descriptor_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = static_cast<char*>(const_cast<void*>(input));
  std::size_t in_left = input_size;
  std::size_t total = 0;
  // glibc converts again whatever did not fit each time the output fills, so
  // a small scratch buffer makes measuring many times slower than converting.
  char scratch[8192];
  bool flushing = false;
  for (;;) {
    char* out = scratch;
    std::size_t out_left = sizeof scratch;
    const std::size_t before = in_left;
    std::size_t rc = flushing ? iconv(cd, nullptr, nullptr, &out, &out_left) : iconv(cd, &in, &in_left, &out, &out_left);
    total += sizeof scratch - out_left;
    if (!flushing && Skipped(ignoring_, rc) && (in_left < before || in_left == 0)) {
      if (in_left == 0) flushing = true;
      continue;
    }
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno != E2BIG) ThrowConversionError(errno);
      continue;
    }
    if (flushing) break;
    if (in_left == 0) flushing = true;
  }
  return total;
}

std::size_t Converter::convert(std::size_t input_size, const void* input, std::size_t output_size, void* output) {
  if (input_size == 0) return 0;
  iconv_t cd = static_cast<iconv_t>(descriptor_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = static_cast<char*>(const_cast<void*>(input));
  std::size_t in_left = input_size;
  char* out = static_cast<char*>(output);
  std::size_t out_left = output_size;
  while (in_left != 0) {
    const std::size_t before = in_left;
    const std::size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
    if (Skipped(ignoring_, rc) && in_left < before) continue;
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        if (ignoring_ && OnlySkippedRemain(cd, in, in_left)) break;
        return kNoRoom;
      }
      ThrowConversionError(errno);
    }
  }
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
    if (errno == E2BIG) return kNoRoom;
    ThrowConversionError(errno);
  }
  return output_size - out_left;
}

}  // namespace babel
#endif  // !_WIN32

namespace babel {

Converter& thread_converter(std::string_view source, std::string_view target) {
  struct Entry {
    std::string source;
    std::string target;
    Converter converter;
  };
  // A program uses a handful of pairs; the bound only keeps a caller that
  // names many from holding descriptors without end.
  constexpr std::size_t kMaxEntries = 16;
  thread_local std::vector<Entry> cache;
  for (Entry& entry : cache) {
    if (entry.source == source && entry.target == target) return entry.converter;
  }
  Converter opened(source, target);
  if (cache.size() == kMaxEntries) cache.erase(cache.begin());
  cache.push_back(Entry{std::string(source), std::string(target), std::move(opened)});
  return cache.back().converter;
}

}  // namespace babel

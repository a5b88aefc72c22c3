#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace babel {

// An open iconv conversion from one named encoding to another. Encoding names
// are used up to their first NUL; names that the platform's iconv spells
// otherwise ("x-mac-cyrillic") are translated first. Failures raise
// BabelException: 5 or 1000 when opening, 2 (invalid input or a character the
// target lacks), 3 (input ends inside a sequence) or 1001 when converting. A
// target that ends in "//IGNORE" drops what it cannot take instead of
// failing with 2.
class Converter {
 public:
  // Returned by `convert` when the output does not fit.
  static constexpr std::size_t kNoRoom = std::numeric_limits<std::size_t>::max();

  Converter(std::string_view source, std::string_view target);
  Converter(Converter&& other) noexcept;
  Converter& operator=(Converter&& other) noexcept;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter();

  // The number of bytes that converting the input would write.
  std::size_t output_size(std::size_t input_size, const void* input);

  // Bytes written, or kNoRoom when the output does not fit.
  std::size_t convert(std::size_t input_size, const void* input, std::size_t output_size, void* output);

 private:
  void* descriptor_;  // iconv_t, or nullptr when moved from
  bool ignoring_ = false;
};

// The calling thread's converter for the pair of names as given, opened on
// first use and kept for the thread's life: an iconv descriptor must not be
// shared between threads, and opening one costs more than most conversions.
// Each pass of a Converter starts from the initial state, so reuse is safe.
// The reference holds until the thread's next call; an opening failure
// raises as the constructor does and leaves nothing behind.
Converter& thread_converter(std::string_view source, std::string_view target);

}  // namespace babel

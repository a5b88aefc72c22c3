/*
 * The exception the encoding code raises, always in the "BABEL" domain, and its numbered error
 * descriptors: 1 to 5 for code pages and input, 1000 and 1001 for failing converter calls.
 */
#pragma once

#include "foundation/liberror/exception.h"

namespace babel {

class BabelException : public liberror::Exception {
 public:
  explicit BabelException(const liberror::ErrorDescriptor& error) : liberror::Exception("BABEL", error) {}
};

namespace errors {
inline constexpr liberror::ErrorDescriptor kUnknownCodepage{1, "unknown codepage"};
inline constexpr liberror::ErrorDescriptor kInvalidSequence{
    2, "invalid multibyte sequence has been encountered in the input"};
inline constexpr liberror::ErrorDescriptor kIncompleteSequence{
    3, "incomplete multibyte sequence has been encountered in the input"};
inline constexpr liberror::ErrorDescriptor kEncodingError{4, "string encoding error"};
inline constexpr liberror::ErrorDescriptor kConversionNotSupported{
    5, "conversion is not supported by the implementation"};
inline constexpr liberror::ErrorDescriptor kIconvOpenFailed{1000, "iconv_open failed"};
// Raised also by the Windows converter when a system call fails, or when the input passes what an
// int length holds.
inline constexpr liberror::ErrorDescriptor kIconvFailed{1001, "iconv failed"};
}  // namespace errors

}  // namespace babel

/*
 * Defines the utility library's exception, tagged "ZNUTILS", and the error descriptors thrown by
 * the hex digit conversions.
 */
#pragma once

#include <string>

#include "foundation/liberror/exception.h"

namespace zn1cutils::details::error {

class UtilsException : public liberror::Exception {
 public:
  UtilsException(const liberror::ErrorDescriptor& error, std::string context, std::string details)
      : liberror::Exception("ZNUTILS", error, std::move(context), std::move(details)) {}
};

// Codes 5 and 6 are the ones hex.h documents for bad digits and bad values.
inline constexpr liberror::ErrorDescriptor kNotHexDigit{5, "Can't convert char to hex number"};
inline constexpr liberror::ErrorDescriptor kNumberNotHex{6, "Number isn't hex"};

}  // namespace zn1cutils::details::error

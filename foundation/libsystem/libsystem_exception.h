/*
 * Defines the library's exception, which tags each error with the domain "LIBSYSTEM". It also
 * defines the descriptors that the exception is thrown or logged with, each holding a numeric code
 * and a message.
 */
#pragma once

#include "foundation/liberror/exception.h"

namespace libsystem {

class LibsystemException : public liberror::Exception {
 public:
  explicit LibsystemException(const liberror::ErrorDescriptor& error) : liberror::Exception("LIBSYSTEM", error) {}
};

namespace errors {
// Codes are grouped by area: 50 for buffers, 200 for GUIDs, 300 to 304 for dates and times, 400
// for versions and 500 for registry keys.
inline constexpr liberror::ErrorDescriptor kBufferTooSmall{50, "Buffer is too small"};
inline constexpr liberror::ErrorDescriptor kInvalidGuidString{200, "Invalid GUID string"};
inline constexpr liberror::ErrorDescriptor kWrongIso8601DateFormat{300, "Wrong ISO 8601 date format"};
inline constexpr liberror::ErrorDescriptor kWrongRfc1123DateFormat{301, "Wrong RFC 1123 date format"};
inline constexpr liberror::ErrorDescriptor kUnknownDateTimeFormat{302, "Unknown DateTime format"};
inline constexpr liberror::ErrorDescriptor kInvalidDate{303, "Invalid date"};
inline constexpr liberror::ErrorDescriptor kInvalidTime{304, "Invalid time"};
inline constexpr liberror::ErrorDescriptor kInvalidVersionString{400, "Invalid version string"};
inline constexpr liberror::ErrorDescriptor kInvalidBaseRegistryKeyName{500, "Invalid base registry key name"};
}  // namespace errors

}  // namespace libsystem

/*
 * Declares the HTTP library's exception type, which always reports the category "LIBHTTP", and the
 * error descriptors it is raised with, each pairing a numeric code with a message.
 */
#pragma once

#include "foundation/liberror/exception.h"

namespace libhttp {

class LibHttpException : public liberror::Exception {
 public:
  explicit LibHttpException(const liberror::ErrorDescriptor& error) : liberror::Exception("LIBHTTP", error) {}
};

namespace errors {
inline constexpr liberror::ErrorDescriptor WrongHeader{1, "wrong http header structure"};
inline constexpr liberror::ErrorDescriptor InvalidUriPart{20, "part of uri has invalid format"};
inline constexpr liberror::ErrorDescriptor RelativeUriWithPort{22, "relative uri can not have port"};
inline constexpr liberror::ErrorDescriptor RelativeUriWithUserInfo{23, "relative uri can not have userinfo"};
inline constexpr liberror::ErrorDescriptor RelativeUriWithScheme{24, "relative uri can not have schema"};
// Raised when a request address has no host and there is no base address to resolve it against.
inline constexpr liberror::ErrorDescriptor RelativeUriOnly{25, "can create request use relative uri only"};
// Four descriptors share code 31, so only the message tells apart which base-address check failed.
inline constexpr liberror::ErrorDescriptor BaseNotAbsolute{31, "base address must be absolute"};
inline constexpr liberror::ErrorDescriptor BaseWithQuery{31, "cant set base address with query"};
// Anything but http and https would go out as plain HTTP, credentials included.
inline constexpr liberror::ErrorDescriptor BaseWithoutScheme{31, "base address must begin with http:// or https://"};
inline constexpr liberror::ErrorDescriptor BaseWithOtherScheme{31, "base address scheme must be http or https"};
}  // namespace errors

}  // namespace libhttp

/*
 * Exceptions of the stream classes: each carries the "IOSTREAMS" source and one of the fixed
 * descriptors below, which pair a numeric code with its message. The codes are sparse, so a code
 * names one descriptor and must stay unchanged for any code that tests it.
 */
#pragma once

#include "foundation/liberror/exception.h"

namespace iostreams {

class IOStreamsException : public liberror::Exception {
 public:
  // Only a descriptor is taken, so every throw uses one of the fixed codes and texts.
  explicit IOStreamsException(const liberror::ErrorDescriptor& error) : liberror::Exception("IOSTREAMS", error) {}
};

namespace errors {
inline constexpr liberror::ErrorDescriptor BadFileValue{1, "bad file value"};
inline constexpr liberror::ErrorDescriptor BadFileNumber{2, "bad file number"};
inline constexpr liberror::ErrorDescriptor InvalidFileAccess{3, "invalid FileAccess value"};
inline constexpr liberror::ErrorDescriptor InvalidFileMode{4, "invalid FileMode value"};
inline constexpr liberror::ErrorDescriptor StreamClosed{5, "the stream has already been closed"};
inline constexpr liberror::ErrorDescriptor OffsetBeyondSize{6, "offset is larger than the data size"};
inline constexpr liberror::ErrorDescriptor StreamTooLarge{8, "max buffer size less than stream size"};
inline constexpr liberror::ErrorDescriptor InvalidBase64Character{10, "invalid base64 string character"};
inline constexpr liberror::ErrorDescriptor InvalidHexCharacter{12, "invalid hex string character"};
}  // namespace errors

}  // namespace iostreams

#pragma once

#include <cstddef>

#include "foundation/iostreams/transform.h"

namespace iostreams {

template <typename In>
class ToHexTransform;

// Each byte becomes two lower-case hexadecimal digits, the high four bits first.
template <>
class ToHexTransform<std::byte> : public IToStringTransform<std::byte> {
 public:
  void transform(const std::byte* data, unsigned int count, const Sink& sink) override;
  void finish(const Sink& sink) override;
  unsigned int output_size(unsigned int count) const override { return 2 * count; }
};

}  // namespace iostreams

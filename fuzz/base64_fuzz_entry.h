#pragma once
// The one entry of the Base64 fuzz target, shared with the test that replays
// the seeds. The input is read both as Base64 text and as bytes to encode, fed
// whole and in two pieces split at a point taken from the input. Decoding may
// only fail with the library's error; whatever decodes re-encodes to text that
// decodes to the same bytes; encoding does not depend on how the bytes are cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/utils/string/conversions.h"
#include "foundation/iostreams/base64_transform.h"
#include "foundation/iostreams/iostreams_exception.h"

namespace base64_fuzz {

inline void expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "base64: %s\n", what);
    std::abort();
  }
}

inline std::string encode(const std::byte* data, size_t size, size_t split) {
  iostreams::ToBase64Transform<std::byte> transform;
  std::string out;
  const iostreams::Sink sink = [&out](const char* chunk, unsigned int count) { out.append(chunk, count); };
  transform.transform(data, static_cast<unsigned int>(split), sink);
  transform.transform(data + split, static_cast<unsigned int>(size - split), sink);
  transform.finish(sink);
  expect(out.size() == transform.output_size(static_cast<unsigned int>(size)), "encoded size differs from its measure");
  return out;
}

// Nothing when the text is not Base64.
inline std::optional<std::vector<std::byte>> decode(const char* text, size_t size, size_t split) {
  iostreams::FromBase64Transform<char> transform;
  std::vector<std::byte> out;
  const iostreams::Sink sink = [&out](const char* chunk, unsigned int count) {
    const auto* bytes = reinterpret_cast<const std::byte*>(chunk);
    out.insert(out.end(), bytes, bytes + count);
  };
  try {
    transform.transform(text, static_cast<unsigned int>(split), sink);
    transform.transform(text + split, static_cast<unsigned int>(size - split), sink);
    transform.finish(sink);
  } catch (const iostreams::IOStreamsException&) {
    return std::nullopt;
  }
  return out;
}

inline void run_one(const uint8_t* data, size_t size) {
  using core::utils::string::FromBase64;
  using core::utils::string::ToBase64;
  const size_t split = size == 0 ? 0 : (static_cast<size_t>(data[0]) * 7919u) % (size + 1);
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  const auto* text = reinterpret_cast<const char*>(data);

  const std::string encoded = ToBase64(bytes, size);
  expect(encode(bytes, size, split) == encoded, "encoding depends on the pieces");
  expect(FromBase64(encoded.data(), encoded.size()) == std::vector<std::byte>(bytes, bytes + size),
         "encoded bytes do not decode to themselves");

  const auto whole = decode(text, size, size);
  const auto pieces = decode(text, size, split);
  try {
    const std::vector<std::byte> decoded = FromBase64(text, size);
    expect(whole && *whole == decoded, "the transform and the function disagree");
  } catch (const iostreams::IOStreamsException&) {
    expect(!whole, "the transform and the function disagree");
  }
  for (const auto& result : {whole, pieces}) {
    if (!result) continue;
    const std::string again = ToBase64(result->data(), result->size());
    expect(FromBase64(again.data(), again.size()) == *result, "decoded bytes do not survive a round trip");
  }
}

}  // namespace base64_fuzz

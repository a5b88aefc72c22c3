#pragma once

#include <string>

namespace rozozir {

// Where an event goes: the sending application and the stream within it.
// Ordered by source, then key, byte by byte.
struct Topic {
  std::string sourceId;
  std::string topicKey;

  friend bool operator<(const Topic& a, const Topic& b) {
    return a.sourceId != b.sourceId ? a.sourceId < b.sourceId : a.topicKey < b.topicKey;
  }
  friend bool operator==(const Topic&, const Topic&) = default;
};

}  // namespace rozozir

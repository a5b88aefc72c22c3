#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "telemetry/rozozir/sink.h"

namespace rozozir::sinks {

// Collects texts until the next one would take their total past `maxBytes`,
// then hands them on as one batch. A text of `maxBytes` or more is dropped.
class TransportBuffer final : public TransportSink {
 public:
  TransportBuffer(std::size_t maxBytes, std::unique_ptr<TransportSink> next);
  ~TransportBuffer() override;

  void send(std::vector<std::string> texts) override;
  void send(std::string text) override;
  void flush() override;

 private:
  void send_buffer();

  std::size_t maxBytes;
  std::unique_ptr<TransportSink> next;
  std::vector<std::string> texts;
  std::size_t totalBytes = 0;
};

}  // namespace rozozir::sinks

/*
 * Gathers texts within a byte budget and hands them on as batches. send_buffer is the only place a
 * batch leaves: it runs when the next text would overflow, on flush and on destruction.
 */
#include "telemetry/rozozir/sinks/transport_buffer.h"

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/sinks/stage_errors.h"

namespace rozozir::sinks {

TransportBuffer::TransportBuffer(std::size_t maxBytes, std::unique_ptr<TransportSink> next)
    : maxBytes(maxBytes), next(std::move(next)) {}

// Hands on what is left but does not flush the next stage.
TransportBuffer::~TransportBuffer() { send_buffer(); }

void TransportBuffer::send(std::string text) {
  const std::size_t size = text.size();
  // A text of exactly maxBytes is dropped as well, since it could never share a batch.
  if (size >= maxBytes) {
    LIBLOG(liblog::kDebug, "rozozir::sinks::TransportBuffer::send") << "skipped too big event. size: " << size;
    return;
  }
  // With maxBytes 100, texts of 40 and 50 make a total of 90. A text of 20 would make 110, so
  // those two go on as a batch and the total restarts at 20.
  if (totalBytes + size > maxBytes) {
    send_buffer();
    totalBytes = size;
  } else {
    totalBytes += size;
  }
  texts.push_back(std::move(text));
}

void TransportBuffer::send(std::vector<std::string> list) {
  for (std::string& text : list) send(std::move(text));
}

void TransportBuffer::send_buffer() {
  if (texts.empty()) return;
  std::vector<std::string> batch;
  batch.swap(texts);
  // The buffer is emptied before the send, so a throwing next stage still leaves it empty and the
  // next text starts a fresh batch.
  totalBytes = 0;
  // A batch that does not get through (a refused connection, a status other
  // than 200) is lost alone.
  details::Guarded("rozozir::sinks::TransportBuffer::send_buffer", [&] { next->send(std::move(batch)); });
}

void TransportBuffer::flush() {
  send_buffer();
  next->flush();
}

}  // namespace rozozir::sinks

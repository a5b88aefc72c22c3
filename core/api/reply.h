#pragma once

// The readers of the service's replies. Only status 200 is success: on any
// other status every reader but ReadReplyErrorText raises
// core::utils::exception::WebException ("HTTP error", the status, the body
// text). A reply without a body, or with an empty one, reads as empty.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/core/utils/fs/file.h"
#include "foundation/iostreams/stream.h"
#include "foundation/libhttp/http_client.h"

namespace google::protobuf {
class MessageLite;
}

namespace core::zendra::api {

// Parses the body into `message` (cleared first) straight from the body
// stream, which the reply gives up. A body that does not parse, or lacks a
// required field, raises std::runtime_error "Protobuf parse error: required
// fields missing: " and the runtime's text. An empty body leaves the message
// empty, unchecked.
void ParseReplyInto(libhttp::HttpResponse& response, google::protobuf::MessageLite& message);

template <typename T>
T ParseReply(libhttp::HttpResponse& response) {
  T message;
  ParseReplyInto(response, message);
  return message;
}

template <typename T>
T ParseReply(libhttp::HttpResponse&& response) {
  return ParseReply<T>(response);
}

std::vector<std::byte> ReadReplyBytes(const libhttp::HttpResponse& response);
std::string ReadReplyText(const libhttp::HttpResponse& response);
// "" on status 200, whatever the body; otherwise the body text. Never throws
// for a status.
std::string ReadReplyErrorText(const libhttp::HttpResponse& response);
void CheckReply(const libhttp::HttpResponse& response);

std::string ReadBodyText(const libhttp::HttpResponse& response);
std::vector<std::byte> ReadBodyBytes(const libhttp::HttpResponse& response);
// From position 0; 2^31 bytes or more raise the stream library's exception.
std::string ReadStreamText(iostreams::IStream& stream);

// The file a content goes to, made only when its first byte is written (or
// an empty content is), so that a path that cannot be used fails at the
// moment, and with the error, that it did when contents were written whole.
using FileToWrite = std::function<utils::fs::File()>;

// The body of a reply of status 200 written to a file's replacement as it
// arrives, so that no content is ever held whole; any other reply keeps its
// body in memory for its error text. Commit once the reply is checked.
class ReplyToFile : public libhttp::BodySink {
 public:
  explicit ReplyToFile(FileToWrite file) : file_(std::move(file)) {}

  bool accepts(const libhttp::HttpResponse& response) override { return response.status == 200; }
  void write(std::span<const std::byte> data) override { Open().Append(data.data(), data.size()); }
  void Commit() { Open().Commit(); }
  std::uint64_t size() const { return replacement_ ? replacement_->size() : 0; }

 private:
  utils::fs::File::Replacement& Open();

  FileToWrite file_;
  std::optional<utils::fs::File::Replacement> replacement_;
};

}  // namespace core::zendra::api

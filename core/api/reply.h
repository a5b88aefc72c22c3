#pragma once

// The readers of the service's replies. Only status 200 is success: on any
// other status every reader but ReadReplyErrorText raises
// core::utils::exception::WebException ("HTTP error", the status, the body
// text). A reply without a body, or with an empty one, reads as empty.

#include <cstddef>
#include <string>
#include <vector>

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

}  // namespace core::zendra::api

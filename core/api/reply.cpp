/*
 * Reads HTTP responses as service replies. Each Reply reader first requires status 200 and
 * otherwise throws a WebException that carries the body text. It then reads the body as a protobuf
 * message, raw bytes or text.
 */
#include "core/api/reply.h"

#include <google/protobuf/message_lite.h>

#include <stdexcept>

#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/http_transport/protobuf_input_stream.h"
#include "foundation/iostreams/iostreams_exception.h"

namespace core::zendra::api {
namespace {

[[noreturn]] void ThrowHttpError(const libhttp::HttpResponse& response) {
  throw utils::exception::WebException("HTTP error", response.status, ReadBodyText(response));
}

void RequireSuccess(const libhttp::HttpResponse& response) {
  if (response.status != 200) ThrowHttpError(response);
}

bool HasBody(const libhttp::HttpResponse& response) { return response.body && response.body->size() != 0; }

// The whole stream from position 0 into a container of its size.
template <typename Container>
Container ReadWhole(iostreams::IStream& stream) {
  const std::uint64_t size = stream.size();
  // Bodies of 2 GiB or more are refused before any allocation.
  if (size >= 0x80000000ull) throw iostreams::IOStreamsException(iostreams::errors::StreamTooLarge);
  Container out(static_cast<std::size_t>(size), {});
  stream.seek(0, iostreams::SeekOrigin::Begin);
  std::size_t filled = 0;
  while (filled < out.size()) {
    const std::uint32_t read =
        stream.read({reinterpret_cast<std::byte*>(out.data()) + filled, out.size() - filled});
    // A short stream ends the loop, and the resize drops whatever was never filled.
    if (read == 0) break;
    filled += read;
  }
  out.resize(filled);
  return out;
}

}  // namespace

void ParseReplyInto(libhttp::HttpResponse& response, google::protobuf::MessageLite& message) {
  RequireSuccess(response);
  // Cleared first, so a 200 reply with no body leaves an empty message rather than stale fields.
  message.Clear();
  if (!HasBody(response)) return;
  response.body->seek(0, iostreams::SeekOrigin::Begin);
  // The body moves into the parser stream, so the response no longer holds it afterwards.
  utils::http_transport::ProtobufInputStream input(std::move(response.body), -1);
  // The parse is partial, so that a missing required field is reported by name through
  // InitializationErrorString.
  if (!message.ParsePartialFromZeroCopyStream(&input) || !message.IsInitialized())
    throw std::runtime_error("Protobuf parse error: required fields missing: " + message.InitializationErrorString());
}

std::vector<std::byte> ReadReplyBytes(const libhttp::HttpResponse& response) {
  RequireSuccess(response);
  return ReadBodyBytes(response);
}

std::string ReadReplyText(const libhttp::HttpResponse& response) {
  RequireSuccess(response);
  return response.body ? ReadStreamText(*response.body) : std::string();
}

std::string ReadReplyErrorText(const libhttp::HttpResponse& response) {
  // A successful reply has no error text, whatever its body holds.
  return response.status == 200 ? std::string() : ReadBodyText(response);
}

void CheckReply(const libhttp::HttpResponse& response) { RequireSuccess(response); }

std::string ReadBodyText(const libhttp::HttpResponse& response) {
  return HasBody(response) ? ReadStreamText(*response.body) : std::string();
}

std::vector<std::byte> ReadBodyBytes(const libhttp::HttpResponse& response) {
  return HasBody(response) ? ReadWhole<std::vector<std::byte>>(*response.body) : std::vector<std::byte>();
}

std::string ReadStreamText(iostreams::IStream& stream) { return ReadWhole<std::string>(stream); }

utils::fs::File::Replacement& ReplyToFile::Open() {
  // The replacement is made from file_() on the first call only, and later calls return that same
  // one.
  if (!replacement_) replacement_.emplace(file_());
  return *replacement_;
}

}  // namespace core::zendra::api

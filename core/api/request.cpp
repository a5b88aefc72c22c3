/*
 * Builds the service's HTTP requests. Each public maker first normalizes the path through Bare,
 * then either sets "Content-Length: 0" or hands a body to SetContent. SetContent writes both
 * headers before attaching the bytes as a memory stream, so the declared length always equals the
 * attached content's size. The protobuf path serializes into a buffer sized by ByteSizeLong and
 * then takes the same route as raw bytes.
 */
#include "core/api/request.h"

#include <google/protobuf/message_lite.h>

#include <memory>

#include "foundation/iostreams/memory_stream.h"

namespace core::zendra::api {
namespace {

libhttp::HttpRequest Bare(std::string path, libhttp::HttpMethod method) {
  // Example: "items" becomes "/items" and "" becomes "/". A path that already starts with '/' is
  // kept as it is.
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return libhttp::HttpRequest(method, libhttp::Uri::parse(path, false));
}

void SetContent(libhttp::HttpRequest& request, std::vector<std::byte> body, std::string_view type) {
  request.headers.set("Content-Length", std::to_string(body.size()));
  request.headers.set("Content-Type", type);
  // An empty body also drops any content set earlier, so a request passed to SetRequestBody a
  // second time carries no stale stream while its header says 0.
  if (body.empty()) {
    request.content.reset();
    return;
  }
  request.content =
      std::make_unique<libhttp::RequestStreamContent>(std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(body)));
}

}  // namespace

libhttp::HttpRequest MakeRequest(std::string path, libhttp::HttpMethod method) {
  auto request = Bare(std::move(path), method);
  request.headers.set("Content-Length", "0");
  return request;
}

libhttp::HttpRequest MakeRequestWithBody(std::string path, libhttp::HttpMethod method, std::vector<std::byte> body) {
  auto request = Bare(std::move(path), method);
  SetRequestBody(request, std::move(body));
  return request;
}

libhttp::HttpRequest MakeRequestWithProtobufBody(std::string path, libhttp::HttpMethod method,
                                                 const google::protobuf::MessageLite& message) {
  auto request = Bare(std::move(path), method);
  SetProtobufBody(request, message);
  return request;
}

void SetRequestBody(libhttp::HttpRequest& request, std::vector<std::byte> body) {
  SetContent(request, std::move(body), "application/octet-stream");
}

void SetProtobufBody(libhttp::HttpRequest& request, const google::protobuf::MessageLite& message) {
  // A message with no fields set has a size of zero, so the vector stays empty, serialization is
  // skipped and no content is attached.
  std::vector<std::byte> body(message.ByteSizeLong());
  if (!body.empty()) message.SerializePartialToArray(body.data(), static_cast<int>(body.size()));
  SetContent(request, std::move(body), "application/x-protobuf");
}

}  // namespace core::zendra::api

#pragma once

// The three request templates of every call to the service. The relative text
// gets a leading "/" when it lacks one and is parsed as unencoded text; the
// request's own headers are "Content-Length" and, with a body, "Content-Type".
// The client adds its default headers after them when it sends.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/libhttp/http_client.h"

namespace google::protobuf {
class MessageLite;
}

namespace core::zendra::api {

// No body; "Content-Length: 0" whatever the method.
libhttp::HttpRequest MakeRequest(std::string path, libhttp::HttpMethod method);
// "Content-Length", then "Content-Type: application/octet-stream".
libhttp::HttpRequest MakeRequestWithBody(std::string path, libhttp::HttpMethod method, std::vector<std::byte> body);
// "Content-Length", then "Content-Type: application/x-protobuf"; the message
// is serialized partially (a missing required field is the service's to judge).
libhttp::HttpRequest MakeRequestWithProtobufBody(std::string path, libhttp::HttpMethod method,
                                                 const google::protobuf::MessageLite& message);

// An empty body sets the two headers and no content.
void SetRequestBody(libhttp::HttpRequest& request, std::vector<std::byte> body);
void SetProtobufBody(libhttp::HttpRequest& request, const google::protobuf::MessageLite& message);

}  // namespace core::zendra::api

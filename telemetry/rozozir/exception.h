#pragma once

#include <string>

#include "foundation/liberror/exception.h"
#include "foundation/libhttp/http_client.h"

namespace rozozir {

// The metrics library's exception (tag "ROZOZIR"): an error, the failing
// operation and a detail, either text possibly empty.
class RozozirException : public liberror::Exception {
 public:
  RozozirException(const liberror::ErrorDescriptor& error, std::string operation, std::string detail)
      : liberror::Exception("ROZOZIR", error, std::move(operation), std::move(detail)) {}

 protected:
  RozozirException(int code, std::string operation, std::string message)
      : liberror::Exception("ROZOZIR", code, std::move(operation), std::move(message), {}) {}
};

namespace errors {
inline constexpr liberror::ErrorDescriptor kUnknownValueType{1, "unknown metrics event value type"};
}  // namespace errors

// The collector answered with a status other than 200: the code is the
// status, the message the reason text (which the HTTP library leaves empty).
class RozozirPipeBadResponse : public RozozirException {
 public:
  RozozirPipeBadResponse(std::string operation, const libhttp::HttpResponse& response)
      : RozozirException(response.status, std::move(operation), std::string()) {}
};

}  // namespace rozozir

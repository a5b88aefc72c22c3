#include "core/api/unauthorized_context.h"

namespace core::zendra::api {

UnauthorizedContext::UnauthorizedContext()
    : Settings(std::unique_ptr<utils::http_transport::HttpSettings>(new utils::http_transport::HttpSettings())) {}

void UnauthorizedContext::SetServerUrl(const std::string& url) {
  ServerUrl = url;
  BaseUrl = url;
}

}  // namespace core::zendra::api

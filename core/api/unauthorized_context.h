#pragma once

#include <memory>
#include <string>

#include "core/api/info/unauthorized_context_info.h"
#include "foundation/core/utils/http_transport/http_settings.h"

namespace core::zendra::api {

// The root object's state before anyone signs in: the HTTP settings it
// edits, the API client id and the server URL. Nothing is checked here; a
// malformed value fails when a connection is attempted.
class UnauthorizedContext {
 public:
  // New settings with their defaults, empty client id and server URL.
  UnauthorizedContext();

  void SetApiClientId(std::string id) { info.ApiClientId = std::move(id); }
  const std::string& GetApiClientId() const { return info.ApiClientId; }
  void SetServerUrl(const std::string& url);
  const std::string& GetServerUrl() const { return ServerUrl; }
  // Shared with the proxy-settings objects made over it.
  const std::shared_ptr<utils::http_transport::HttpSettings>& GetSettings() const { return Settings; }

 private:
  std::shared_ptr<utils::http_transport::HttpSettings> Settings;
  info::UnauthorizedContextInfo info;
  std::string ServerUrl;
  std::string BaseUrl;  // the second copy of the server URL, for the clients made from it
};

}  // namespace core::zendra::api

#pragma once

#include <memory>

#include "core/api/api.h"
#include "core/api/info/authorized_context_info.h"
#include "foundation/core/utils/http_transport/http_settings.h"

namespace core::zendra::api {

// A signed-in connection: its Api (which alone owns the connection's HTTP
// client), the HTTP settings that client follows, and the connection's record.
// Made with std::make_shared by the sign-in.
class AuthorizedContext {
 public:
  AuthorizedContext(std::shared_ptr<Api> api, std::shared_ptr<utils::http_transport::HttpSettings> settings,
                    info::AuthorizedContextInfo info);

  const info::AuthorizedContextInfo& GetInfo() const { return info; }
  const std::shared_ptr<Api>& GetApi() const { return api; }
  const std::shared_ptr<utils::http_transport::HttpSettings>& GetSettings() const { return Settings; }

 private:
  std::shared_ptr<Api> api;
  std::shared_ptr<utils::http_transport::HttpSettings> Settings;
  info::AuthorizedContextInfo info;
};

}  // namespace core::zendra::api

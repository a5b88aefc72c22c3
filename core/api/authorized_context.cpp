#include "core/api/authorized_context.h"

namespace core::zendra::api {

AuthorizedContext::AuthorizedContext(std::shared_ptr<Api> api,
                                     std::shared_ptr<utils::http_transport::HttpSettings> settings,
                                     info::AuthorizedContextInfo info)
    : api(std::move(api)), Settings(std::move(settings)), info(std::move(info)) {}

}  // namespace core::zendra::api

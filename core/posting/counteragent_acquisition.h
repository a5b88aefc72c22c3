#pragma once

// Sending an invitation to another organization and waiting for the
// service to finish it.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/friendship_request_attachment.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::posting {

// The counteragent's organization id as the service reports it at the end.
// An empty power of attorney keeps the invitation's own. Blocks while the
// service answers "Retry-After", within the box context's polling limits.
id::OrgId AcquireCounteragent(const std::shared_ptr<api::BoxContext>& context,
                              attachment::FriendshipRequestAttachment invitation,
                              std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

// The same on a detached worker; `completion` runs exactly once on it, with
// (the id's text, empty) or (the failure's text, the failure), whatever was
// thrown. Only a failure to start the worker is thrown here, and then
// `completion` never runs.
void AcquireCounteragentAsync(std::shared_ptr<api::BoxContext> context,
                              attachment::FriendshipRequestAttachment invitation,
                              std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                              std::function<void(std::string, std::exception_ptr)> completion);

}  // namespace core::zendra::posting

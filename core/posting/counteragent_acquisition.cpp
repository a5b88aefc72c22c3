/*
 * Posts a counteragent invitation through the box context, either blocking or on a detached
 * worker; the async form calls the blocking one and turns every outcome into a single completion
 * call.
 */
#include "core/posting/counteragent_acquisition.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/detached_worker.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"

namespace core::zendra::posting {

id::OrgId AcquireCounteragent(const std::shared_ptr<api::BoxContext>& context,
                              attachment::FriendshipRequestAttachment invitation,
                              std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney) {
  // The power of attorney is set on this function's own copy of the invitation, so the caller's
  // object is not changed.
  invitation.SetPowerOfAttorneyToAttach(std::move(powerOfAttorney));
  return context->AcquireCounteragent(invitation.ToProto());
}

void AcquireCounteragentAsync(std::shared_ptr<api::BoxContext> context,
                              attachment::FriendshipRequestAttachment invitation,
                              std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney,
                              std::function<void(std::string, std::exception_ptr)> completion) {
  // Every capture is moved in, so the worker owns the context, invitation, power of attorney and
  // completion after this function returns.
  utils::StartDetached([context = std::move(context), invitation = std::move(invitation),
                        powerOfAttorney = std::move(powerOfAttorney), completion = std::move(completion)] {
    std::string result;
    std::exception_ptr error;
    try {
      result = AcquireCounteragent(context, invitation, powerOfAttorney).Text();
    } catch (const std::exception& failure) {
      // For a failure, the result text is its what() text, and error holds the exception itself.
      result = failure.what();
      error = std::current_exception();
    } catch (...) {
      result = "AcquireCounteragent: unknown error";
      error = std::current_exception();
    }
    // A completion that throws has had its one call.
    try {
      completion(std::move(result), error);
    } catch (...) {
    }
  });
}

}  // namespace core::zendra::posting

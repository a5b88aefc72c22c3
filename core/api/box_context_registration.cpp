// Registering a power of attorney: one post, then the task's result until the
// service has finished with it.

#include <chrono>
#include <string>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/comparers.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::api {

namespace {

using std::chrono::seconds;
using RegisterResult = Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyRegisterResult;

constexpr seconds kRegistrationPause{1};
// The service sets no bound of its own: a task that stays queued would
// otherwise hold the caller's thread for ever.
constexpr seconds kRegistrationLimit{600};
constexpr int kRegistrationRoundCap = 600;

bool StillRunning(const std::string& status) {
  return utils::string::CaseInsensitiveComparer("Processing").Equals(status) ||
         utils::string::CaseInsensitiveComparer("Queued").Equals(status);
}

}  // namespace

RegisterResult BoxContext::RegisterPowerOfAttorney(
    Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister message) {
  const auto start = clock->now();
  const auto& boxId = GetBox()->GetBoxId();
  const std::string taskId =
      ParseReply<Zendra::Api::Proto::AsyncMethodResult>(api->RegisterPowerOfAttorney(std::move(message), boxId))
          .taskid();
  auto ask = [&] { return ParseReply<RegisterResult>(api->RegisterPowerOfAttorneyResult(boxId, taskId)); };
  RegisterResult result = ask();
  // Only the first result is looked at for the power of attorney; the loop
  // ends on the status alone.
  if (result.has_powerofattorney()) return result;
  for (int round = 0; StillRunning(result.status()); ++round) {
    if (round >= kRegistrationRoundCap || clock->now() - start + kRegistrationPause > kRegistrationLimit)
      throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
                                        "RegisterPowerOfAttorney: timed out");
    clock->sleep_for(kRegistrationPause);
    result = ask();
  }
  return result;
}

}  // namespace core::zendra::api

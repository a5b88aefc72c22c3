/*
 * Registers a power of attorney with the service and turns every outcome into a
 * RegistrationResult. RegisterPowerOfAttorney converts the request to its proto, posts it through
 * the box context and maps each caught exception to a code and message pair through Failed.
 * RegisterPowerOfAttorneyByContent builds a signed attachment from the decoded texts and caches
 * its content once registration succeeds. The two async entry points wrap either path in a closure
 * for RunRegistration, which runs it on a detached worker and hands the outcome to the completion.
 */
#include "core/posting/power_of_attorney_registration.h"

#include <future>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "core/posting/attachment/power_of_attorney_to_register.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::posting {

namespace {

using power_of_attorney::RegistrationResult;
using Result = std::unique_ptr<RegistrationResult>;

Result Failed(std::string code, std::string message) {
  return std::make_unique<RegistrationResult>(std::make_pair(std::move(code), std::move(message)));
}

Result FromCoreException(const utils::exception::Exception& e) {
  // The code is the exception's numeric id as decimal text; the UTF-16 message is converted to
  // UTF-8.
  return Failed(std::to_string(e.GetId()), zn1cutils::utf16_to_utf8(e.Message()));
}

// Gives the cached content its own byte storage, apart from the attachment's.
std::vector<std::byte> Copy(std::span<const std::byte> bytes) { return {bytes.begin(), bytes.end()}; }

// Called before the try block in RegisterPowerOfAttorneyByContent, so a decoding failure is not
// turned into a result.
std::vector<std::byte> Decoded(std::string_view text) { return utils::string::FromBase64(text.data(), text.size()); }

// The worker hands the result over as a plain pointer, because the detached
// worker's function must be copyable; the completion owns it again at once.
void RunRegistration(std::function<Result()> work, RegistrationCompletion completion) {
  utils::RunDetached<RegistrationResult*>(
      [work = std::move(work)] { return work().release(); },
      [completion = std::move(completion)](RegistrationResult* result, std::exception_ptr error) {
        // The pointer is owned again here; a null pointer, as when work threw, becomes an empty
        // unique_ptr beside the error.
        completion(Result(result), std::move(error));
      },
      nullptr);
}

}  // namespace

Result RegisterPowerOfAttorney(const std::shared_ptr<api::BoxContext>& context,
                               const attachment::PowerOfAttorneyToRegister& toRegister) {
  try {
    Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyToRegister message;
    toRegister.ToProto(message);
    const auto reply = context->RegisterPowerOfAttorney(std::move(message));
    // A reply without the power of attorney becomes a result built from the whole reply.
    if (!reply.has_powerofattorney()) return std::make_unique<RegistrationResult>(reply);
    const power_of_attorney::POAId id(reply.powerofattorney().fullid());
    // A cached object for the same full id is preferred to one built from the reply, so callers
    // share that instance.
    auto registered = context->GetCachedPowerOfAttorney(id);
    if (!registered) registered = std::make_shared<power_of_attorney::PowerOfAttorney>(reply.powerofattorney());
    return std::make_unique<RegistrationResult>(std::move(registered));
  } catch (const utils::exception::WebException& e) {
    // The HTTP status becomes the code as text, for example 404 gives "404".
    return Failed(std::to_string(e.status), e.details);
  } catch (const utils::exception::Exception& e) {
    return FromCoreException(e);
  } catch (const std::exception& e) {
    return Failed("", e.what());
  } catch (...) {
    return Failed("", "Unknown exception");
  }
}

Result RegisterPowerOfAttorneyByContent(const std::shared_ptr<api::BoxContext>& context, std::string_view contentBase64,
                                        std::string_view signatureBase64) {
  std::vector<std::byte> content = Decoded(contentBase64);
  std::vector<std::byte> signature = Decoded(signatureBase64);
  try {
    // Building the attachment checks content and signature before any request; the system's own
    // exceptions are caught below.
    const attachment::PowerOfAttorneyAttachment signedContent(context, std::move(content), std::move(signature));
    Result result = RegisterPowerOfAttorney(context, attachment::PowerOfAttorneyToRegister(signedContent));
    // Only a registration that returned a power of attorney fills the content cache.
    if (result->powerOfAttorney) {
      auto saved = std::make_shared<power_of_attorney::PowerOfAttorneyContent>(
          result->powerOfAttorney->GetId(), Copy(signedContent.GetContent()),
          Copy(signedContent.GetSignature().GetContent()));
      // The deferred future does no work of its own; reading it hands back the content already
      // built.
      context->CachePowerOfAttorney(saved->id, std::async(std::launch::deferred, [saved] { return saved; }));
    }
    return result;
  } catch (const utils::exception::Exception& e) {
    return FromCoreException(e);
  }
}

void RegisterPowerOfAttorneyByIdAsync(std::shared_ptr<api::BoxContext> context, std::string registrationNumber,
                                      std::string issuerInn, RegistrationCompletion completion) {
  RunRegistration(
      [context = std::move(context), registrationNumber = std::move(registrationNumber),
       issuerInn = std::move(issuerInn)] {
        return RegisterPowerOfAttorney(
            context, attachment::PowerOfAttorneyToRegister(power_of_attorney::POAId(registrationNumber, issuerInn)));
      },
      std::move(completion));
}

void RegisterPowerOfAttorneyByContentAsync(std::shared_ptr<api::BoxContext> context, std::string contentBase64,
                                           std::string signatureBase64, RegistrationCompletion completion) {
  RunRegistration(
      [context = std::move(context), contentBase64 = std::move(contentBase64),
       signatureBase64 = std::move(signatureBase64)] {
        // The string_views point into the closure's own strings, which live as long as the call.
        return RegisterPowerOfAttorneyByContent(context, contentBase64, signatureBase64);
      },
      std::move(completion));
}

}  // namespace core::zendra::posting

#pragma once

// Registering a box's machine-readable power of attorney, by its id or by
// its signed content. Every failure of the service's side (HTTP errors,
// replies that do not parse, a registration that never finishes) ends as a
// RegistrationResult with status "Error", so the host sees a completed
// operation; only bad input that is not the system's own error reaches the
// caller (or the completion) as an exception.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class RegistrationResult;
}
namespace core::zendra::posting::attachment {
class PowerOfAttorneyToRegister;
}

namespace core::zendra::posting {

// Called once, on the registration's own thread, with exactly one of the two
// set.
using RegistrationCompletion =
    std::function<void(std::unique_ptr<power_of_attorney::RegistrationResult>, std::exception_ptr)>;

// Posts the registration and waits for its end (BoxContext's polling). A
// reply with the power of attorney gives "Done" with the process-wide cached
// object for its id, or else one built from the reply (not cached); a reply
// without one gives "Error" with the reply's errors. Any exception becomes
// "Error" with one pair: {HTTP status, server's text} for a WebException,
// {error id, message} for the system's own, {"", what()} for another standard
// exception, {"", "Unknown exception"} for anything else.
std::unique_ptr<power_of_attorney::RegistrationResult> RegisterPowerOfAttorney(
    const std::shared_ptr<api::BoxContext>& context, const attachment::PowerOfAttorneyToRegister& toRegister);

// Decodes both Base64 texts (a failure is thrown), then registers them. From
// there on the system's own exceptions become "Error" results ({"665", ...}
// for an empty part, {"402", ...} for a signature that does not verify, both
// before any request). A registered power of attorney's content and signature
// go into the process-wide content cache under its id, unless the id has an
// entry already.
std::unique_ptr<power_of_attorney::RegistrationResult> RegisterPowerOfAttorneyByContent(
    const std::shared_ptr<api::BoxContext>& context, std::string_view contentBase64, std::string_view signatureBase64);

// The same on a detached worker, which owns its arguments and keeps the box
// context alive; return at once. Only a failure to start the worker is
// thrown here, and then `completion` never runs.
void RegisterPowerOfAttorneyByIdAsync(std::shared_ptr<api::BoxContext> context, std::string registrationNumber,
                                      std::string issuerInn, RegistrationCompletion completion);
void RegisterPowerOfAttorneyByContentAsync(std::shared_ptr<api::BoxContext> context, std::string contentBase64,
                                           std::string signatureBase64, RegistrationCompletion completion);

}  // namespace core::zendra::posting

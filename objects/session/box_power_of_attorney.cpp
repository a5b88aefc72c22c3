// The box's registrations of powers of attorney, each on a background thread
// whose result the host polls; a failed registration completes as a result
// whose status says "Error".

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/posting/power_of_attorney_registration.h"
#include "objects/poa/power_of_attorney_registration.h"
#include "objects/session/async_result_with_context.h"
#include "objects/session/box.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

namespace {

// Builds the result object on the registration's thread.
core::zendra::posting::RegistrationCompletion CompleteWithRegistration(
    std::shared_ptr<core::zendra::api::BoxContext> context, AsyncResultCompletion completion) {
  // The callback owns its own copies of the context and the completion, so it can still settle the
  // host's result after the calling member has returned.
  return [context = std::move(context), completion = std::move(completion)](
             std::unique_ptr<core::zendra::power_of_attorney::RegistrationResult> result, std::exception_ptr error) {
    // On failure there is no result object to wrap, so the error is passed on as it came.
    if (error) return completion.SetException(std::move(error));
    // A throw from wrapping or converting the result is caught here rather than escaping on the
    // registration's thread, so the completion is always settled one way or the other.
    try {
      ATL::CComPtr<IDispatch> object(CPowerOfAttorneyRegistrationResult::Wrap(std::move(result), context).p);
      completion.SetResult(ToVariant(object));
    } catch (...) {
      completion.SetException(std::current_exception());
    }
  };
}

}  // namespace

STDMETHODIMP CBox::RegisterPowerOfAttorneyById(BSTR reg_number, BSTR issuer_inn, IAsyncResult** result) {
  return RunMember<CBox>(u"Box.RegisterPowerOfAttorneyById", [&] {
    // `pending` is what the host polls, `shared` is the context handed to both the registration
    // and its callback, and `completion` settles `pending`.
    auto [pending, shared, completion] = MakeAsyncResultWithContext(context);
    // Both BSTRs are copied into std::string before the background call starts, so that call never
    // reads the caller's BSTRs.
    std::string number = FromBstr(reg_number);
    std::string inn = FromBstr(issuer_inn);
    core::zendra::posting::RegisterPowerOfAttorneyByIdAsync(shared, std::move(number), std::move(inn),
                                                            CompleteWithRegistration(shared, std::move(completion)));
    // Returns at once; the registration may still be running when the host gets `pending`.
    return ReturnObject(pending.p, result);
  });
}

// Same flow as RegisterPowerOfAttorneyById, but the registration gets the power of attorney's XML
// and its signature as text instead of a registration number and the issuer's INN.
STDMETHODIMP CBox::RegisterPowerOfAttorneyByContent(BSTR base64_poa_xml, BSTR base64_poa_sig, IAsyncResult** result) {
  return RunMember<CBox>(u"Box.RegisterPowerOfAttorneyByContent", [&] {
    auto [pending, shared, completion] = MakeAsyncResultWithContext(context);
    std::string content = FromBstr(base64_poa_xml);
    std::string signature = FromBstr(base64_poa_sig);
    core::zendra::posting::RegisterPowerOfAttorneyByContentAsync(
        shared, std::move(content), std::move(signature), CompleteWithRegistration(shared, std::move(completion)));
    return ReturnObject(pending.p, result);
  });
}

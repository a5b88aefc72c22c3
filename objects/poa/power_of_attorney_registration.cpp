/*
 * Wraps the service's prevalidation and registration results as COM views whose children are made
 * once, at Wrap. Those children are the prevalidation's status view, and the registration's
 * power-of-attorney view and error collection. The object getters hand out those stored pointers,
 * and the registration's status is read from the model as text.
 */
#include "objects/poa/power_of_attorney_registration.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "objects/document/docflow_status.h"
#include "objects/poa/power_of_attorney.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IPowerOfAttorneyPrevalidation> CPowerOfAttorneyPrevalidation::Wrap(
    const std::shared_ptr<core::zendra::power_of_attorney::Prevalidation>& prevalidation) {
  auto [itf, object] = CreateInstance();
  // Kept so the record outlives the view that shows it.
  object->prevalidation = prevalidation;
  // The service always sends the status; a record without one has no child
  // rather than one that cannot be read.
  if (prevalidation->status) object->status = CPowerOfAttorneyStatus::Wrap(prevalidation->status);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyPrevalidation::get_Status(IPowerOfAttorneyStatus** value) {
  return ReturnObject(status.p, value);
}

ATL::CComPtr<IPowerOfAttorneyRegistrationResult> CPowerOfAttorneyRegistrationResult::Wrap(
    std::shared_ptr<core::zendra::power_of_attorney::RegistrationResult> model,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->model = std::move(model);
  // Wrapped only when the result carries a power of attorney; otherwise the pointer stays null.
  if (object->model->powerOfAttorney)
    object->powerOfAttorney = CPowerOfAttorney::Wrap(object->model->powerOfAttorney, std::move(context));
  // Built from the model's error list here, so later reads return the same collection.
  object->errors = MakeErrorCodeCollection(object->model->errors);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyRegistrationResult::get_Status(BSTR* value) {
  return RunMember<CPowerOfAttorneyRegistrationResult>(u"PowerOfAttorneyRegistrationResult.Status",
                                                       [&] { return ReturnText(model->status, value); });
}

STDMETHODIMP CPowerOfAttorneyRegistrationResult::get_PowerOfAttorney(VARIANT* value) {
  return RunMember<CPowerOfAttorneyRegistrationResult>(u"PowerOfAttorneyRegistrationResult.PowerOfAttorney", [&] {
    // The stored view goes out as an IDispatch in a VARIANT, read through `.p` without a new wrap.
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(powerOfAttorney.p)), value);
  });
}

STDMETHODIMP CPowerOfAttorneyRegistrationResult::get_Errors(IValueCollection** value) {
  return ReturnObject(errors.p, value);
}

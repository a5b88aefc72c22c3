/*
 * Wraps an employee's power of attorney. Wrap makes the power-of-attorney child at once and keeps
 * the model, which the other getters query on every call. WrapCollection wraps each model into a
 * value collection. PowerOfAttorneyIdOf goes back from a host's IPowerOfAttorney to the id of the
 * model behind it.
 */
#include "objects/poa/employee_power_of_attorney.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "addin/support/value_collection.h"
#include "core/api/employee_power_of_attorney.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/poa/power_of_attorney_registration.h"

using addin::details::ReturnObject;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IEmployeePowerOfAttorney> CEmployeePowerOfAttorney::Wrap(
    std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney> model,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->model = std::move(model);
  object->powerOfAttorney = CPowerOfAttorney::Wrap(object->model->GetPowerOfAttorney(), std::move(context));
  return itf;
}

ATL::CComPtr<IValueCollection> CEmployeePowerOfAttorney::WrapCollection(
    const std::vector<std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney>>& models,
    const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  // Models keep their order; an empty vector gives an empty collection, and a throw from any Wrap
  // abandons the whole collection.
  for (const auto& model : models) collection->Add(ToVariant(ATL::CComPtr<IDispatch>(Wrap(model, context).p)));
  return itf;
}

STDMETHODIMP CEmployeePowerOfAttorney::get_IsDefault(BOOL* value) {
  return RunMember<CEmployeePowerOfAttorney>(u"EmployeePowerOfAttorney.IsDefault", [&] {
    return ReturnValue<BOOL>(ToVariantBool(model->IsDefault()), value);
  });
}

STDMETHODIMP CEmployeePowerOfAttorney::get_PowerOfAttorney(IPowerOfAttorney** value) {
  // Not run under RunMember: it only hands out the child made by Wrap.
  return ReturnObject(powerOfAttorney.p, value);
}

STDMETHODIMP CEmployeePowerOfAttorney::get_Prevalidation(VARIANT* value) {
  return RunMember<CEmployeePowerOfAttorney>(u"EmployeePowerOfAttorney.Prevalidation", [&] {
    if (value == nullptr) return E_POINTER;  // before waiting for a result that would go nowhere
    ATL::CComPtr<IDispatch> prevalidation;
    // A prevalidation result may be absent; then no object is made and a null dispatch goes to
    // ToVariant.
    if (const auto result = model->GetPrevalidation()) prevalidation = CPowerOfAttorneyPrevalidation::Wrap(result).p;
    return ReturnVariant(ToVariant(prevalidation), value);
  });
}

core::zendra::power_of_attorney::POAId PowerOfAttorneyIdOf(IPowerOfAttorney* powerOfAttorney) {
  if (powerOfAttorney == nullptr) {
    // A null interface fails with E_POINTER under the add-in's COM error code.
    addin::details::errors::ThrowComException(E_POINTER, addin::errors::E_COM_ERROR);
  }
  // Only this add-in's own CPowerOfAttorney carries a model; any other implementation is refused
  // with E_INTERFACE_CAST instead of being read.
  const auto* object = OwnObject<CPowerOfAttorney>(powerOfAttorney);
  if (object == nullptr) throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
  return object->GetModel()->GetId();
}

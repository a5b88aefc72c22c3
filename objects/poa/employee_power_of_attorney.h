#pragma once

// A power of attorney registered for an employee of a box, with its default
// flag and the result of its prevalidation.

#include <memory>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class EmployeePowerOfAttorney;
class POAId;
}  // namespace core::zendra::power_of_attorney

class CEmployeePowerOfAttorney : public ComClassBase<CEmployeePowerOfAttorney, IEmployeePowerOfAttorney> {
 public:
  // Wraps the power of attorney at once; the context goes to that child only.
  static ATL::CComPtr<IEmployeePowerOfAttorney> Wrap(
      std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney> model,
      std::shared_ptr<core::zendra::api::BoxContext> context);
  // A new collection with one object per record, in order.
  static ATL::CComPtr<IValueCollection> WrapCollection(
      const std::vector<std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney>>& models,
      const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_IsDefault)(BOOL* value) override;
  STDMETHOD(get_PowerOfAttorney)(IPowerOfAttorney** value) override;
  // Waits for the prevalidation; a new object at every read.
  STDMETHOD(get_Prevalidation)(VARIANT* value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::EmployeePowerOfAttorney> model;
  ATL::CComPtr<IPowerOfAttorney> powerOfAttorney;
};

// The id of the power of attorney that the host names to an employee member:
// one of our power-of-attorney objects. A null one raises E_POINTER, any
// other object E_INTERFACE_CAST.
core::zendra::power_of_attorney::POAId PowerOfAttorneyIdOf(IPowerOfAttorney* powerOfAttorney);

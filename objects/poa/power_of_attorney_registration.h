#pragma once

// The outcomes of checking and registering a power of attorney with the
// service: the prevalidation's status, and the registration's status text,
// registered power of attorney and errors. Both are complete when made.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class Prevalidation;
class RegistrationResult;
}  // namespace core::zendra::power_of_attorney

class CPowerOfAttorneyPrevalidation
    : public ComClassBase<CPowerOfAttorneyPrevalidation, IPowerOfAttorneyPrevalidation> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyPrevalidation> Wrap(
      const std::shared_ptr<core::zendra::power_of_attorney::Prevalidation>& prevalidation);

  STDMETHOD(get_Status)(IPowerOfAttorneyStatus** value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::Prevalidation> prevalidation;
  ATL::CComPtr<IPowerOfAttorneyStatus> status;
};

class CPowerOfAttorneyRegistrationResult
    : public ComClassBase<CPowerOfAttorneyRegistrationResult, IPowerOfAttorneyRegistrationResult> {
 public:
  // The context goes to the registered power of attorney's object only.
  static ATL::CComPtr<IPowerOfAttorneyRegistrationResult> Wrap(
      std::shared_ptr<core::zendra::power_of_attorney::RegistrationResult> model,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Status)(BSTR* value) override;
  STDMETHOD(get_PowerOfAttorney)(VARIANT* value) override;
  STDMETHOD(get_Errors)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::power_of_attorney::RegistrationResult> model;
  ATL::CComPtr<IPowerOfAttorney> powerOfAttorney;
  ATL::CComPtr<IValueCollection> errors;
};

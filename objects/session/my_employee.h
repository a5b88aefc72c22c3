#pragma once

// The signed-in user as an employee of one box: who the employee is, how the
// session signed in, and the employee's own business with the service. A new
// object on every read of the box's MyEmployee.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
class BoxOperations;
}  // namespace core::zendra::api

class CMyEmployee : public ComClassBase<CMyEmployee, IMyEmployee> {
 public:
  // Waits for the current employee that the box context is fetching, and
  // throws that fetch's failure.
  static ATL::CComPtr<IMyEmployee> Wrap(std::shared_ptr<core::zendra::api::BoxContext> context);

  ~CMyEmployee();

  STDMETHOD(get_EmployeeInfo)(IEmployeeInfo** value) override;
  STDMETHOD(get_SessionInfo)(ISessionInfo** value) override;
  STDMETHOD(get_NeedToAttachPowerOfAttorney)(VARIANT_BOOL* value) override;
  STDMETHOD(CanSendInvoice)(BSTR* result) override;
  STDMETHOD(GetExtendedSignerDetails)(BSTR doc_title_type, IExtendedSignerDetails** result) override;
  STDMETHOD(CreateSetExtendedSignerDetailsTask)(ISetExtendedSignerDetailsTask** result) override;
  STDMETHOD(UpdateCertificateFNSRegistration)() override;
  STDMETHOD(GetPowersOfAttorney)(VARIANT_BOOL only_actual, IValueCollection** result) override;
  STDMETHOD(SetDefaultPowerOfAttorney)(IPowerOfAttorney* in_interface, IEmployeePowerOfAttorney** result) override;
  STDMETHOD(AddPowerOfAttorney)(IPowerOfAttorney* in_interface, IEmployeePowerOfAttorney** result) override;
  STDMETHOD(RemovePowerOfAttorney)(IPowerOfAttorney* in_interface) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  // One over the context for each of GetPowersOfAttorney, CanSendInvoice,
  // GetExtendedSignerDetails, UpdateCertificateFNSRegistration,
  // SetDefaultPowerOfAttorney, AddPowerOfAttorney and RemovePowerOfAttorney.
  enum Operation {
    kGetPowersOfAttorney,
    kCanSendInvoice,
    kGetExtendedSignerDetails,
    kUpdateCertificateFNSRegistration,
    kSetDefaultPowerOfAttorney,
    kAddPowerOfAttorney,
    kRemovePowerOfAttorney,
  };
  std::unique_ptr<core::zendra::api::BoxOperations> operations[7];
  ATL::CComPtr<IEmployeeInfo> employeeInfo;
  ATL::CComPtr<ISessionInfo> sessionInfo;
};

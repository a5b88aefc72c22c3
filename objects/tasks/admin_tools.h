#pragma once

// What an administrator of an organization does on a box for a chosen
// certificate: whether it may send invoices, its extended signer details,
// and its registration with the tax service. Each member makes one request
// on the caller's thread. Made by the box only for an administrator.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
class BoxOperations;
}  // namespace core::zendra::api

class CAdminTools : public ComClassBase<CAdminTools, IAdminTools> {
 public:
  static ATL::CComPtr<IAdminTools> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  ~CAdminTools();

  STDMETHOD(CanSendInvoice)(ICertificateInfo* in_interface, BSTR* result) override;
  STDMETHOD(GetExtendedSignerDetails)(ICertificateInfo* in_interface, BSTR doc_type,
                                      IExtendedSignerDetails** result) override;
  STDMETHOD(CreateSetExtendedSignerDetailsTask)(ICertificateInfo* in_interface,
                                                ISetExtendedSignerDetailsTask** result) override;
  STDMETHOD(RegisterCertificateInFNS)(ICertificateInfo* in_interface) override;
  STDMETHOD(AddPowerOfAttorneyToEmployee)(IEmployeeInfo* employee, IPowerOfAttorney* poa,
                                          IEmployeePowerOfAttorney** result) override;
  STDMETHOD(RemovePowerOfAttorney)(IEmployeeInfo* employee, IPowerOfAttorney* poa) override;
  STDMETHOD(SetDefaultPowerOfAttorney)(IEmployeeInfo* employee, IPowerOfAttorney* poa,
                                       IEmployeePowerOfAttorney** result) override;
  STDMETHOD(GetEmployeePowersOfAttorney)(IEmployeeInfo* employee, BOOL only_actual,
                                         IValueCollection** result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<core::zendra::api::BoxOperations> operations;
};

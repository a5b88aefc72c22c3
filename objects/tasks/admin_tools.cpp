/*
 * Exposes an administrator's operations on a box to the COM host. Each member runs inside
 * RunMember under its own label. It turns its COM arguments into core models through
 * CertificateOf, EmployeeOf, PowerOfAttorneyIdOf or FromBstr, makes one call on BoxOperations, and
 * hands the answer back through ReturnText or ReturnObject. Create is the only place that fills
 * context and operations, and no member checks operations before using it. The power-of-attorney
 * views receive the shared context as well.
 */
#include "objects/tasks/admin_tools.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/employee_power_of_attorney.h"
#include "core/content/common/extended_signer_details.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/poa/employee_power_of_attorney.h"
#include "objects/poa/extended_signer.h"
#include "objects/session/certificate_info.h"
#include "objects/session/employee_info.h"
#include "objects/tasks/set_extended_signer_details_task.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

namespace {

// The certificate of one of our certificate views (empty when the view holds
// none, which the operations replace by the session's); a null argument
// raises E_POINTER, a foreign object E_INTERFACE_CAST.
std::shared_ptr<core::utils::crypto::Certificate> CertificateOf(ICertificateInfo* in_interface) {
  // Packing the interface into a VT_DISPATCH VARIANT lets CCertificateInfo::FromVariant, the
  // conversion AddCertificate also uses, do all the checking and unwrapping.
  VARIANT argument;
  argument.vt = VT_DISPATCH;
  argument.pdispVal = in_interface;
  return CCertificateInfo::FromVariant(argument);
}

// The employee of one of our employee views (empty when the view holds none,
// which the operations replace by the box's own employee); a null argument
// raises E_POINTER, a foreign object E_INTERFACE_CAST.
std::shared_ptr<core::zendra::user::employee::EmployeeV2> EmployeeOf(IEmployeeInfo* employee) {
  if (employee == nullptr) addin::details::errors::ThrowComException(E_POINTER, addin::errors::E_COM_ERROR);
  const auto* view = OwnObject<CEmployeeInfo>(employee);
  if (view == nullptr) throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
  return view->GetModel();
}

}  // namespace

ATL::CComPtr<IAdminTools> CAdminTools::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // context is stored before operations is built because BoxOperations is constructed from
  // object->context; the parameter itself is already moved from at that point and would hand over
  // an empty pointer.
  object->context = std::move(context);
  object->operations = std::make_unique<core::zendra::api::BoxOperations>(object->context);
  return itf;
}

// Defined out of line so that the unique_ptr to BoxOperations, which the header only
// forward-declares, is destroyed where that type is complete.
CAdminTools::~CAdminTools() = default;

STDMETHODIMP CAdminTools::CanSendInvoice(ICertificateInfo* in_interface, BSTR* result) {
  return RunMember<CAdminTools>(u"AdminTools.CanSendInvoice", [&] {
    return ReturnText(operations->CanSendInvoice(CertificateOf(in_interface)), result);
  });
}

STDMETHODIMP CAdminTools::GetExtendedSignerDetails(ICertificateInfo* in_interface, BSTR doc_type,
                                                   IExtendedSignerDetails** result) {
  return RunMember<CAdminTools>(u"AdminTools.GetExtendedSignerDetails", [&] {
    auto certificate = CertificateOf(in_interface);
    // The returned details are moved into a shared object so that the wrapper made below can hold
    // on to them.
    auto details = std::make_shared<core::zendra::content::common::ExtendedSignerDetails>(
        operations->GetExtendedSignerDetails(FromBstr(doc_type), std::move(certificate)));
    ATL::CComPtr<IExtendedSignerDetails> object = CExtendedSignerDetails::Wrap(std::move(details), true);
    return ReturnObject(object.p, result);
  });
}

STDMETHODIMP CAdminTools::CreateSetExtendedSignerDetailsTask(ICertificateInfo* in_interface,
                                                             ISetExtendedSignerDetailsTask** result) {
  return RunMember<CAdminTools>(u"AdminTools.CreateSetExtendedSignerDetailsTask", [&] {
    // The task receives the shared context, not this object's operations, and builds its own work
    // from it.
    ATL::CComPtr<ISetExtendedSignerDetailsTask> task =
        CSetExtendedSignerDetailsTask::Create(context, CertificateOf(in_interface));
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CAdminTools::RegisterCertificateInFNS(ICertificateInfo* in_interface) {
  return RunMember<CAdminTools>(u"AdminTools.RegisterCertificateInFNS", [&] {
    // The only answer is S_OK. A failed send is an exception, which RunMember turns into the
    // member's HRESULT.
    operations->SendFnsRegistrationMessage(CertificateOf(in_interface));
    return S_OK;
  });
}

STDMETHODIMP CAdminTools::AddPowerOfAttorneyToEmployee(IEmployeeInfo* employee, IPowerOfAttorney* poa,
                                                       IEmployeePowerOfAttorney** result) {
  return RunMember<CAdminTools>(u"AdminTools.AddPowerOfAttorneyToEmployee", [&] {
    // The employee is converted in its own statement before the power-of-attorney id, so a bad
    // employee argument is reported first.
    auto user = EmployeeOf(employee);
    ATL::CComPtr<IEmployeePowerOfAttorney> added = CEmployeePowerOfAttorney::Wrap(
        operations->AddEmployeePowerOfAttorney(PowerOfAttorneyIdOf(poa), std::move(user)), context);
    return ReturnObject(added.p, result);
  });
}

STDMETHODIMP CAdminTools::RemovePowerOfAttorney(IEmployeeInfo* employee, IPowerOfAttorney* poa) {
  return RunMember<CAdminTools>(u"AdminTools.RemovePowerOfAttorney", [&] {
    auto user = EmployeeOf(employee);
    operations->DeleteEmployeePowerOfAttorney(PowerOfAttorneyIdOf(poa), std::move(user));
    return S_OK;
  });
}

STDMETHODIMP CAdminTools::SetDefaultPowerOfAttorney(IEmployeeInfo* employee, IPowerOfAttorney* poa,
                                                    IEmployeePowerOfAttorney** result) {
  return RunMember<CAdminTools>(u"AdminTools.SetDefaultPowerOfAttorney", [&] {
    auto user = EmployeeOf(employee);
    ATL::CComPtr<IEmployeePowerOfAttorney> updated = CEmployeePowerOfAttorney::Wrap(
        operations->UpdateEmployeePowerOfAttorney(PowerOfAttorneyIdOf(poa), 1, std::move(user)), context);
    return ReturnObject(updated.p, result);
  });
}

STDMETHODIMP CAdminTools::GetEmployeePowersOfAttorney(IEmployeeInfo* employee, BOOL only_actual,
                                                      IValueCollection** result) {
  return RunMember<CAdminTools>(u"AdminTools.GetEmployeePowersOfAttorney", [&] {
    ATL::CComPtr<IValueCollection> collection = CEmployeePowerOfAttorney::WrapCollection(
        operations->GetEmployeePowersOfAttorney(EmployeeOf(employee), only_actual != FALSE), context);
    return ReturnObject(collection.p, result);
  });
}

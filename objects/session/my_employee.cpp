/*
 * Builds the host object for the signed-in employee of one box and runs that employee's operations
 * against the service. Wrap fills a fixed array of BoxOperations over one shared box context, then
 * wraps the employee and session info once for the getters to hand out. Each operation method uses
 * its own array slot, picked by the Operation enum, and wraps any result into a new object. The
 * destructor releases everything in a set order, the context last.
 */
#include "objects/session/my_employee.h"

#include <iterator>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/employee_power_of_attorney.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "objects/poa/employee_power_of_attorney.h"
#include "objects/session/employee_info.h"
#include "objects/session/session_info.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;

ATL::CComPtr<IMyEmployee> CMyEmployee::Wrap(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  // Every one of the seven slots is filled, one BoxOperations per Operation value, all over the
  // same context.
  for (auto& operations : object->operations) {
    operations = std::make_unique<core::zendra::api::BoxOperations>(object->context);
  }
  // GetMyEmployee's result goes straight into CEmployeeInfo::Wrap, which dereferences it, so it
  // must not be null.
  object->employeeInfo = CEmployeeInfo::Wrap(object->context->GetMyEmployee(), object->context);
  // The session part of the box's record.
  object->sessionInfo = CSessionInfo::Wrap(
      static_cast<const core::zendra::api::info::AuthorizedContextInfo&>(object->context->GetInfo()));
  return itf;
}

CMyEmployee::~CMyEmployee() {
  // Order: the wrapped children first, then the operations from the last slot back to the first,
  // and the context last.
  sessionInfo.Release();
  employeeInfo.Release();
  for (auto operations = std::rbegin(this->operations); operations != std::rend(this->operations); ++operations) {
    operations->reset();
  }
  context.reset();
}

STDMETHODIMP CMyEmployee::get_EmployeeInfo(IEmployeeInfo** value) { return ReturnObject(employeeInfo.p, value); }

STDMETHODIMP CMyEmployee::get_SessionInfo(ISessionInfo** value) { return ReturnObject(sessionInfo.p, value); }

STDMETHODIMP CMyEmployee::get_NeedToAttachPowerOfAttorney(VARIANT_BOOL* value) {
  return RunMember<CMyEmployee>(u"MyEmployee.NeedToAttachPowerOfAttorney", [&] {
    // Asked of the context on each read, not cached.
    return ReturnValue<VARIANT_BOOL>(ToVariantBool(context->NeedToAttachPowerOfAttorney()), value);
  });
}

STDMETHODIMP CMyEmployee::CanSendInvoice(BSTR* result) {
  return RunMember<CMyEmployee>(u"MyEmployee.CanSendInvoice",
                                [&] { return ReturnText(operations[kCanSendInvoice]->CanSendInvoice(nullptr), result); });
}

STDMETHODIMP CMyEmployee::UpdateCertificateFNSRegistration() {
  return RunMember<CMyEmployee>(u"MyEmployee.UpdateCertificateFNSRegistration", [&] {
    // Returns S_OK once the message call comes back without throwing.
    operations[kUpdateCertificateFNSRegistration]->SendFnsRegistrationMessage(nullptr);
    return S_OK;
  });
}

STDMETHODIMP CMyEmployee::GetPowersOfAttorney(VARIANT_BOOL only_actual, IValueCollection** result) {
  return RunMember<CMyEmployee>(u"MyEmployee.GetPowersOfAttorney", [&] {
    ATL::CComPtr<IValueCollection> collection = CEmployeePowerOfAttorney::WrapCollection(
        operations[kGetPowersOfAttorney]->GetEmployeePowersOfAttorney(nullptr, only_actual != VARIANT_FALSE), context);
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CMyEmployee::SetDefaultPowerOfAttorney(IPowerOfAttorney* in_interface, IEmployeePowerOfAttorney** result) {
  return RunMember<CMyEmployee>(u"MyEmployee.SetDefaultPowerOfAttorney", [&] {
    // The returned record is wrapped with the box context into a new object on each call.
    ATL::CComPtr<IEmployeePowerOfAttorney> employeePowerOfAttorney =
        CEmployeePowerOfAttorney::Wrap(operations[kSetDefaultPowerOfAttorney]->UpdateEmployeePowerOfAttorney(
                                           PowerOfAttorneyIdOf(in_interface), 1, nullptr),
                                       context);
    return ReturnObject(employeePowerOfAttorney.p, result);
  });
}

STDMETHODIMP CMyEmployee::AddPowerOfAttorney(IPowerOfAttorney* in_interface, IEmployeePowerOfAttorney** result) {
  return RunMember<CMyEmployee>(u"MyEmployee.AddPowerOfAttorney", [&] {
    ATL::CComPtr<IEmployeePowerOfAttorney> employeePowerOfAttorney = CEmployeePowerOfAttorney::Wrap(
        operations[kAddPowerOfAttorney]->AddEmployeePowerOfAttorney(PowerOfAttorneyIdOf(in_interface), nullptr),
        context);
    return ReturnObject(employeePowerOfAttorney.p, result);
  });
}

// Reported under the core operation's name, as the host has always seen it.
STDMETHODIMP CMyEmployee::RemovePowerOfAttorney(IPowerOfAttorney* in_interface) {
  return RunMember<CMyEmployee>(u"MyEmployee.DeletePowerOfAttorney", [&] {
    // PowerOfAttorneyIdOf takes the id from the host's object before the delete call; nothing is
    // returned on success.
    operations[kRemovePowerOfAttorney]->DeleteEmployeePowerOfAttorney(PowerOfAttorneyIdOf(in_interface), nullptr);
    return S_OK;
  });
}

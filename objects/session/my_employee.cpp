#include "objects/session/my_employee.h"

#include <iterator>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/not_implemented.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "objects/session/employee_info.h"
#include "objects/session/session_info.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;

namespace {

HRESULT Later(const char16_t* context) { return addin::NotImplemented(IID_IMyEmployee, context); }

}  // namespace

ATL::CComPtr<IMyEmployee> CMyEmployee::Wrap(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  for (auto& operations : object->operations) {
    operations = std::make_unique<core::zendra::api::BoxOperations>(object->context);
  }
  object->employeeInfo = CEmployeeInfo::Wrap(object->context->GetMyEmployee(), object->context);
  // The session part of the box's record.
  object->sessionInfo = CSessionInfo::Wrap(
      static_cast<const core::zendra::api::info::AuthorizedContextInfo&>(object->context->GetInfo()));
  return itf;
}

CMyEmployee::~CMyEmployee() {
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
    return ReturnValue<VARIANT_BOOL>(ToVariantBool(context->NeedToAttachPowerOfAttorney()), value);
  });
}

STDMETHODIMP CMyEmployee::CanSendInvoice(BSTR* result) {
  return RunMember<CMyEmployee>(u"MyEmployee.CanSendInvoice",
                                [&] { return ReturnText(operations[kCanSendInvoice]->CanSendInvoice(nullptr), result); });
}

STDMETHODIMP CMyEmployee::UpdateCertificateFNSRegistration() {
  return RunMember<CMyEmployee>(u"MyEmployee.UpdateCertificateFNSRegistration", [&] {
    operations[kUpdateCertificateFNSRegistration]->SendFnsRegistrationMessage(nullptr);
    return S_OK;
  });
}

// Members whose core operations come later.
STDMETHODIMP CMyEmployee::GetPowersOfAttorney(VARIANT_BOOL, IValueCollection**) {
  return Later(u"MyEmployee.GetPowersOfAttorney");
}
STDMETHODIMP CMyEmployee::SetDefaultPowerOfAttorney(IPowerOfAttorney*, IEmployeePowerOfAttorney**) {
  return Later(u"MyEmployee.SetDefaultPowerOfAttorney");
}
STDMETHODIMP CMyEmployee::AddPowerOfAttorney(IPowerOfAttorney*, IEmployeePowerOfAttorney**) {
  return Later(u"MyEmployee.AddPowerOfAttorney");
}
STDMETHODIMP CMyEmployee::RemovePowerOfAttorney(IPowerOfAttorney*) {
  return Later(u"MyEmployee.DeletePowerOfAttorney");
}

#include "objects/tasks/admin_tools.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/errors/not_implemented.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/content/common/extended_signer_details.h"
#include "objects/poa/extended_signer.h"
#include "objects/session/certificate_info.h"
#include "objects/tasks/set_extended_signer_details_task.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

namespace {

// The certificate of one of our certificate views (empty when the view holds
// none, which the operations replace by the session's); a null argument
// raises E_POINTER, a foreign object E_INTERFACE_CAST.
std::shared_ptr<core::utils::crypto::Certificate> CertificateOf(ICertificateInfo* in_interface) {
  VARIANT argument;
  argument.vt = VT_DISPATCH;
  argument.pdispVal = in_interface;
  return CCertificateInfo::FromVariant(argument);
}

// The employees' powers of attorney come with the power-of-attorney objects.
HRESULT Later(const char16_t* context) { return addin::NotImplemented(IID_IAdminTools, context); }

}  // namespace

ATL::CComPtr<IAdminTools> CAdminTools::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->operations = std::make_unique<core::zendra::api::BoxOperations>(object->context);
  return itf;
}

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
    auto details = std::make_shared<core::zendra::content::common::ExtendedSignerDetails>(
        operations->GetExtendedSignerDetails(FromBstr(doc_type), std::move(certificate)));
    ATL::CComPtr<IExtendedSignerDetails> object = CExtendedSignerDetails::Wrap(std::move(details), true);
    return ReturnObject(object.p, result);
  });
}

STDMETHODIMP CAdminTools::CreateSetExtendedSignerDetailsTask(ICertificateInfo* in_interface,
                                                             ISetExtendedSignerDetailsTask** result) {
  return RunMember<CAdminTools>(u"AdminTools.CreateSetExtendedSignerDetailsTask", [&] {
    ATL::CComPtr<ISetExtendedSignerDetailsTask> task =
        CSetExtendedSignerDetailsTask::Create(context, CertificateOf(in_interface));
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CAdminTools::RegisterCertificateInFNS(ICertificateInfo* in_interface) {
  return RunMember<CAdminTools>(u"AdminTools.RegisterCertificateInFNS", [&] {
    operations->SendFnsRegistrationMessage(CertificateOf(in_interface));
    return S_OK;
  });
}

STDMETHODIMP CAdminTools::AddPowerOfAttorneyToEmployee(IEmployeeInfo*, IPowerOfAttorney*, IEmployeePowerOfAttorney**) {
  return Later(u"AdminTools.AddPowerOfAttorneyToEmployee");
}
STDMETHODIMP CAdminTools::RemovePowerOfAttorney(IEmployeeInfo*, IPowerOfAttorney*) {
  return Later(u"AdminTools.RemovePowerOfAttorney");
}
STDMETHODIMP CAdminTools::SetDefaultPowerOfAttorney(IEmployeeInfo*, IPowerOfAttorney*, IEmployeePowerOfAttorney**) {
  return Later(u"AdminTools.SetDefaultPowerOfAttorney");
}
STDMETHODIMP CAdminTools::GetEmployeePowersOfAttorney(IEmployeeInfo*, BOOL, IValueCollection**) {
  return Later(u"AdminTools.GetEmployeePowersOfAttorney");
}

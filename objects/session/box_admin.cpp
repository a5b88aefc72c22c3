// The box's administration tools, extended signer details and certificate
// verification.

#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/content/common/extended_signer_details.h"
#include "core/domain/user/employee.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/poa/extended_signer.h"
#include "objects/session/box.h"
#include "objects/tasks/admin_tools.h"
#include "objects/tasks/certificate_verification_task.h"
#include "objects/tasks/set_extended_signer_details_task.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

STDMETHODIMP CBox::CreateAdminTools(IAdminTools** result) {
  return RunMember<CBox>(u"Box.CreateAdminTools", [&] {
    // The employee may be absent, so each link of the chain is tested before IsAdministrator is
    // called.
    const auto employee = context->GetMyEmployee();
    // A missing employee, missing permissions and a non-administrator all get the same error, and
    // no tools object is created for any of them.
    if (!employee || !employee->permissions || !employee->permissions->IsAdministrator())
      throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_YOU_ARE_NOT_AN_ADMIN);
    ATL::CComPtr<IAdminTools> tools = CAdminTools::Create(context);
    return ReturnObject(tools.p, result);
  });
}

STDMETHODIMP CBox::GetExtendedSignerDetails2(BSTR CertificateThumbprint, BSTR docTitleType,
                                             IExtendedSignerDetails** result) {
  return RunMember<CBox>(u"Box.GetExtendedSignerDetails2", [&] {
    SendUsageEvent("GetExtendedSignerDetails2");
    // The thumbprint is resolved in the personal certificate store before boxOperations is asked
    // anything; the found certificate is moved into the request.
    auto certificate = core::utils::crypto::FindPersonalCertificate(FromBstr(CertificateThumbprint));
    auto details = std::make_shared<core::zendra::content::common::ExtendedSignerDetails>(
        boxOperations->GetExtendedSignerDetails(FromBstr(docTitleType), std::move(certificate)));
    // Nothing is kept on the box: every call wraps a newly made ExtendedSignerDetails.
    ATL::CComPtr<IExtendedSignerDetails> object = CExtendedSignerDetails::Wrap(std::move(details), true);
    return ReturnObject(object.p, result);
  });
}

STDMETHODIMP CBox::CreateSetExtendedSignerDetailsTask(BSTR CertificateThumbprint,
                                                      ISetExtendedSignerDetailsTask** result) {
  return RunMember<CBox>(u"Box.CreateSetExtendedSignerDetailsTask", [&] {
    SendUsageEvent("CreateSetExtendedSignerDetailsTask");
    // Only the certificate lookup happens here; the task receives the found certificate moved in,
    // together with the context.
    auto certificate = core::utils::crypto::FindPersonalCertificate(FromBstr(CertificateThumbprint));
    ATL::CComPtr<ISetExtendedSignerDetailsTask> task =
        CSetExtendedSignerDetailsTask::Create(context, std::move(certificate));
    return ReturnObject(task.p, result);
  });
}

// Takes no input and sends no usage event; the task is given only the context.
STDMETHODIMP CBox::CreateCertificateVerificationTask(ICertificateVerificationTask** result) {
  return RunMember<CBox>(u"Box.CreateCertificateVerificationTask", [&] {
    ATL::CComPtr<ICertificateVerificationTask> task = CCertificateVerificationTask::Create(context);
    return ReturnObject(task.p, result);
  });
}

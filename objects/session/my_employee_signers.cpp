// The current employee's extended signer details, for the session's
// certificate.

#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_operations.h"
#include "core/content/common/extended_signer_details.h"
#include "objects/poa/extended_signer.h"
#include "objects/session/my_employee.h"
#include "objects/tasks/set_extended_signer_details_task.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// doc_title_type is turned into text by FromBstr. The core result goes into a new shared record,
// which is wrapped with true as its second argument, so each call gives a new object.
STDMETHODIMP CMyEmployee::GetExtendedSignerDetails(BSTR doc_title_type, IExtendedSignerDetails** result) {
  return RunMember<CMyEmployee>(u"MyEmployee.GetExtendedSignerDetails", [&] {
    auto details = std::make_shared<core::zendra::content::common::ExtendedSignerDetails>(
        operations[kGetExtendedSignerDetails]->GetExtendedSignerDetails(FromBstr(doc_title_type), nullptr));
    // The details pointer is moved into the wrapper, leaving details empty afterwards.
    ATL::CComPtr<IExtendedSignerDetails> object = CExtendedSignerDetails::Wrap(std::move(details), true);
    return ReturnObject(object.p, result);
  });
}

// Each call creates a new task over this employee's box context, with nullptr as its second
// argument.
STDMETHODIMP CMyEmployee::CreateSetExtendedSignerDetailsTask(ISetExtendedSignerDetailsTask** result) {
  return RunMember<CMyEmployee>(u"MyEmployee.CreateSetExtendedSignerDetailsTask", [&] {
    ATL::CComPtr<ISetExtendedSignerDetailsTask> task = CSetExtendedSignerDetailsTask::Create(context, nullptr);
    return ReturnObject(task.p, result);
  });
}

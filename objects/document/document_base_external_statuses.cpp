// The document's external statuses in full.

#include "addin/details/member_result.h"
#include "core/posting/document/document_operations.h"
#include "objects/document/document_base.h"
#include "objects/document/external_status.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// Nothing is kept: every call walks the message anew and makes new objects.
STDMETHODIMP CDocumentBase::GetExternalStatuses(IValueCollection** result) {
  return RunMember<CDocumentBase>(u"DocumentBase.GetExternalStatuses", [&] {
    ATL::CComPtr<IValueCollection> statuses =
        MakeExternalStatusCollection(operations->GetExternalStatuses(Document()), boxContext);
    return ReturnObject(statuses.p, result);
  });
}

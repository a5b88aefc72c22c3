// The reply tasks of a package: one reply of one type for all its documents.
// Unlike a document's, they start without checking the senders' signatures.

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "objects/document/document_lookups.h"
#include "objects/document/document_package.h"
#include "objects/tasks/reply_send_task.h"

using addin::details::ReturnObject;
using addin::utils::ReplyType;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentPackage>(context, std::forward<Work>(work));
}

}  // namespace

STDMETHODIMP CDocumentPackage::CreateReplySendTask2(BSTR Type, IReplySendTask2** result) {
  // The second form reports under the first form's name.
  return Run(u"DocumentPackage.CreateReplySendTask", [&] {
    const std::string text = FromBstr(Type);
    SendCreateReplySendTask2Event("DocumentPackage", boxContext, text, documents);
    const auto type = static_cast<ReplyType>(ReplyTypeFromString(text));
    if (result == nullptr) return E_POINTER;
    ATL::CComPtr<IReplySendTask2> task = CReplySendTask2::Create(boxContext, type, documents);
    return ReturnObject(task.p, result);
  });
}

STDMETHODIMP CDocumentPackage::CreateReplySendTask(BSTR Type, IReplySendTask** result) {
  return Run(u"DocumentPackage.CreateReplySendTask", [&] {
    SendStatistic("CreateReplySendTask");
    const auto type = static_cast<ReplyType>(ReplyTypeFromString(FromBstr(Type)));
    if (result == nullptr) return E_POINTER;
    ATL::CComPtr<IReplySendTask> task = CReplySendTask::Create(boxContext, type, documents);
    return ReturnObject(task.p, result);
  });
}

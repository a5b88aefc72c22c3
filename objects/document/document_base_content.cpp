// The members that show a received document's typed content as a read-only
// content object.

#include <exception>
#include <utility>

#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "objects/content/content_conventions.h"
#include "objects/document/content_loader.h"
#include "objects/document/document_base.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;
using objects::document::ContentLoader;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

}  // namespace

STDMETHODIMP CDocumentBase::GetContent(VARIANT* result) {
  return Run(u"DocumentBase.GetContent", [&] {
    SendStatistic("GetContent");
    auto object = ContentLoader(boxContext).GetContent(Document(), ContentLoader::kOwnTitle);
    return ReturnVariant(MakeDispatchVariant(object), result);
  });
}

STDMETHODIMP CDocumentBase::GetBuyerContent(VARIANT* result) {
  return Run(u"DocumentBase.GetBuyerContent", [&] {
    SendStatistic("GetBuyerContent");
    auto object = ContentLoader(boxContext).GetContent(Document(), ContentLoader::kBuyerTitle);
    return ReturnVariant(MakeDispatchVariant(object), result);
  });
}

// The worker holds the loader's box context and the document, never this
// object: the host may release the document while the content loads.
STDMETHODIMP CDocumentBase::GetContentAsync(IAsyncResult** result) {
  return Run(u"DocumentBase.GetContentAsync", [&] {
    SendStatistic("GetContentAsync");
    auto [completer, pending] = MakeAsyncResult();
    auto complete = CompleteWithObject(std::move(completer));
    ContentLoader(boxContext)
        .GetContentAsync(Document(), ContentLoader::kOwnTitle,
                         [complete = std::move(complete)](ATL::CComPtr<IDispatch> object, std::exception_ptr error) {
                           complete(std::move(object), std::move(error));
                         });
    return ReturnObject(pending.p, result);
  });
}

// The document's draft information and its package: the documents of its
// message as one package object, or the documents of its packet.

#include <list>
#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "objects/document/document_base.h"
#include "objects/document/document_collection.h"
#include "objects/document/document_package.h"
#include "objects/document/draft_info.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

}  // namespace

// A new object on every read; VT_EMPTY for a document that is no draft.
STDMETHODIMP CDocumentBase::get_DraftInfo(VARIANT* value) {
  return Run(u"DocumentBase.DraftInfo", [&] {
    SendStatistic("DraftInfo");
    const auto current = Document();
    ATL::CComPtr<IDraftInfo> draft;
    if (current->IsDraft()) draft = CDraftInfo::Wrap({current}, current->GetPathUrl());
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(draft.p)), value);
  });
}

STDMETHODIMP CDocumentBase::GetDocumentPackage(IDocumentPackage** result) {
  return Run(u"DocumentBase.GetDocumentPackage", [&] {
    auto documents = core::zendra::api::BoxOperations(boxContext).GetDocumentPackage(Document());
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(std::move(documents), boxContext);
    return ReturnObject(package.p, result);
  });
}

STDMETHODIMP CDocumentBase::GetPackageDocuments(BOOL auto_detect_cpf, IValueCollection** result) {
  return Run(u"DocumentBase.GetPackageDocuments", [&] {
    const auto documents =
        core::zendra::api::BoxOperations(boxContext).GetPackageDocuments(Document(), auto_detect_cpf != FALSE);
    ATL::CComPtr<IValueCollection> collection = MakeDocumentCollection(documents, boxContext);
    return ReturnObject(collection.p, result);
  });
}

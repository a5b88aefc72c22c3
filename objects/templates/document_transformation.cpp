/*
 * Exposes one document transformation record to the host as two read-write text properties. Each
 * accessor reads or writes the record behind the shared pointer directly. Each runs through
 * RunMember under the property's context name.
 */
#include "objects/templates/document_transformation.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/posting/template_transformation.h"

using addin::details::ReturnText;

namespace {

// This is local shorthand that binds RunMember to this class, so each accessor passes only its
// context name and body.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentTransformation>(context, std::forward<Work>(work));
}

}  // namespace

ATL::CComPtr<IDocumentTransformation> CDocumentTransformation::Wrap(
    std::shared_ptr<core::zendra::posting::DocumentTransformation> transformation) {
  auto [itf, object] = CreateInstance();
  object->transformation = std::move(transformation);
  return itf;
}

STDMETHODIMP CDocumentTransformation::get_DocumentId(BSTR* value) {
  return Run(u"DocumentTransformation.DocumentId", [&] { return ReturnText(transformation->DocumentId, value); });
}

STDMETHODIMP CDocumentTransformation::put_DocumentId(BSTR value) {
  return Run(u"DocumentTransformation.DocumentId", [&] {
    // The converted text replaces the previous id with no check of its content. An empty BSTR
    // stores an empty id.
    transformation->DocumentId = FromBstr(value);
    return S_OK;
  });
}

STDMETHODIMP CDocumentTransformation::get_CustomDocumentId(BSTR* value) {
  return Run(u"DocumentTransformation.CustomDocumentId",
             [&] { return ReturnText(transformation->CustomDocumentId, value); });
}

STDMETHODIMP CDocumentTransformation::put_CustomDocumentId(BSTR value) {
  return Run(u"DocumentTransformation.CustomDocumentId", [&] {
    // The custom id is stored the same way and is independent of DocumentId.
    transformation->CustomDocumentId = FromBstr(value);
    return S_OK;
  });
}

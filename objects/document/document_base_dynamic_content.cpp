// A title described only by its schema, shown late-bound.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/representation/xml_representation.h"
#include "core/posting/document/document_operations.h"
#include "objects/content/content_conventions.h"
#include "objects/content/dynamic_content.h"
#include "objects/document/document_base.h"
#include "objects/document/document_lookups.h"

STDMETHODIMP CDocumentBase::GetDynamicContent(BSTR title_index, VARIANT* result) {
  return addin::details::RunMember<CDocumentBase>(u"DocumentBase.GetDynamicContent", [&] {
    // The title arrives as a name and is turned into an index the same way as in the other title
    // members.
    const int title = TitleIndexFromString(FromBstr(title_index));
    ATL::CComPtr<IDispatch> content;
    // When the operations return no representation for the title, content stays null and that null
    // pointer goes into the returned variant, so no error is raised for a title without one.
    if (auto representation = operations->GetDynamicContent(Document(), title)) {
      content = CDynamicContent::Wrap(std::move(representation));
    }
    return addin::details::ReturnVariant(MakeDispatchVariant(content), result);
  });
}

// The document's type information and custom data.

#include <utility>

#include "addin/details/member_result.h"
#include "core/api/document/document.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/document/custom_data_item.h"
#include "objects/document/document_base.h"
#include "objects/document/type_catalogue.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

STDMETHODIMP CDocumentBase::get_TypeInfo(IFlatDocumentTypeInfo** value) {
  return RunMember<CDocumentBase>(u"DocumentBase.TypeInfo", [&] {
    SendStatistic("TypeInfo");
    // The wrapper sits in the cached children, so it is made once and then reused, while the
    // statistic is still sent on every read.
    auto& typeInfo = Cached().typeInfo;
    if (!typeInfo) {
      // A document whose type the catalogue does not know has no type record.
      const auto current = Document();
      // The check comes before the slot is set, so a failed read leaves the slot empty and the
      // next read checks again.
      if (!current->GetTypeInfo().GetData())
        throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
      typeInfo = CFlatDocumentTypeInfo::Wrap(current->GetTypeInfo(), boxContext);
    }
    return ReturnObject(typeInfo.p, value);
  });
}

STDMETHODIMP CDocumentBase::get_CustomData(IValueCollection** value) {
  return RunMember<CDocumentBase>(u"DocumentBase.CustomData", [&] {
    // Unlike TypeInfo, a fresh collection is built from the document's current custom data on
    // every read, with no statistic sent and nothing cached.
    ATL::CComPtr<IValueCollection> items = MakeCustomDataCollection(Document()->GetCustomData());
    return ReturnObject(items.p, value);
  });
}

// The box's document type catalogue: as a tree of types, flat, or one
// type/function/version looked up.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "objects/document/type_catalogue.h"
#include "objects/session/box.h"

using addin::details::ReturnObject;
using addin::details::RunMember;
namespace description = core::zendra::document::description;

namespace {

// A new collection of one view per item, in the items' order.
template <class Items, class View>
ATL::CComPtr<IValueCollection> Views(const Items& items, View&& view) {
  // CreateInstance yields both the interface to return (itf) and the implementation to fill
  // (collection).
  auto [itf, collection] = CValueCollection::CreateInstance();
  // Each view travels as an IDispatch inside a VARIANT; for example, three catalogue items give a
  // three-entry collection in the same order.
  for (const auto& item : items) collection->Add(ToVariant(ATL::CComPtr<IDispatch>(view(item).p)));
  return itf;
}

}  // namespace

STDMETHODIMP CBox::GetDocumentTypes(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetDocumentTypes", [&] {
    // Assignment happens only after Views returns, so if building throws the field stays null and
    // the next call rebuilds.
    if (!documentTypes) {
      documentTypes = Views(context->GetDocumentTypes(), [&](const auto& entry) {
        // Each entry's Description and Name are turned into a DocumentTypeRecord before wrapping.
        return CDocumentTypeDescription::Wrap(description::DocumentTypeRecord(entry.Description, entry.Name), context);
      });
    }
    return ReturnObject(documentTypes.p, result);
  });
}

STDMETHODIMP CBox::GetFlatDocumentTypes(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetFlatDocumentTypes", [&] {
    // Sent before the cache check, so it is reported even when the stored collection is returned.
    SendUsageEvent("GetFlatDocumentTypes");
    if (!flatDocumentTypes) {
      flatDocumentTypes = Views(context->GetFlatDocumentTypes(),
                                [&](const auto& info) { return CFlatDocumentTypeInfo::Wrap(info, context); });
    }
    return ReturnObject(flatDocumentTypes.p, result);
  });
}

STDMETHODIMP CBox::GetDocumentType(BSTR Type, BSTR Function, BSTR doc_version, IFlatDocumentTypeInfo** result) {
  return RunMember<CBox>(u"Box.GetDocumentType", [&] {
    SendUsageEvent("GetDocumentType");
    // The three host texts are converted and passed as one key, with no caching.
    auto info = context->GetDocumentType({FromBstr(Type), FromBstr(Function), FromBstr(doc_version)});
    ATL::CComPtr<IFlatDocumentTypeInfo> object = CFlatDocumentTypeInfo::Wrap(std::move(info), context);
    return ReturnObject(object.p, result);
  });
}

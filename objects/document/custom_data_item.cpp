/*
 * Wraps custom data items as host objects whose readers return the key and value texts, and builds
 * a value collection of such objects from a vector of items.
 */
#include "objects/document/custom_data_item.h"

#include <string_view>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/custom_data.h"

using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<ICustomDataItem> CCustomDataItem::Wrap(std::shared_ptr<core::zendra::content::CustomData> item) {
  auto [itf, object] = CreateInstance();
  object->item = std::move(item);
  return itf;
}

STDMETHODIMP CCustomDataItem::get_Key(BSTR* value) {
  return RunMember<CCustomDataItem>(u"CustomDataItem.Key", [&] { return ReturnText(item->GetKey(), value); });
}

STDMETHODIMP CCustomDataItem::get_Value(BSTR* value) {
  return RunMember<CCustomDataItem>(u"CustomDataItem.Value", [&] {
    const auto& text = item->GetValue();
    // An absent value maps to an empty view, so the host cannot tell it apart from a value that is
    // an empty text.
    return ReturnText(text ? std::string_view(*text) : std::string_view(), value);
  });
}

ATL::CComPtr<IValueCollection> MakeCustomDataCollection(
    const std::vector<std::shared_ptr<core::zendra::content::CustomData>>& items) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& item : items) {
    // Null entries are skipped, so the collection can hold fewer objects than the vector has
    // items.
    if (item) collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CCustomDataItem::Wrap(item).p)));
  }
  return itf;
}

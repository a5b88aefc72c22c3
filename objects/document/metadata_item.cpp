/*
 * Wraps a metadata record shared with its owner; the read-only flag and the guard are fixed when
 * the item is wrapped. Getters read the record directly. Setters check the read-only flag first,
 * then change the record under the guard's lock when a guard was given.
 */
#include "objects/document/metadata_item.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/document/metadata/metadata.h"
#include "objects/content/read_only.h"

using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<IMetadataItem> CMetadataItem::Wrap(std::shared_ptr<core::zendra::document::metadata::Metadata> item,
                                                bool readOnly, Guard guard) {
  auto [itf, object] = CreateInstance();
  object->item = std::move(item);
  object->readOnly = readOnly;
  object->guard = std::move(guard);
  return itf;
}

STDMETHODIMP CMetadataItem::get_Key(BSTR* value) {
  return RunMember<CMetadataItem>(u"MetadataItem.Key", [&] { return ReturnText(item->GetKey(), value); });
}

STDMETHODIMP CMetadataItem::put_Key(BSTR value) {
  return RunMember<CMetadataItem>(u"MetadataItem.Key", [&] {
    // Checked before any conversion, so a read-only item fails without touching the record.
    ThrowIfReadOnly(readOnly);
    std::string key = FromBstr(value);
    // The text is converted before the lock is taken, so the lock covers only the change itself.
    // With no guard, an empty unique_lock holds nothing.
    const auto held = guard ? guard() : std::unique_lock<std::mutex>();
    item->SetKey(std::move(key));
    return S_OK;
  });
}

STDMETHODIMP CMetadataItem::get_Value(BSTR* value) {
  return RunMember<CMetadataItem>(u"MetadataItem.Value", [&] { return ReturnText(item->GetValue(), value); });
}

STDMETHODIMP CMetadataItem::put_Value(BSTR value) {
  return RunMember<CMetadataItem>(u"MetadataItem.Value", [&] {
    ThrowIfReadOnly(readOnly);
    std::string text = FromBstr(value);
    const auto held = guard ? guard() : std::unique_lock<std::mutex>();
    item->SetValue(std::move(text));
    return S_OK;
  });
}

ATL::CComPtr<IValueCollection> MakeMetadataItemCollection(
    const core::zendra::document::metadata::MetadataContainer& items) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& item : items.GetItems()) {
    // Passes true and no guard, so every item in this collection refuses both setters.
    collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CMetadataItem::Wrap(item, true).p)));
  }
  return itf;
}

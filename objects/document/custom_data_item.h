#pragma once

// One custom data item of a document (a key and a value) as the host reads it.

#include <memory>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content {
class CustomData;
}

class CCustomDataItem : public ComClassBase<CCustomDataItem, ICustomDataItem> {
 public:
  static ATL::CComPtr<ICustomDataItem> Wrap(std::shared_ptr<core::zendra::content::CustomData> item);

  STDMETHOD(get_Key)(BSTR* value) override;
  // An item without a value reads as the empty text.
  STDMETHOD(get_Value)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::content::CustomData> item;
};

// A new collection of one item view per custom data item, in their order.
ATL::CComPtr<IValueCollection> MakeCustomDataCollection(
    const std::vector<std::shared_ptr<core::zendra::content::CustomData>>& items);

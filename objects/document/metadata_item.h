#pragma once

// One key/value metadata item. The record is shared with its owner (a
// document, or a document to send), so a change through a writable item is
// seen by the owner at once; a read-only item refuses both setters.

#include <functional>
#include <memory>
#include <mutex>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::document::metadata {
class Metadata;
class MetadataContainer;
}  // namespace core::zendra::document::metadata

class CMetadataItem : public ComClassBase<CMetadataItem, IMetadataItem> {
 public:
  // What the setters hold while they change the record: the lock of the
  // message a document to send belongs to, so a change waits while a send
  // on another thread converts it.
  using Guard = std::function<std::unique_lock<std::mutex>()>;

  static ATL::CComPtr<IMetadataItem> Wrap(std::shared_ptr<core::zendra::document::metadata::Metadata> item,
                                          bool readOnly, Guard guard = {});

  STDMETHOD(get_Key)(BSTR* value) override;
  STDMETHOD(put_Key)(BSTR value) override;
  STDMETHOD(get_Value)(BSTR* value) override;
  STDMETHOD(put_Value)(BSTR value) override;

 private:
  std::shared_ptr<core::zendra::document::metadata::Metadata> item;
  bool readOnly = true;
  Guard guard;
};

// A new collection of the container's items in their order, each wrapped as a
// read-only item (the metadata of a received document).
ATL::CComPtr<IValueCollection> MakeMetadataItemCollection(
    const core::zendra::document::metadata::MetadataContainer& items);

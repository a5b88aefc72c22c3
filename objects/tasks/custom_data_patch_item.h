#pragma once

// One change of a document's custom data, as the host fills it: a view over
// the patch attachment that the custom data patch task posts, so what the
// host sets here is what the next send carries.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::posting::attachment {
class CustomDataAttachment;
}

class CCustomDataPatchItem : public ComClassBase<CCustomDataPatchItem, ICustomDataPatchItem> {
 public:
  CCustomDataPatchItem();
  ~CCustomDataPatchItem();

  static ATL::CComPtr<ICustomDataPatchItem> Wrap(
      std::shared_ptr<core::zendra::posting::attachment::CustomDataAttachment> attachment);

  STDMETHOD(get_Key)(BSTR* value) override;
  STDMETHOD(put_Key)(BSTR value) override;
  // Reads "" while no value was set; once set (also to ""), it is posted.
  STDMETHOD(get_Value)(BSTR* value) override;
  STDMETHOD(put_Value)(BSTR value) override;
  // "Set" or "Remove", exactly; any other text is refused and changes nothing.
  STDMETHOD(get_Operation)(BSTR* value) override;
  STDMETHOD(put_Operation)(BSTR value) override;

 private:
  std::shared_ptr<core::zendra::posting::attachment::CustomDataAttachment> attachment;
};

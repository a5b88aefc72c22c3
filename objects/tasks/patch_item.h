#pragma once

// One action on one document as the host sees it: the document, the object
// through which the host fills what the action posts, and whether the
// document is read again after the patch was sent.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::patch {
class PatchItem;
}

class CPatchItem : public ComClassBase<CPatchItem, IPatchItem> {
 public:
  CPatchItem();
  ~CPatchItem();

  // A new object with new document and content objects over the core item;
  // the content object shares the item's attachment.
  static ATL::CComPtr<IPatchItem> Wrap(std::shared_ptr<core::zendra::patch::PatchItem> item,
                                       std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Document)(IDocumentBase** value) override;
  // VT_DISPATCH of the content object.
  STDMETHOD(get_PatchContent)(VARIANT* value) override;
  STDMETHOD(get_GetDocumentAfterPatch)(VARIANT_BOOL* value) override;
  STDMETHOD(put_GetDocumentAfterPatch)(VARIANT_BOOL value) override;

 private:
  ATL::CComPtr<IDocumentBase> document;
  ATL::CComPtr<IDispatch> content;
  std::shared_ptr<core::zendra::patch::PatchItem> item;
};

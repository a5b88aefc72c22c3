#pragma once

// Changes the custom data of one document: the host adds items, fills each
// one's key, value and operation, and posts them all as one patch of the
// document's message, on its own thread (Send) or in the background
// (SendAsync). Items only accumulate; every send posts all of them again,
// under the last post's operation id when its outcome is unknown and the
// items are unchanged, else under a new one.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CValueCollection;

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::posting {
class MessagePatchToPost;
class OperationIdKeeper;
}  // namespace core::zendra::posting

class CCustomDataPatchTask : public ComClassBase<CCustomDataPatchTask, ICustomDataPatchTask> {
 public:
  CCustomDataPatchTask();
  ~CCustomDataPatchTask();

  static ATL::CComPtr<ICustomDataPatchTask> Create(std::shared_ptr<core::zendra::document::Document> document,
                                                   std::shared_ptr<core::zendra::api::BoxContext> context);

  // The same collection on every read, one item longer after each AddItem.
  STDMETHOD(get_Items)(IValueCollection** value) override;
  STDMETHOD(AddItem)(ICustomDataPatchItem** result) override;
  // A task without items posts nothing and succeeds.
  STDMETHOD(Send)() override;
  // Completes once, with VT_BOOL -1 or the post's error. The host must not
  // add or change items until it completes: the worker reads them unlocked.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;

 private:
  std::shared_ptr<core::zendra::document::Document> document;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::posting::MessagePatchToPost> patch;
  std::shared_ptr<core::zendra::posting::OperationIdKeeper> operationIds;
  ATL::CComPtr<IValueCollection> items;
  CValueCollection* itemList = nullptr;  // the object behind `items`, alive while it is
};

#pragma once

// Acts on documents already in the box: the host names an action and hands
// over a document, a collection or a package; the task gathers one item per
// document and action into one patch per message and posts every patch with
// Send or SendAsync, one result per patch. A send takes every patch away, so
// the task can be filled and sent again.

#include <memory>
#include <mutex>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::patch {
class PatchTask;
}

class CPatchTask : public ComClassBase<CPatchTask, IPatchTask> {
 public:
  CPatchTask();
  ~CPatchTask();

  static ATL::CComPtr<IPatchTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_PatchesToSend)(IValueCollection** value) override;
  // Takes a document, a collection of documents or a package; documents and
  // packages must be this component's objects. Anything else, or a null
  // object, adds nothing.
  STDMETHOD(AddToPatch)(VARIANT in_variant, BSTR action, IValueCollection** result) override;
  STDMETHOD(Send)(IValueCollection** result) override;
  // The host must leave the items and patches it holds unchanged until the
  // result completes: the worker reads them unlocked.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;

 private:
  // The current core task, put in place of the old one.
  std::shared_ptr<core::zendra::patch::PatchTask> TakeTask();

  std::mutex lock;  // guards `task`
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::patch::PatchTask> task;
};

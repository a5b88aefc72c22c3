#pragma once

// The items gathered for one message.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::patch {
class PatchToSend;
}

class CPatchToSend : public ComClassBase<CPatchToSend, IPatchToSend> {
 public:
  CPatchToSend();
  ~CPatchToSend();

  static ATL::CComPtr<IPatchToSend> Wrap(std::shared_ptr<core::zendra::patch::PatchToSend> patch,
                                         std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_MessageId)(BSTR* value) override;
  // A new collection of new item objects on every read, over the same core
  // items: a flag set through one is seen through all.
  STDMETHOD(get_PatchItems)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::patch::PatchToSend> patch;
};

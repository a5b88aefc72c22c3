#pragma once

// The outcome of posting one patch: the patch, the documents to give back
// (those read again after the patch) and the error text, "" when posted.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::patch {
class PatchResult;
}

class CPatchResult : public ComClassBase<CPatchResult, IPatchResult> {
 public:
  CPatchResult();
  ~CPatchResult();

  static ATL::CComPtr<IPatchResult> Wrap(std::shared_ptr<core::zendra::patch::PatchResult> result,
                                         std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Patch)(IPatchToSend** value) override;
  // The same collection on every read.
  STDMETHOD(get_Documents)(IValueCollection** value) override;
  STDMETHOD(get_Error)(BSTR* value) override;

 private:
  ATL::CComPtr<IPatchToSend> patch;
  ATL::CComPtr<IValueCollection> documents;
  std::shared_ptr<core::zendra::patch::PatchResult> result;
};

#pragma once

// The host's handle on which power of attorney goes with what its owner (a
// package, a draft, a reply, ...) signs: a live view over the owner's model,
// which every wrapper of that owner shares, so a change through one is seen
// by the others and by the owner when it posts.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

class CPowerOfAttorneyToAttach : public ComClassBase<CPowerOfAttorneyToAttach, IPowerOfAttorneyToAttach> {
 public:
  static ATL::CComPtr<IPowerOfAttorneyToAttach> Wrap(
      std::shared_ptr<core::zendra::api::BoxContext> context,
      std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> model);
  // The model this object shows, for an owner that takes the host's choice.
  const std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>& GetModel() const { return model; }

  STDMETHOD(get_UseDefault)(BOOL* value) override;
  STDMETHOD(put_UseDefault)(BOOL value) override;
  STDMETHOD(get_PowerOfAttorney)(VARIANT* value) override;
  STDMETHOD(put_PowerOfAttorney)(VARIANT value) override;
  STDMETHOD(get_SendingType)(BSTR* value) override;
  STDMETHOD(put_SendingType)(BSTR value) override;
  STDMETHOD(LoadFromBase64)(BSTR base64_poa_xml, BSTR base64_poa_sig) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> model;
};

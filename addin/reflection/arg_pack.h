#pragma once

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CValueCollection;

// The arguments of a late-bound call, in the order the host adds them (the
// first one added becomes the method's last parameter).
class CArgPack : public ComClassBase<CArgPack, IArgPack> {
 public:
  static ATL::CComPtr<IArgPack> Create();

  STDMETHOD(Add)(VARIANT value) override;
  STDMETHOD(get_Args)(IValueCollection** value) override;
  // Add, then this pack again, so that the host can chain the calls.
  STDMETHOD(Set)(VARIANT value, IArgPack** result) override;

 private:
  ATL::CComPtr<IValueCollection> args_;
  CValueCollection* list_ = nullptr;  // the object behind args_
};

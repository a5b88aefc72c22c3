#pragma once

#include "addin/details/com_class_base.h"
#include "addin/details/resource_ids.h"
#include "addin/typelib/addin_zendra_api.h"

// "AddIn.Zendra.Reflector": describes any automation object from its own type
// information.
class CReflector : public ComCoClassBase<CReflector, IReflector, &CLSID_Reflector, addin::resources::kReflectorScript> {
 public:
  // A CTypeDesc of `val` as VT_DISPATCH, or VT_EMPTY when `val` has no usable
  // type information.
  STDMETHOD(Describe)(IDispatch* val, VARIANT* result) override;
};

#pragma once

#include "addin/details/com_class_base.h"
#include "addin/reflection/type_info_helpers.h"
#include "addin/typelib/addin_zendra_api.h"

// One method of a described type: its name and the type names of its
// parameters and result.
class CMethodDesc : public ComClassBase<CMethodDesc, IMethodDesc> {
 public:
  static ATL::CComPtr<IMethodDesc> Create(addin::details::FuncDescHolder function);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Args)(IValueCollection** value) override;
  STDMETHOD(get_RetVal)(BSTR* value) override;

 private:
  addin::details::FuncDescHolder function_;
};

#pragma once

#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// A named switch, as kept in a map of switches (permissions and the like).
class CFlag : public ComClassBase<CFlag, IFlag> {
 public:
  static ATL::CComPtr<IFlag> Create(const std::pair<const std::string, bool>& flag);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Value)(BOOL* value) override;

 private:
  std::string name_;
  bool value_ = false;
};

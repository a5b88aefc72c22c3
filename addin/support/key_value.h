#pragma once

#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// A key with a text value, as kept in the service's key-value storage.
class CKeyValue : public ComClassBase<CKeyValue, IKeyValue> {
 public:
  static ATL::CComPtr<IKeyValue> Create(const std::pair<const std::string, std::string>& entry);

  STDMETHOD(get_Key)(BSTR* value) override;
  STDMETHOD(get_Value)(BSTR* value) override;

 private:
  std::string key_;
  std::string value_;
};

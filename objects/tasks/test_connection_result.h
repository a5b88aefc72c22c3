#pragma once

// The answer of the root object's TestConnection2: whether the probe of the
// configured server succeeded and, when it did not, why. A value object.

#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CTestConnectionResult : public ComClassBase<CTestConnectionResult, ITestConnectionResult> {
 public:
  // `errorText` is UTF-8, empty for a probe that succeeded.
  static ATL::CComPtr<ITestConnectionResult> Wrap(std::string errorText);

  STDMETHOD(get_ConnectionSuccess)(BOOL* value) override;
  STDMETHOD(get_ErrorText)(BSTR* value) override;

 private:
  std::string errorText;
};

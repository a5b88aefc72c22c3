#pragma once

// The debug-tool creator (ProgID "AddIn.Zendra.DebugToolCreator"). Its one
// method makes a debugging object over a box of one of this component's
// connections.

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CDebugToolCreator : public ComCoClassBase<CDebugToolCreator, IDebugToolCreator, &CLSID_DebugToolCreator, 105> {
 public:
  STDMETHOD(CreateDebugTool)
  (IZendraConnection* in_interface, BSTR in_value_1, BOOL in_value_2, IDebugTool** result) override;
};

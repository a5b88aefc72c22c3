#pragma once

// Diagnostics over one box of a connection: the box's object and the event
// after which reading the feed again reaches a given event.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
class BoxOperations;
}  // namespace core::zendra::api

class CDebugTool : public ComClassBase<CDebugTool, IDebugTool> {
 public:
  static ATL::CComPtr<IDebugTool> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  CDebugTool();
  ~CDebugTool();

  STDMETHOD(get_Organization)(IBox** value) override;
  STDMETHOD(GetPreviousEventId)(BSTR in_value_1, BSTR in_value_2, BSTR* result) override;

 private:
  ATL::CComPtr<IBox> box;
  std::unique_ptr<core::zendra::api::BoxOperations> operations;
};

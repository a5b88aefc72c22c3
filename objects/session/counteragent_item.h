#pragma once

// One row of a counteragent list by INNs: the INN and the counteragent, or
// an empty row with neither. Never changes after Wrap.

#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Counteragent;
}

class CCounteragentItem : public ComClassBase<CCounteragentItem, ICounteragentItem> {
 public:
  // An empty pointer gives an empty row.
  static ATL::CComPtr<ICounteragentItem> Wrap(const std::shared_ptr<core::zendra::box::Counteragent>& counteragent,
                                              const std::shared_ptr<core::zendra::api::BoxContext>& context);

  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Counteragent)(VARIANT* value) override;

 private:
  std::string inn;
  ATL::CComPtr<ICounteragentBox> counteragent;
};

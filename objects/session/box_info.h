#pragma once

// A read-only card of a box: ids, requisites and roaming operator. Never
// changes after Wrap.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Box;
}

class CBoxInfo : public ComClassBase<CBoxInfo, IBoxInfo> {
 public:
  // `box` is never empty; the context serves only the usage event of Id.
  static ATL::CComPtr<IBoxInfo> Wrap(std::shared_ptr<core::zendra::box::Box> box,
                                     std::shared_ptr<core::zendra::api::BoxContext> context);

  ~CBoxInfo();

  STDMETHOD(get_Guid)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Inn)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_FnsParticipantId)(BSTR* value) override;
  STDMETHOD(get_RoamingOperatorInfo)(VARIANT* value) override;
  STDMETHOD(get_Id)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::box::Box> box;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  ATL::CComPtr<IOperatorEdoInfo> roamingOperatorInfo;
};

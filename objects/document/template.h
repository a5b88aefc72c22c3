#pragma once

// A document template as the service returns it: ids, boxes, flags, lock
// mode, time, and its entities (made on the first read, then kept).

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::message {
class Message;
}

class CTemplate : public ComClassBase<CTemplate, ITemplate> {
 public:
  static ATL::CComPtr<ITemplate> Wrap(std::shared_ptr<core::zendra::message::Message> message,
                                      std::shared_ptr<core::zendra::api::BoxContext> boxContext);

  STDMETHOD(get_TemplateId)(BSTR* value) override;
  STDMETHOD(get_FromBoxId)(BSTR* value) override;
  STDMETHOD(get_ToBoxId)(BSTR* value) override;
  STDMETHOD(get_MessageFromBoxId)(BSTR* value) override;
  STDMETHOD(get_MessageToBoxId)(BSTR* value) override;
  STDMETHOD(get_MessageToDepartmentId)(BSTR* value) override;
  STDMETHOD(get_isDeleted)(VARIANT_BOOL* value) override;
  STDMETHOD(get_LockMode)(BSTR* value) override;
  STDMETHOD(get_TimestampTicks)(DATE* value) override;
  STDMETHOD(get_IsReusable)(VARIANT_BOOL* value) override;
  STDMETHOD(get_Entities)(IValueCollection** value) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> boxContext;
  std::shared_ptr<core::zendra::message::Message> message;
  ATL::CComPtr<IValueCollection> entities;
};

#pragma once

// Prepares one template and posts it: the host sets the addressing, adds
// documents and fills each through the object AddTemplate returns; Send posts
// the whole template on the host's thread and returns the stored template.
// Send clears nothing, so a second Send posts the same template under the
// same OperationId; a failed post is reported and never repeated here.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CValueCollection;

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::posting {
class TemplateToPost;
}

class CTemplateSendTask : public ComClassBase<CTemplateSendTask, ITemplateSendTask> {
 public:
  CTemplateSendTask();
  ~CTemplateSendTask();

  static ATL::CComPtr<ITemplateSendTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_OperationId)(BSTR* value) override;
  STDMETHOD(put_OperationId)(BSTR value) override;
  // Box ids: empty text is the unset id, which reads back empty.
  STDMETHOD(get_ToBoxId)(BSTR* value) override;
  STDMETHOD(put_ToBoxId)(BSTR value) override;
  STDMETHOD(get_MessageFromBoxId)(BSTR* value) override;
  STDMETHOD(put_MessageFromBoxId)(BSTR value) override;
  STDMETHOD(get_MessageToBoxId)(BSTR* value) override;
  STDMETHOD(put_MessageToBoxId)(BSTR value) override;
  STDMETHOD(get_MessageToDepartmentId)(BSTR* value) override;
  STDMETHOD(put_MessageToDepartmentId)(BSTR value) override;
  // "Unknown", "None", "Send" or "Full", letter case counting; any other
  // name raises E_UNSUPPORTED_ENUM_VALUE and keeps the lock mode.
  STDMETHOD(get_LockMode)(BSTR* value) override;
  STDMETHOD(put_LockMode)(BSTR value) override;
  STDMETHOD(get_IsReusable)(BOOL* value) override;
  STDMETHOD(put_IsReusable)(BOOL value) override;
  STDMETHOD(get_Templates)(IValueCollection** value) override;
  // A new, empty document; Type only reaches the usage event.
  STDMETHOD(AddTemplate)(BSTR Type, ITemplateToSend** result) override;
  STDMETHOD(Send)(ITemplate** result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::shared_ptr<core::zendra::posting::TemplateToPost> templ;
  ATL::CComPtr<IValueCollection> templates;
  CValueCollection* templateList = nullptr;  // the object behind `templates`, alive while it is
};

#pragma once

// The refusal or withdrawal of a template, as one of its entities carries it.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::posting {
class TemplateRefusal;
}

class CTemplateRefusal : public ComClassBase<CTemplateRefusal, ITemplateRefusal> {
 public:
  static ATL::CComPtr<ITemplateRefusal> Wrap(std::shared_ptr<core::zendra::posting::TemplateRefusal> refusal);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Author)(BSTR* value) override;
  STDMETHOD(get_AuthorBoxId)(BSTR* value) override;
  STDMETHOD(get_comment)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::posting::TemplateRefusal> refusal;
};

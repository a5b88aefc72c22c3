#pragma once

// The host's handle on one document of a template to send: everything set
// through it lands at once in the document that the task's template holds,
// so the next Send posts it. Nothing is checked here; the type triple is
// looked up when the template is sent.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CValueCollection;

namespace core::zendra::posting::attachment {
class TemplateAttachment;
}

class CTemplateToSend : public ComClassBase<CTemplateToSend, ITemplateToSend> {
 public:
  CTemplateToSend();
  ~CTemplateToSend();

  static ATL::CComPtr<ITemplateToSend> Wrap(
      std::shared_ptr<core::zendra::posting::attachment::TemplateAttachment> document);

  STDMETHOD(get_comment)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  STDMETHOD(get_TypeNamedId)(BSTR* value) override;
  STDMETHOD(put_TypeNamedId)(BSTR value) override;
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(put_Function)(BSTR value) override;
  STDMETHOD(get_Version)(BSTR* value) override;
  STDMETHOD(put_Version)(BSTR value) override;
  STDMETHOD(get_Metadata)(IValueCollection** value) override;
  // 0 until the host sets one; once set, it is posted, also when it is 0.
  STDMETHOD(get_WorkflowId)(INT* value) override;
  STDMETHOD(put_WorkflowId)(INT value) override;
  STDMETHOD(get_CustomDocumentId)(BSTR* value) override;
  STDMETHOD(put_CustomDocumentId)(BSTR value) override;
  STDMETHOD(get_EditingSettingId)(BSTR* value) override;
  STDMETHOD(put_EditingSettingId)(BSTR value) override;
  STDMETHOD(get_NeedRecipientSignature)(BOOL* value) override;
  STDMETHOD(put_NeedRecipientSignature)(BOOL value) override;
  // The whole file becomes the title's content, unread; a file that cannot
  // be read leaves the content as it was. A null path is the empty path.
  STDMETHOD(LoadSellerTitleFromFile)(BSTR file_path) override;
  STDMETHOD(LoadBuyerTitleFromFile)(BSTR file_path) override;
  STDMETHOD(AddMetadata)(IMetadataItem** result) override;

 private:
  std::shared_ptr<core::zendra::posting::attachment::TemplateAttachment> document;
  ATL::CComPtr<IValueCollection> metadata;
  CValueCollection* metadataList = nullptr;  // the object behind `metadata`, alive while it is
};

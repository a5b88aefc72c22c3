#pragma once

// Turns a stored template into a message: the host names the template and
// the documents of it to transform; Send runs the transformation on the
// host's thread and returns the created documents as a package. Send clears
// nothing and sends no operation id, so a second Send asks again.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/domain/posting/template_transformation.h"

class CValueCollection;

namespace core::zendra::api {
class BoxContext;
}

class CTransformTemplateTask : public ComClassBase<CTransformTemplateTask, ITransformTemplateTask> {
 public:
  CTransformTemplateTask();
  ~CTransformTemplateTask();

  static ATL::CComPtr<ITransformTemplateTask> Create(const core::zendra::posting::TemplateTransformation& request,
                                                     std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_TemplateId)(BSTR* value) override;
  STDMETHOD(put_TemplateId)(BSTR value) override;
  STDMETHOD(get_DocumentTransformations)(IValueCollection** value) override;
  // A null or empty id adds an entry with an empty document id.
  STDMETHOD(AddDocumentTransformation)(BSTR doc_id, IDocumentTransformation** result) override;
  STDMETHOD(Send)(IDocumentPackage** result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  core::zendra::posting::TemplateTransformation transformation;
  ATL::CComPtr<IValueCollection> transformations;
  CValueCollection* transformationList = nullptr;  // the object behind `transformations`, alive while it is
};

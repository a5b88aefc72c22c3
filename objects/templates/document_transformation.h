#pragma once

// The host's handle on one document of a template transformation: its ids
// are read and written in the record that the task's request also holds.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::posting {
struct DocumentTransformation;
}

class CDocumentTransformation : public ComClassBase<CDocumentTransformation, IDocumentTransformation> {
 public:
  static ATL::CComPtr<IDocumentTransformation> Wrap(
      std::shared_ptr<core::zendra::posting::DocumentTransformation> transformation);

  STDMETHOD(get_DocumentId)(BSTR* value) override;
  STDMETHOD(put_DocumentId)(BSTR value) override;
  STDMETHOD(get_CustomDocumentId)(BSTR* value) override;
  STDMETHOD(put_CustomDocumentId)(BSTR value) override;

 private:
  std::shared_ptr<core::zendra::posting::DocumentTransformation> transformation;
};

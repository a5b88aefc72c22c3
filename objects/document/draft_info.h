#pragma once

// The draft information of a document or a package: the draft's link path
// and the ids of the documents made from it.

#include <list>
#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::document {
class Document;
}

class CDraftInfo : public ComClassBase<CDraftInfo, IDraftInfo> {
 public:
  // The created-document id of each document that has one, in list order.
  static ATL::CComPtr<IDraftInfo> Wrap(const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
                                       std::string pathUrl);

  STDMETHOD(get_CreatedDocumentIds)(IValueCollection** value) override;
  STDMETHOD(get_PathURL)(BSTR* value) override;

 private:
  std::string pathUrl;
  ATL::CComPtr<IValueCollection> createdDocumentIds;
};

#pragma once

// Asks a colleague or a department of the own organization for a resolution
// on one document or on every document of a package: the host sets the type,
// the target and a comment, and Send posts one request per document in one
// patch. Runs on the host's thread; the settings outlive every send, and so
// does the operation id of a post whose outcome is unknown, for a repeat of
// the same request.

#include <list>
#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::document {
class Document;
}
namespace core::zendra::posting {
class OperationIdKeeper;
}
namespace core::zendra::posting::attachment {
class ResolutionRequestAttachment;
}

class CResolutionRequestTask : public ComClassBase<CResolutionRequestTask, IResolutionRequestTask> {
 public:
  using DocumentList = std::list<std::shared_ptr<core::zendra::document::Document>>;

  CResolutionRequestTask();
  ~CResolutionRequestTask();

  static ATL::CComPtr<IResolutionRequestTask> Create(DocumentList documents,
                                                     std::shared_ptr<core::zendra::api::BoxContext> context);

  // The one document's 72-character id; "" for a task over several or none.
  STDMETHOD(get_InitialDocumentId)(BSTR* value) override;
  // Made on the first read, the same collection afterwards.
  STDMETHOD(get_InitialDocuments)(IValueCollection** value) override;
  STDMETHOD(put_ResolutionRequestType)(BSTR value) override;
  STDMETHOD(get_ResolutionRequestType)(BSTR* value) override;
  // The user and the department share one target: the last set is the one
  // that reads back and the one asked.
  STDMETHOD(put_TargetDepartmentId)(BSTR value) override;
  STDMETHOD(get_TargetDepartmentId)(BSTR* value) override;
  STDMETHOD(put_TargetUserId)(BSTR value) override;
  STDMETHOD(get_TargetUserId)(BSTR* value) override;
  STDMETHOD(put_comment)(BSTR value) override;
  STDMETHOD(get_comment)(BSTR* value) override;
  // A task over no documents posts nothing and succeeds.
  STDMETHOD(Send)() override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  DocumentList documents;
  // What the host sets, copied for each document at every send.
  std::unique_ptr<core::zendra::posting::attachment::ResolutionRequestAttachment> request;
  std::unique_ptr<core::zendra::posting::OperationIdKeeper> operationIds;
  ATL::CComPtr<IValueCollection> initialDocuments;
};

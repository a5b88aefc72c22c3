#pragma once

// The documents of one message (or of one send) as one object: their
// collection, the message id, lock mode and draft information of the first
// document, and the actions that apply to all of them at once. The package
// is fixed when made: its actions change the service's data, not the object.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
class BoxOperations;
}  // namespace core::zendra::api
namespace core::zendra::document {
class Document;
class DocumentOperations;
}  // namespace core::zendra::document

class CDocumentPackage : public ComClassBase<CDocumentPackage, IDocumentPackage> {
 public:
  using DocumentList = std::list<std::shared_ptr<core::zendra::document::Document>>;

  CDocumentPackage();
  ~CDocumentPackage();

  // The documents as given, in order. A package without documents sends
  // nothing for any action and answers S_OK.
  static ATL::CComPtr<IDocumentPackage> Wrap(DocumentList documents,
                                             std::shared_ptr<core::zendra::api::BoxContext> boxContext);
  // The core documents, in the package's order.
  const DocumentList& GetDocuments() const { return documents; }

  STDMETHOD(get_IsLocked)(BOOL* value) override;
  STDMETHOD(get_Documents)(IValueCollection** value) override;
  STDMETHOD(get_LockMode)(BSTR* value) override;
  STDMETHOD(get_DraftInfo)(VARIANT* value) override;
  STDMETHOD(Move)(BSTR department_id) override;
  STDMETHOD(Delete)() override;
  STDMETHOD(Approve)(BSTR comment) override;
  STDMETHOD(Disapprove)(BSTR comment) override;
  STDMETHOD(CreateResolutionRequestTask)(IResolutionRequestTask** result) override;
  STDMETHOD(CreateReplySendTask2)(BSTR Type, IReplySendTask2** result) override;
  STDMETHOD(CreateOutDocumentSignTask)(IOutDocumentSignTask** result) override;
  STDMETHOD(AssignToResolutionRoute)(BSTR route_id, BSTR comment) override;
  STDMETHOD(RemoveFromResolutionRoute)(BSTR route_id, BSTR comment) override;
  STDMETHOD(get_MessageId)(BSTR* value) override;
  STDMETHOD(CreateReplySendTask)(BSTR Type, IReplySendTask** result) override;

 private:
  void SendStatistic(std::string_view action) const;
  // One patch of one resolution per document.
  void PostResolutions(int resolutionType, BSTR comment) const;

  std::shared_ptr<core::zendra::api::BoxContext> boxContext;
  std::unique_ptr<core::zendra::api::BoxOperations> boxOperations;
  std::unique_ptr<core::zendra::document::DocumentOperations> operations;
  DocumentList documents;
  bool isLocked = false;
  std::string messageId;
  std::int32_t lockMode = 1;
  ATL::CComPtr<IDraftInfo> draftInfo;
};

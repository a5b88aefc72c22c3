#pragma once

// Makes the sender's signatures of documents (delayed documents of this box,
// or documents it signs as their recipient) and sends them. Creation makes
// the signing patches; before sending, the host fills the signer, extended
// signers and power of attorney, which every Send and SendAsync pushes into
// the patches' content patches and acceptances.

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
namespace tasks {
struct SigningTaskParts;
}

class COutDocumentSignTask : public ComClassBase<COutDocumentSignTask, IOutDocumentSignTask> {
 public:
  COutDocumentSignTask();
  ~COutDocumentSignTask();

  // No document, or none that can be signed, raises
  // E_ZENDRA_OUTDOCUMENT_TASK_ATTACHMENTS.
  static ATL::CComPtr<IOutDocumentSignTask> Create(
      const std::list<std::shared_ptr<core::zendra::document::Document>>& documents,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Signer)(ISigner** value) override;
  // Always VT_EMPTY.
  STDMETHOD(get_Content)(VARIANT* value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  // Both fail with E_ZENDRA_CLIENT_COMMON_ERROR when a patch failed; the
  // asynchronous one otherwise completes with VT_BOOL -1.
  STDMETHOD(Send)() override;
  STDMETHOD(SendAsync)(IAsyncResult** result) override;
  // Accepted and ignored.
  STDMETHOD(AddEncryptCertificate)(ICertificateInfo* in_interface) override;
  STDMETHOD(AddExtendedSigner)(IExtendedSigner** result) override;

 private:
  void PushSigners() const;

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<tasks::SigningTaskParts> parts;
};

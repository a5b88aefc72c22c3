#pragma once

// Signs and sends a draft the service already keeps. Creation loads the
// draft's documents and makes its signing patch; before sending, the host
// fills the signer, extended signers and power of attorney, which SendAsync
// pushes into the patch's content patches and signatures.

#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace tasks {
struct SigningTaskParts;
}

class CSendDraftTask : public ComClassBase<CSendDraftTask, ISendDraftTask> {
 public:
  CSendDraftTask();
  ~CSendDraftTask();

  // A message without documents, or whose first document is not a draft,
  // raises E_ZENDRA_MESSAGE_IS_NOT_DRAFT.
  static ATL::CComPtr<ISendDraftTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context,
                                             const std::string& messageId);

  STDMETHOD(get_Signer)(ISigner** value) override;
  STDMETHOD(get_ExtendedSigners)(IValueCollection** value) override;
  STDMETHOD(get_PowerOfAttorneyToAttach)(IPowerOfAttorneyToAttach** value) override;
  // Completes with the sent draft's documents, or with
  // E_ZENDRA_CLIENT_COMMON_ERROR when the draft's patch failed.
  STDMETHOD(SendAsync)(IAsyncResult** result) override;
  STDMETHOD(AddExtendedSigner)(IExtendedSigner** result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<tasks::SigningTaskParts> parts;
};

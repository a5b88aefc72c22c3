#pragma once

// Stores at the service a signer's extended details for one box, one
// certificate and one document title type. The host fills the details
// through ExtendedSignerDetailsToPost (the task's own request, shared),
// chooses the title and sends, on its calling thread.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/extended_signer_details_to_set.h"

namespace core::utils::crypto {
class Certificate;
}
namespace core::zendra::api {
class BoxContext;
class BoxOperations;
}  // namespace core::zendra::api

class CSetExtendedSignerDetailsTask
    : public ComClassBase<CSetExtendedSignerDetailsTask, ISetExtendedSignerDetailsTask> {
 public:
  // For `certificate`, or the session's when it is empty; with neither,
  // E_ZENDRA_CLIENT_CERT_EMPTY and no task.
  static ATL::CComPtr<ISetExtendedSignerDetailsTask> Create(
      std::shared_ptr<core::zendra::api::BoxContext> context,
      std::shared_ptr<core::utils::crypto::Certificate> certificate);

  ~CSetExtendedSignerDetailsTask();

  STDMETHOD(get_ExtendedSignerDetailsToPost)(IExtendedSignerDetailsToPost** value) override;
  STDMETHOD(get_DocumentTitleType)(BSTR* value) override;
  STDMETHOD(put_DocumentTitleType)(BSTR value) override;
  STDMETHOD(Send)() override;

 private:
  std::unique_ptr<core::zendra::api::BoxOperations> operations;
  core::zendra::api::ExtendedSignerDetailsToSet request;
  ATL::CComPtr<IExtendedSignerDetailsToPost> details;
};

#pragma once

// Has the service verify a list of certificates for one box. The host adds
// certificate objects and calls Verify, which answers a pending result at
// once; a background worker verifies every certificate in parallel and
// completes it with the verified certificates in the order they were added.

#include <memory>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::utils::crypto {
class Certificate;
}
namespace core::zendra::api {
class BoxContext;
}  // namespace core::zendra::api

class CCertificateVerificationTask
    : public ComClassBase<CCertificateVerificationTask, ICertificateVerificationTask> {
 public:
  static ATL::CComPtr<ICertificateVerificationTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(AddCertificate)(VARIANT in_variant) override;
  STDMETHOD(Verify)(IAsyncResult** result) override;

 private:
  std::shared_ptr<core::zendra::api::BoxContext> context;
  // Added since the last Verify, in order, duplicates kept; touched only on
  // the host's thread (the worker gets a copy).
  std::vector<std::shared_ptr<core::utils::crypto::Certificate>> certificates;
};

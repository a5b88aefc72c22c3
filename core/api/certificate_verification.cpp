#include "core/api/certificate_verification.h"

#include <future>
#include <utility>

#include "core/api/box_context.h"
#include "foundation/core/utils/detached_worker.h"
#include "foundation/core/utils/run_async.h"

namespace core::zendra::certificate {

VerifiedCertificates VerifyCertificates(const std::shared_ptr<api::BoxContext>& context,
                                        const Certificates& certificates) {
  if (certificates.empty()) return {};
  // The pool's futures do not wait when destroyed: each task holds its own
  // references, and every future is waited for before any failure is thrown.
  std::vector<std::future<std::shared_ptr<VerifiedCertificate>>> pending;
  pending.reserve(certificates.size());
  for (const auto& certificate : certificates)
    pending.push_back(utils::RunAsync([context, certificate] { return context->VerifyCertificate(certificate); }));
  for (auto& future : pending) future.wait();

  VerifiedCertificates results;
  results.reserve(pending.size());
  for (auto& future : pending) results.push_back(future.get());
  return results;
}

void VerifyCertificatesAsync(std::shared_ptr<api::BoxContext> context, Certificates certificates,
                             VerificationCompletion completion) {
  utils::RunDetached(
      [context = std::move(context), certificates = std::move(certificates)] {
        return VerifyCertificates(context, certificates);
      },
      std::move(completion), VerifiedCertificates());
}

}  // namespace core::zendra::certificate

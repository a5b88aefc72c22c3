#pragma once

// Verifies a list of certificates on the service, all at once, through one
// box context.

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace core::utils::crypto {
class Certificate;
}
namespace core::zendra::api {
class BoxContext;
}

namespace core::zendra::certificate {

class VerifiedCertificate;

using VerifiedCertificates = std::vector<std::shared_ptr<VerifiedCertificate>>;
using Certificates = std::vector<std::shared_ptr<core::utils::crypto::Certificate>>;
// Gets the results, or an empty list and the failure.
using VerificationCompletion = std::function<void(VerifiedCertificates, std::exception_ptr)>;

// One request per certificate, all running at once on the thread pool; the
// results are in the order of the list. When any request fails, the call
// throws that failure (the first in list order) once every request has
// finished, and gives no results.
VerifiedCertificates VerifyCertificates(const std::shared_ptr<api::BoxContext>& context,
                                        const Certificates& certificates);

// Runs VerifyCertificates on a detached worker, which keeps the context and
// the certificates alive, and calls `completion` on that worker exactly once
// (an exception that `completion` throws is dropped). Returns once the worker
// runs; when it cannot start, std::system_error is thrown here and
// `completion` is never called.
void VerifyCertificatesAsync(std::shared_ptr<api::BoxContext> context, Certificates certificates,
                             VerificationCompletion completion);

}  // namespace core::zendra::certificate

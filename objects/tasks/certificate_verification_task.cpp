/*
 * Collects certificates from the host and verifies them in the background. AddCertificate converts
 * each VARIANT and appends it. Verify starts VerifyCertificatesAsync through
 * tasks::StartAsyncMember, and WrapVerified turns the results into a value collection that
 * CompleteWithObject puts into the pending result. The list is emptied once the start succeeds, so
 * each Verify covers only the certificates added since the previous one.
 */
#include "objects/tasks/certificate_verification_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/certificate_verification.h"
#include "core/domain/certificate/verified_certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/session/certificate_info.h"
#include "objects/tasks/task_frame.h"

using addin::details::ReturnObject;
using addin::details::RunMember;
namespace certificate = core::zendra::certificate;

namespace {

// Runs on the worker: one verified view per result, in the list's order.
ATL::CComPtr<IDispatch> WrapVerified(certificate::VerifiedCertificates&& verified) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (auto& one : verified) {
    ATL::CComPtr<IDispatch> view;
    // An empty result still takes its place as VT_EMPTY rather than being skipped, so index i of
    // the collection matches the i-th added certificate.
    if (one) view = CVerifiedCertificateInfo::Wrap(std::move(one)).p;
    collection->Add(view ? ToVariant(view) : ATL::CComVariant());
  }
  return ATL::CComPtr<IDispatch>(itf.p);
}

}  // namespace

ATL::CComPtr<ICertificateVerificationTask> CCertificateVerificationTask::Create(
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CCertificateVerificationTask::AddCertificate(VARIANT in_variant) {
  return RunMember<CCertificateVerificationTask>(u"CertificateVerificationTask.AddCertificate", [&] {
    auto added = CCertificateInfo::FromVariant(in_variant);
    // A view without a certificate is refused here, where the host can tell
    // which call was wrong, rather than failing the whole verification later.
    if (!added) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
    certificates.push_back(std::move(added));
    return S_OK;
  });
}

STDMETHODIMP CCertificateVerificationTask::Verify(IAsyncResult** result) {
  return RunMember<CCertificateVerificationTask>(u"CertificateVerificationTask.Verify", [&] {
    ATL::CComPtr<IAsyncResult> pending =
        tasks::StartAsyncMember(CompleteWithObject, WrapVerified, [&](auto completion) {
          certificate::VerifyCertificatesAsync(context, certificates, std::move(completion));
        });
    // Reached only after the start returns. If starting throws, the added certificates stay in
    // place for another Verify.
    certificates.clear();
    return ReturnObject(pending.p, result);
  });
}

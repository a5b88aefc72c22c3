/*
 * Posts a signer's extended details for one certificate. Create picks the certificate, builds the
 * box operations and wraps the request's Details as the host's details object. The title type is
 * stored in the request as a number and shown to the host as an enum name. Send posts the whole
 * request. Every member except the details getter runs through RunMember under its own context
 * text.
 */
#include "objects/tasks/set_extended_signer_details_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/names/signer_names.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/poa/extended_signer.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<ISetExtendedSignerDetailsTask> CSetExtendedSignerDetailsTask::Create(
    std::shared_ptr<core::zendra::api::BoxContext> context,
    std::shared_ptr<core::utils::crypto::Certificate> certificate) {
  auto [itf, object] = CreateInstance();
  // An empty certificate argument falls back to the session's certificate. If that is empty too,
  // Create throws and the caller gets no task.
  if (!certificate) certificate = context->GetCertificate();
  if (!certificate) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
  object->operations = std::make_unique<core::zendra::api::BoxOperations>(context);
  // Only the thumbprint goes into the request. The task keeps no reference to the certificate
  // object.
  object->request.CertificateThumbprint = certificate->GetThumbprint();
  object->details = CExtendedSignerDetailsToPost::Wrap(object->request.Details, false);
  return itf;
}

CSetExtendedSignerDetailsTask::~CSetExtendedSignerDetailsTask() = default;

STDMETHODIMP CSetExtendedSignerDetailsTask::get_ExtendedSignerDetailsToPost(IExtendedSignerDetailsToPost** value) {
  // This getter returns the same details object on every call and does not go through RunMember.
  return ReturnObject(details.p, value);
}

STDMETHODIMP CSetExtendedSignerDetailsTask::get_DocumentTitleType(BSTR* value) {
  return RunMember<CSetExtendedSignerDetailsTask>(u"SetExtendedSignerDetailsTask.DocumentTitleType", [&] {
    // The stored number is converted back to the enum's name before it is returned as text.
    return ReturnText(EnumToString<DocumentTitleType>(request.GetDocumentTitleType()), value);
  });
}

STDMETHODIMP CSetExtendedSignerDetailsTask::put_DocumentTitleType(BSTR value) {
  return RunMember<CSetExtendedSignerDetailsTask>(u"SetExtendedSignerDetailsTask.DocumentTitleType", [&] {
    // An unknown name throws here, before SetDocumentTitleType runs, so the stored title type
    // stays as it was.
    const auto titleType = EnumFromStringOrThrow<DocumentTitleType>(FromBstr(value));
    request.SetDocumentTitleType(static_cast<int>(titleType));
    return S_OK;
  });
}

STDMETHODIMP CSetExtendedSignerDetailsTask::Send() {
  return RunMember<CSetExtendedSignerDetailsTask>(u"SetExtendedSignerDetailsTask.Send", [&] {
    // The post runs on the caller's thread. S_OK is returned only if PostExtendedSignerDetails
    // returns without throwing.
    operations->PostExtendedSignerDetails(request);
    return S_OK;
  });
}

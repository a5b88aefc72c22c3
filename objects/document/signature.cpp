/*
 * Exposes one core signature to COM hosts. Wrap looks up the signing user once through the
 * BoxContext, and the getters read the stored signature on each call.
 */
#include "objects/document/signature.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/domain/document/message/signature.h"
#include "core/domain/user/employee.h"
#include "objects/session/certificate_info.h"
#include "objects/session/employee_info.h"

using addin::details::ReturnObject;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<ISignature> CSignature::Wrap(std::shared_ptr<core::zendra::document::message::Signature> signature,
                                          const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, object] = CreateInstance();
  // The author is looked up before signature is moved below; an id the box does not know leaves
  // author null.
  if (auto user = context->GetUser(signature->GetAuthorUserId())) object->author = CEmployeeInfo::Wrap(user, context);
  object->signature = std::move(signature);
  return itf;
}

STDMETHODIMP CSignature::get_Certificate(ICertificateInfo** value) {
  return RunMember<CSignature>(u"Signature.Certificate", [&] {
    // A new certificate wrapper is built on every call, unlike the author, which is built once.
    ATL::CComPtr<ICertificateInfo> certificate = CCertificateInfo::Wrap(signature->GetCertificate());
    return ReturnObject(certificate.p, value);
  });
}

STDMETHODIMP CSignature::get_SignDate(DATE* value) {
  // Both dates go to ToVariantTime as the signature holds them, without the local-time step used
  // for the confirmation and resolution dates.
  return RunMember<CSignature>(u"Signature.SignDate",
                               [&] { return ReturnValue(ToVariantTime(signature->GetSignDate()), value); });
}

STDMETHODIMP CSignature::get_SignatureAuthenticityDate(DATE* value) {
  return RunMember<CSignature>(u"Signature.SignatureAuthenticityDate",
                               [&] { return ReturnValue(ToVariantTime(signature->GetAuthenticityDate()), value); });
}

STDMETHODIMP CSignature::get_AuthorEmployee(VARIANT* value) {
  return RunMember<CSignature>(u"Signature.AuthorEmployee", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(author.p)), value);
  });
}

/*
 * Wrap copies an authorized-context record into a new COM object and, when the record carries a
 * certificate, builds its certificate view once. The getters then read only that stored copy or
 * view through RunMember, so every read gives the values as they stood when the object was
 * wrapped.
 */
#include "objects/session/session_info.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/names/settings_names.h"
#include "objects/session/certificate_info.h"

using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<ISessionInfo> CSessionInfo::Wrap(core::zendra::api::info::AuthorizedContextInfo info) {
  auto [itf, object] = CreateInstance();
  // The getters dereference info with no has_value check, so an object must come through Wrap
  // before any getter runs.
  object->info.emplace(std::move(info));
  // A record without a certificate leaves certificate null, and get_Certificate wraps that null
  // pointer as it is.
  if (const auto& certificate = object->info->GetCertificate()) object->certificate = CCertificateInfo::Wrap(certificate);
  return itf;
}

STDMETHODIMP CSessionInfo::get_AuthenticationType(BSTR* value) {
  return RunMember<CSessionInfo>(u"SessionInfo.AuthenticateType", [&] {
    return ReturnText(EnumToString<AuthenticateType>(info->AuthenticateType), value);
  });
}

// Reports under the authentication type's context, as the host has always
// seen it.
STDMETHODIMP CSessionInfo::get_Certificate(VARIANT* value) {
  return RunMember<CSessionInfo>(u"SessionInfo.AuthenticateType", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(certificate.p)), value);
  });
}

STDMETHODIMP CSessionInfo::get_Login(BSTR* value) {
  return RunMember<CSessionInfo>(u"SessionInfo.Login",
                                 [&] { return ReturnText(info->GetCredentials().Login, value); });
}

STDMETHODIMP CSessionInfo::get_Token(BSTR* value) {
  return RunMember<CSessionInfo>(u"SessionInfo.Token", [&] { return ReturnText(info->Token, value); });
}

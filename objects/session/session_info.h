#pragma once

// A snapshot of how the session signed in: the authentication type, the login
// or the certificate, and the session token. It never changes after Wrap and
// never talks to the service.

#include <optional>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/info/authorized_context_info.h"

class CSessionInfo : public ComClassBase<CSessionInfo, ISessionInfo> {
 public:
  // Keeps the copy; a certificate session's certificate view is made once here.
  static ATL::CComPtr<ISessionInfo> Wrap(core::zendra::api::info::AuthorizedContextInfo info);

  STDMETHOD(get_AuthenticationType)(BSTR* value) override;
  STDMETHOD(get_Certificate)(VARIANT* value) override;
  STDMETHOD(get_Login)(BSTR* value) override;
  STDMETHOD(get_Token)(BSTR* value) override;

 private:
  // Set by Wrap (the record has no empty state of its own).
  std::optional<core::zendra::api::info::AuthorizedContextInfo> info;
  ATL::CComPtr<ICertificateInfo> certificate;
};

#pragma once

// The host's handle on one signed-in session: its credentials and token, the
// boxes of the user's organizations, the current user, and the host's own
// HTTP transports. A thin layer over one authorized context; it never talks to
// the service itself.
//
// Besides IZendraConnection it answers the private IZendraConnectionSettings,
// through which the root object's UpdateProxySettings hands over its settings,
// so it writes its own interface map.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/root/connection_settings.h"

namespace core::zendra::api {
class AuthorizedContext;
}

class CZendraConnection : public ComClassBase<CZendraConnection, IZendraConnection>, public IZendraConnectionSettings {
 public:
  BEGIN_COM_MAP(CZendraConnection)
  COM_INTERFACE_ENTRY_IID(IID_IZendraConnection, IZendraConnection)
  COM_INTERFACE_ENTRY2(IDispatch, IZendraConnection)
  COM_INTERFACE_ENTRY(ISupportErrorInfo)
  COM_INTERFACE_ENTRY(IZendraOwnObject)
  COM_INTERFACE_ENTRY(IZendraConnectionSettings)
  END_COM_MAP()

  static ATL::CComPtr<IZendraConnection> Wrap(std::shared_ptr<core::zendra::api::AuthorizedContext> context);

  ~CZendraConnection();

  const std::shared_ptr<core::zendra::api::AuthorizedContext>& GetContext() const { return context; }

  STDMETHOD(get_SessionInfo)(ISessionInfo** value) override;
  STDMETHOD(GetOrganizationList)(IValueCollection** result) override;
  STDMETHOD(GetOrganizationById)(BSTR BoxId, IBox** result) override;
  STDMETHOD(GetOrganizationByFNSParticipantId)(BSTR BoxId, IBox** result) override;
  STDMETHOD(GetMyUser)(IUser** result) override;
  STDMETHOD(get_Certificate)(VARIANT* value) override;
  STDMETHOD(get_Login)(BSTR* value) override;
  STDMETHOD(get_AuthenticateType)(BSTR* value) override;
  STDMETHOD(get_Token)(BSTR* value) override;
  STDMETHOD(CreateHttpTransport)(IHttpTransport** result) override;

  void STDMETHODCALLTYPE UpdateHttpSettings(const core::utils::http_transport::HttpSettings& settings) override;

 private:
  void SendUsageEvent(const char* action) const;

  std::shared_ptr<core::zendra::api::AuthorizedContext> context;
  ATL::CComPtr<ISessionInfo> sessionInfo;
  ATL::CComPtr<IValueCollection> organizationList;
  ATL::CComPtr<IUser> myUser;
};

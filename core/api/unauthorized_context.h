#pragma once

#include <memory>
#include <string>

#include "core/api/api.h"
#include "core/api/info/authorized_context_info.h"
#include "core/api/info/unauthorized_context_info.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"

namespace core::utils::crypto {
class Certificate;
}

namespace core::zendra::api {

class AuthorizedContext;

// A client of the service at `baseUrl` over `settings`, whose default
// "Authorization" header is "ZendraAuth znauth_api_client_id=" + the id. An
// id with a control character (CR and LF included) is refused with
// E_UNSUPPORTED_PARAMETER before anything is made; a base URL that is not
// absolute raises the HTTP library's exception.
std::shared_ptr<utils::http_transport::UpdatableHttpClient> CreateHttpClient(
    std::shared_ptr<utils::http_transport::HttpSettings> settings, std::string baseUrl, std::string apiClientId);

// The connection probe: the organizations of INN "1" and KPP "1".
libhttp::HttpResponse TestRequest(const Api& api);

// The root object's state before anyone signs in: the HTTP settings it
// edits, the API client id and the server URL. Nothing is checked when they
// are set; a malformed value fails when a connection is attempted. Each
// sign-in and probe uses the values of its moment.
class UnauthorizedContext {
 public:
  // New settings with their defaults, empty client id and server URL.
  UnauthorizedContext();

  void SetApiClientId(std::string id) { info.ApiClientId = std::move(id); }
  const std::string& GetApiClientId() const { return info.ApiClientId; }
  void SetServerUrl(std::string url) { ServerUrl = std::move(url); }
  const std::string& GetServerUrl() const { return ServerUrl; }
  // Shared with the proxy-settings objects made over it.
  const std::shared_ptr<utils::http_transport::HttpSettings>& GetSettings() const { return Settings; }

  // A new connection with its own copy of the settings and its own client,
  // whose "Authorization" header then carries the service's token. A success
  // copies the connection's settings into the process-wide ones; a failure
  // leaves nothing behind. A status other than 200 raises WebException; a
  // token with a control character, E_UNSUPPORTED_PARAMETER.
  std::shared_ptr<AuthorizedContext> AuthenticateByLogin(std::string login, std::string password);
  // The service's envelope is decrypted with the certificate's key (its PIN
  // already set by the caller) and confirmed as Base64 with the thumbprint.
  std::shared_ptr<AuthorizedContext> AuthenticateByCertificate(
      std::shared_ptr<utils::crypto::Certificate> certificate);

  // The probes go out over the root's own settings, without a token.
  // True exactly when the probe gets status 200; any failure is false.
  bool TestConnection();
  // "" for status 200; otherwise the reply's text, "HTTP error <status>" when
  // it has none, or a standard exception's text.
  std::string TestConnection2();
  // True exactly when the check gets status 200.
  bool VerifyThatUserHasAccessToAnyBox(std::shared_ptr<utils::crypto::Certificate> certificate);
  // "" for status 200; otherwise the reply's text, or "HTTP error <status>"
  // when it has none. Exceptions pass.
  std::string RequestAccessCheck(std::shared_ptr<utils::crypto::Certificate> certificate);

 private:
  std::shared_ptr<utils::http_transport::HttpSettings> CopyOfSettings() const;
  // Completes the client's header with the record's token and makes the context.
  static std::shared_ptr<AuthorizedContext> Connect(std::shared_ptr<utils::http_transport::HttpSettings> settings,
                                                    std::shared_ptr<utils::http_transport::UpdatableHttpClient> client,
                                                    info::AuthorizedContextInfo record);
  Api ProbeApi() const;

  std::shared_ptr<utils::http_transport::HttpSettings> Settings;
  info::UnauthorizedContextInfo info;
  std::string ServerUrl;
};

}  // namespace core::zendra::api

/*
 * Signs in to the service and probes it before any authorization exists. Each sign-in copies the
 * root settings and builds a fresh client whose header carries the client id. It then obtains a
 * token, and only Connect appends that token, updates the process-wide settings and wraps the
 * client in an AuthorizedContext. A throw before Connect therefore changes nothing global. Probes
 * build a client over the shared root settings, with no token. Any outside text bound for a header
 * is checked for control characters first.
 */
#include "core/api/unauthorized_context.h"

#include <exception>

#include "core/api/authorized_context.h"
#include "core/api/reply.h"
#include "crypto/certificate.h"
#include "crypto/cms.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {
namespace {

using utils::http_transport::HttpSettings;
using utils::http_transport::UpdatableHttpClient;

constexpr char kAuthorization[] = "Authorization";

bool HasControlCharacter(std::string_view text) {
  // Bytes below 0x20 include CR, LF and tab, and 0x7F is DEL. Reading each byte as unsigned char
  // keeps bytes of 0x80 and above, such as UTF-8 sequences, from turning negative and being
  // refused.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Header values that come from outside must not end the header early. The
// details name the value, never its text: both can be secrets.
void RequirePlainHeaderText(std::string_view text, std::string_view what) {
  if (HasControlCharacter(text))
    throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER,
                                      std::string(what) + " holds a control character");
}

// Returns its argument so the check can be used inside an expression; the callers here use it only
// as a check.
const std::shared_ptr<utils::crypto::Certificate>& Required(const std::shared_ptr<utils::crypto::Certificate>& c) {
  if (!c) throw utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER, "no certificate");
  return c;
}

// A refusal that carries no text still reads as a failure.
std::string ProbeErrorText(const libhttp::HttpResponse& response) {
  std::string text = ReadReplyErrorText(response);
  // Example: a 403 with an empty body gives "HTTP error 403". A 200 always gives "", because
  // ReadReplyErrorText ignores the body then.
  if (response.status != 200 && text.empty()) text = "HTTP error " + std::to_string(response.status);
  return text;
}

std::string ReadToken(const libhttp::HttpResponse& response) {
  std::string token = ReadReplyText(response);
  // Connect appends the token to the Authorization header, so a CR or LF inside it would end that
  // header. A status other than 200 has already thrown inside ReadReplyText.
  RequirePlainHeaderText(token, "the service's token");
  return token;
}

}  // namespace

std::shared_ptr<UpdatableHttpClient> CreateHttpClient(std::shared_ptr<HttpSettings> settings, std::string baseUrl,
                                                      std::string apiClientId) {
  RequirePlainHeaderText(apiClientId, "ApiClientId");
  auto client = std::make_shared<UpdatableHttpClient>(std::move(settings));
  client->SetBaseUrl(baseUrl);
  client->AddDefaultHeader(kAuthorization, "ZendraAuth znauth_api_client_id=" + apiClientId);
  return client;
}

libhttp::HttpResponse TestRequest(const Api& api) { return api.GetOrganizationsByInnKpp("1", "1"); }

UnauthorizedContext::UnauthorizedContext() : Settings(std::make_shared<HttpSettings>()) {}

std::shared_ptr<HttpSettings> UnauthorizedContext::CopyOfSettings() const {
  auto copy = std::make_shared<HttpSettings>();
  copy->Update(*Settings);
  return copy;
}

std::shared_ptr<AuthorizedContext> UnauthorizedContext::Connect(std::shared_ptr<HttpSettings> settings,
                                                                std::shared_ptr<UpdatableHttpClient> client,
                                                                info::AuthorizedContextInfo record) {
  // The header already holds the client-id part from CreateHttpClient. Example: "ZendraAuth
  // znauth_api_client_id=abc" becomes "ZendraAuth znauth_api_client_id=abc,znauth_token=xyz".
  client->AppendToDefaultHeader(kAuthorization, ",znauth_token=" + record.Token);
  // This runs only after a token was obtained, so a failed sign-in leaves the process-wide
  // settings as they were.
  utils::http_transport::GlobalHttpSettings()->Update(*settings);
  auto api = std::make_shared<Api>(std::move(client));
  return std::make_shared<AuthorizedContext>(std::move(api), std::move(settings), std::move(record));
}

std::shared_ptr<AuthorizedContext> UnauthorizedContext::AuthenticateByLogin(std::string login, std::string password) {
  // With a copy, later edits to the root settings do not reach this connection, and edits made
  // through the connection do not reach the root.
  auto settings = CopyOfSettings();
  auto client = CreateHttpClient(settings, ServerUrl, info.ApiClientId);
  Zendra::Api::Proto::LoginPassword message;
  message.set_login(login);
  message.set_password(password);
  // set_login and set_password copy their arguments, so login and password are still intact to be
  // moved into the stored credentials afterwards.
  std::string token = ReadToken(Api(client).AuthenticateByPassword(std::move(message)));
  return Connect(std::move(settings), std::move(client),
                 info::AuthorizedContextInfo(info, std::move(token),
                                             info::Credentials{std::move(login), std::move(password)}));
}

std::shared_ptr<AuthorizedContext> UnauthorizedContext::AuthenticateByCertificate(
    std::shared_ptr<utils::crypto::Certificate> certificate) {
  Required(certificate);
  auto settings = CopyOfSettings();
  auto client = CreateHttpClient(settings, ServerUrl, info.ApiClientId);
  const Api api(client);
  // The steps run in order. The raw certificate is sent and an envelope comes back; a status other
  // than 200 raises WebException here. The envelope is decrypted with the certificate's key, and
  // the secret is confirmed in Base64 with the thumbprint to get the token.
  const std::vector<std::byte> envelope = ReadReplyBytes(api.AuthenticateByCertificate(certificate->GetRawData()));
  const std::vector<std::byte> secret = utils::crypto::DecryptEnveloped(envelope, certificate);
  std::string token = ReadToken(
      api.AuthenticateConfirm(utils::string::ToBase64(secret.data(), secret.size()), certificate->GetThumbprint()));
  return Connect(std::move(settings), std::move(client),
                 info::AuthorizedContextInfo(info, std::move(token), std::move(certificate)));
}

// Uses the root Settings object itself, not a copy, so a probe sees the current edits.
Api UnauthorizedContext::ProbeApi() const { return Api(CreateHttpClient(Settings, ServerUrl, info.ApiClientId)); }

bool UnauthorizedContext::TestConnection() {
  try {
    // The catch covers the client id check, the URL parse and transport errors; each of them
    // yields false.
    return TestRequest(ProbeApi()).status == 200;
  } catch (...) {
    return false;
  }
}

std::string UnauthorizedContext::TestConnection2() {
  try {
    // Only exceptions derived from std::exception become text; anything else thrown passes out.
    return ProbeErrorText(TestRequest(ProbeApi()));
  } catch (const std::exception& e) {
    return e.what();
  }
}

bool UnauthorizedContext::VerifyThatUserHasAccessToAnyBox(std::shared_ptr<utils::crypto::Certificate> certificate) {
  // An empty string means status 200, because ProbeErrorText never returns empty text for any
  // other status.
  return RequestAccessCheck(std::move(certificate)).empty();
}

std::string UnauthorizedContext::RequestAccessCheck(std::shared_ptr<utils::crypto::Certificate> certificate) {
  Required(certificate);
  return ProbeErrorText(ProbeApi().VerifyThatUserHasAccessToAnyBox(certificate->GetRawData()));
}

}  // namespace core::zendra::api

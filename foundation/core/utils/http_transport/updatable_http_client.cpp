#include "foundation/core/utils/http_transport/updatable_http_client.h"

#include <mutex>

#include "foundation/zn1cutils/encoding.h"

namespace core::utils::http_transport {
namespace {

constexpr char16_t kVersion[] = u"5.52.4.991";

}  // namespace

std::string MakeUserAgent(std::string_view configuration) {
  static const std::string version = zn1cutils::utf16_to_utf8(kVersion);
  std::string agent = "ZendraClient v" + version + " ";
  agent.append(configuration);
  return agent;
}

UpdatableHttpClient::UpdatableHttpClient(std::shared_ptr<HttpSettings> settings)
    : Subscriber(std::move(settings)) {
  // Subscribed first, outside the client's lock (a notification holds the
  // publisher's lock and then takes the client's), and configured after: a
  // notification that comes in between configures from the same settings.
  Subscribe();
  std::unique_lock lock(clientLock);
  Configure(static_cast<const HttpSettings&>(*publisher));
}

UpdatableHttpClient::~UpdatableHttpClient() {
  Unsubscribe();  // before the client goes, so that no notification reaches it
}

void UpdatableHttpClient::Configure(const HttpSettings& settings) {
  client.set_proxy_settings(settings.GetProxySettings());
  client.set_verify_certificate(settings.GetVerifySslCertificate());
  client.set_autologon_policy(settings.GetAutoLogonPolicy());
  client.headers().set("User-Agent", MakeUserAgent(settings.GetOneSConfiguration()));
}

void UpdatableHttpClient::Update(const HttpSettings& settings) {
  std::unique_lock lock(clientLock);
  Configure(settings);
}

void UpdatableHttpClient::SetBaseUrl(std::string_view url) {
  std::unique_lock lock(clientLock);
  client.set_base_address(url);
}

std::optional<libhttp::Uri> UpdatableHttpClient::GetBaseUrl() const {
  std::shared_lock lock(clientLock);
  return client.base();
}

void UpdatableHttpClient::AddDefaultHeader(std::string_view name, std::string_view value) {
  std::unique_lock lock(clientLock);
  client.headers().add(name, value);
}

void UpdatableHttpClient::AppendToDefaultHeader(std::string_view name, std::string_view suffix) {
  std::unique_lock lock(clientLock);
  std::string value = client.headers().get(name).value_or("");
  value.append(suffix);
  client.headers().set(name, value);
}

libhttp::HttpResponse UpdatableHttpClient::Send(libhttp::HttpRequest& request) {
  std::shared_lock lock(clientLock);
  libhttp::HttpResponse response;
  client.send(response, request);
  return response;
}

}  // namespace core::utils::http_transport

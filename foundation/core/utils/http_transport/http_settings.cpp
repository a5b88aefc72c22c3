/*
 * Getters take the shared mutex and setters the exclusive one, so a getter returns a field never
 * caught halfway through a write. Setters change one field and tell no subscriber. Only Update
 * copies a whole object and calls Notify, which is how subscribed clients learn of a change.
 * GlobalHttpSettings hands every caller the same instance.
 */
#include "foundation/core/utils/http_transport/http_settings.h"

#include <mutex>

#include "foundation/core/utils/string/transliteration.h"

namespace core::utils::http_transport {

// The proxy's access type starts at 0; the other fields take their in-class defaults: certificate
// checking on, autologon policy -1.
HttpSettings::HttpSettings() { proxy.access_type = 0; }

libhttp::ProxySettings HttpSettings::GetProxySettings() const {
  std::shared_lock lock(settingsLock);
  return proxy;
}

bool HttpSettings::GetVerifySslCertificate() const {
  std::shared_lock lock(settingsLock);
  return VerifySslCertificate;
}

void HttpSettings::SetVerifySslCertificate(bool verify) {
  std::unique_lock lock(settingsLock);
  VerifySslCertificate = verify;
}

std::int32_t HttpSettings::GetAutoLogonPolicy() const {
  std::shared_lock lock(settingsLock);
  return AutoLogonPolicy;
}

void HttpSettings::SetAutoLogonPolicy(std::int32_t policy) {
  std::unique_lock lock(settingsLock);
  AutoLogonPolicy = policy;
}

std::string HttpSettings::GetOneSConfiguration() const {
  std::shared_lock lock(settingsLock);
  return OneSConfiguration;
}

void HttpSettings::SetOneSConfiguration(const std::u16string& name) {
  // The name is transliterated before the lock is taken, so readers are not held out during the
  // conversion.
  std::string text = core::utils::string::Transliterate(name);
  std::unique_lock lock(settingsLock);
  OneSConfiguration = std::move(text);
}

void HttpSettings::SetProxyUser(std::string user) {
  std::unique_lock lock(settingsLock);
  proxy.user = std::move(user);
}

void HttpSettings::SetProxyPassword(std::string password) {
  std::unique_lock lock(settingsLock);
  proxy.password = std::move(password);
}

void HttpSettings::SetProxy(std::u16string list) {
  std::unique_lock lock(settingsLock);
  proxy.proxy = std::move(list);
}

void HttpSettings::SetProxyAccessType(std::int32_t access_type) {
  std::unique_lock lock(settingsLock);
  proxy.access_type = access_type;
}

void HttpSettings::Update(const HttpSettings& source) {
  // Updating from itself skips the copy, which would lock the same mutex twice, but still
  // notifies.
  if (&source != this) {
    const bool source_first = &source < this;
    std::unique_lock first(source_first ? source.settingsLock : settingsLock);
    std::unique_lock second(source_first ? settingsLock : source.settingsLock);
    proxy = source.proxy;
    VerifySslCertificate = source.VerifySslCertificate;
    AutoLogonPolicy = source.AutoLogonPolicy;
    OneSConfiguration = source.OneSConfiguration;
  }
  // Notify runs after both locks are released, because subscribers call the getters, which take
  // this object's shared lock again.
  Notify();
}

std::shared_ptr<HttpSettings> GlobalHttpSettings() {
  static const std::shared_ptr<HttpSettings> settings = std::make_shared<HttpSettings>();
  return settings;
}

}  // namespace core::utils::http_transport

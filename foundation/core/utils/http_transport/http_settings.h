#pragma once

// The connection settings every HTTP client applies: proxy, certificate
// checking, autologon policy and the host configuration's name for the
// User-Agent. Setters notify nobody; Update (a whole settings object copied
// in) notifies every subscribed client, which reconfigures itself.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

#include "foundation/core/utils/publisher.h"
#include "foundation/libhttp/http_client.h"

namespace core::utils::http_transport {

class HttpSettings : public core::utils::Publisher<HttpSettings> {
 public:
  HttpSettings();

  libhttp::ProxySettings GetProxySettings() const;
  bool GetVerifySslCertificate() const;
  void SetVerifySslCertificate(bool verify);
  std::int32_t GetAutoLogonPolicy() const;
  void SetAutoLogonPolicy(std::int32_t policy);
  // The name as stored: transliterated to Latin letters, "#" for a unit the table lacks.
  std::string GetOneSConfiguration() const;
  void SetOneSConfiguration(const std::u16string& name);

  void SetProxyUser(std::string user);
  void SetProxyPassword(std::string password);
  void SetProxy(std::u16string proxy);
  void SetProxyAccessType(std::int32_t access_type);

  // Copies every field from `source`, then notifies the subscribers. The two
  // objects are locked in the order of their addresses, so two updates in
  // opposite directions cannot deadlock.
  void Update(const HttpSettings& source);

 private:
  mutable std::shared_mutex settingsLock;
  libhttp::ProxySettings proxy;
  bool VerifySslCertificate = true;
  std::int32_t AutoLogonPolicy = -1;
  std::string OneSConfiguration;
};

// The process-wide settings, made on first use with the defaults.
std::shared_ptr<HttpSettings> GlobalHttpSettings();

}  // namespace core::utils::http_transport

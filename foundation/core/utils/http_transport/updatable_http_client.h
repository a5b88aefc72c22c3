#pragma once

// The one HTTP client through which the system talks to servers: a
// libhttp::HttpClient kept configured from an HttpSettings object, with the
// default headers that go with every request. Requests hold the client's lock
// shared for their whole exchange; reconfiguration and header changes hold it
// exclusively, so they wait for the requests in flight and no request sees a
// configuration half applied. Make it with std::make_shared.

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/libhttp/http_client.h"

namespace core::utils::http_transport {

// "ZendraClient v" + the component's version + " " + the configuration text.
std::string MakeUserAgent(std::string_view configuration);

class UpdatableHttpClient : public core::utils::Publisher<HttpSettings>::Subscriber {
 public:
  explicit UpdatableHttpClient(std::shared_ptr<HttpSettings> settings);
  ~UpdatableHttpClient() override;

  void Update(const HttpSettings& settings) override;

  // Raises LibHttpException 31 for a relative address or one with a query.
  void SetBaseUrl(std::string_view url);
  // The base URL as parsed, none before one is set.
  std::optional<libhttp::Uri> GetBaseUrl() const;
  // A name already there (in any case) gets ", " and the value appended.
  void AddDefaultHeader(std::string_view name, std::string_view value);
  // Sets the header to its current value (or "") followed by `suffix`.
  void AppendToDefaultHeader(std::string_view name, std::string_view suffix);

  libhttp::HttpResponse Send(libhttp::HttpRequest& request);

 private:
  void Configure(const HttpSettings& settings);

  mutable std::shared_mutex clientLock;
  libhttp::HttpClient client;
};

}  // namespace core::utils::http_transport

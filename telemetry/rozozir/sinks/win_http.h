#pragma once

#include <memory>
#include <string>
#include <vector>

#include "telemetry/rozozir/sink.h"
#include "telemetry/rozozir/topic.h"

namespace core::utils::http_transport {
class UpdatableHttpClient;
}

namespace rozozir::sinks {

// POSTs each batch as one JSON array to baseUrl + "/v1/sources/<source>/
// topics/<key>/events", with no header of its own. A status other than 200
// raises RozozirPipeBadResponse; transport failures raise the HTTP library's
// exceptions. Nothing is retried.
class WinHttp final : public TransportSink {
 public:
  WinHttp(std::shared_ptr<core::utils::http_transport::UpdatableHttpClient> httpClient, std::string baseUrl,
          Topic topic);
  ~WinHttp() override;

  void send(std::vector<std::string> texts) override;
  void send(std::string text) override;
  void flush() override {}

  void send_events(const Topic& topic, const std::string& body);

 private:
  std::shared_ptr<core::utils::http_transport::UpdatableHttpClient> httpClient;
  std::string baseUrl;
  Topic topic;
};

}  // namespace rozozir::sinks

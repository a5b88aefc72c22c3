/*
 * Joins JSON texts that are already serialized into a single array body and posts it synchronously
 * through the shared HTTP client to the topic's events URL. Any status other than 200 throws.
 */
#include "telemetry/rozozir/sinks/win_http.h"

#include <cstring>

#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/iostreams/memory_stream.h"
#include "telemetry/rozozir/exception.h"

namespace rozozir::sinks {

WinHttp::WinHttp(std::shared_ptr<core::utils::http_transport::UpdatableHttpClient> httpClient, std::string baseUrl,
                 Topic topic)
    : httpClient(std::move(httpClient)), baseUrl(std::move(baseUrl)), topic(std::move(topic)) {}

WinHttp::~WinHttp() = default;

// A single text is still sent as a one-element array.
void WinHttp::send(std::string text) {
  std::vector<std::string> list;
  list.push_back(std::move(text));
  send(std::move(list));
}

void WinHttp::send(std::vector<std::string> texts) {
  // The reserve covers two brackets plus size-1 commas: for "a" and "bc" it is 2+1+1+2 = 6,
  // exactly the length of "[a,bc]".
  std::size_t size = texts.size() + 1;
  for (const std::string& text : texts) size += text.size();
  std::string body;
  body.reserve(size);
  body += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) body += ',';
    body += texts[i];
  }
  body += ']';
  // An empty list is still posted, as "[]".
  send_events(topic, body);
}

void WinHttp::send_events(const Topic& target, const std::string& body) {
  // sourceId and topicKey are inserted into the path as they are, with no escaping here.
  const std::string url =
      baseUrl + "/v1/sources/" + target.sourceId + "/topics/" + target.topicKey + "/events";
  libhttp::HttpRequest request(libhttp::HttpMethod::Post, libhttp::Uri::parse(url, false));
  std::vector<std::byte> bytes(body.size());
  // The copy is skipped for an empty body, because data() of an empty vector may be null.
  if (!body.empty()) std::memcpy(bytes.data(), body.data(), body.size());
  request.content = std::make_unique<libhttp::RequestStreamContent>(
      std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(bytes)));
  const libhttp::HttpResponse response = httpClient->Send(request);
  if (response.status != 200) throw RozozirPipeBadResponse("send_events", response);
}

}  // namespace rozozir::sinks

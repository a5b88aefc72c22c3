/*
 * Scripts POST answers on a test service per topic path and reads back the POSTs that reached each
 * path; Answer and Posts share EventsPath, so both always address the same target.
 */
#include "support/collector.h"

namespace test_support {

Collector::Collector() {
  // An unscripted POST, to any path, gets 200, and any other method gets 404.
  service_.Fallback([](const Received& request) {
    return Reply::With(request.method == "POST" ? 200 : 404);
  });
}

std::string Collector::base_url() const { return service_.url() + "/rozozir-pipe"; }

std::string Collector::EventsPath(const std::string& topicKey, const std::string& source) {
  return "/rozozir-pipe/v1/sources/" + source + "/topics/" + topicKey + "/events";
}

Route Collector::Answer(const std::string& topicKey, std::vector<Reply> replies, const std::string& source) {
  return service_.Script("POST", EventsPath(topicKey, source), std::move(replies));
}

std::vector<Received> Collector::Posts(const std::string& topicKey, const std::string& source) const {
  std::vector<Received> found;
  const std::string path = EventsPath(topicKey, source);
  for (auto& request : service_.requests())
    if (request.method == "POST" && request.target == path) found.push_back(std::move(request));
  return found;
}

std::vector<std::string> Collector::Batches(const std::string& topicKey, const std::string& source) const {
  std::vector<std::string> bodies;
  for (auto& post : Posts(topicKey, source)) bodies.push_back(std::move(post.body));
  return bodies;
}

}  // namespace test_support

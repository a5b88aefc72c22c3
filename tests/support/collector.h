#pragma once

// The test service acting as the metrics collector: events arrive as POSTs
// of JSON arrays to <base>/v1/sources/<source>/topics/<key>/events, and each
// topic's answers are scripted like any route of the service (200, 500, a
// delay, a reply held until a gate opens, a dropped connection).
//
//   test_support::Collector collector;
//   collector.Answer("ZN_Statistics", {Reply::With(500), Reply::With(200)});
//   ... post to collector.base_url() ...
//   collector.Batches("ZN_Statistics")  // each POST's body, in arrival order

#include <string>
#include <vector>

#include "support/test_service.h"

namespace test_support {

class Collector {
 public:
  static constexpr const char* kSource = "1C_ZendraCom";

  Collector();

  // The service's URL + "/rozozir-pipe".
  std::string base_url() const;
  // "/rozozir-pipe/v1/sources/<source>/topics/<key>/events".
  static std::string EventsPath(const std::string& topicKey, const std::string& source = kSource);

  // Replaces the topic's answers (by default every POST gets 200).
  Route Answer(const std::string& topicKey, std::vector<Reply> replies, const std::string& source = kSource);
  // The POSTs that reached the topic's path, in arrival order.
  std::vector<Received> Posts(const std::string& topicKey, const std::string& source = kSource) const;
  std::vector<std::string> Batches(const std::string& topicKey, const std::string& source = kSource) const;

  TestService& service() { return service_; }
  const TestService& service() const { return service_; }

 private:
  TestService service_;
};

}  // namespace test_support

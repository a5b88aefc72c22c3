#pragma once

// What the benchmarks over a box context share: the box of a small
// organization, a box context talking to a loopback server, whole HTTP
// replies, a server that answers every request after a fixed delay, and a
// main that prints one ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "bench/loopback_server.h"
#include "bench/ratio_reporter.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/unauthorized_context.h"
#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"

namespace bench {

// A 200 reply closing its connection.
inline std::string OkReply(const std::string& body, const char* contentType = "application/x-protobuf") {
  return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Organization "Org" (INN 7700000001) with the one box `boxId`.
inline std::shared_ptr<core::zendra::box::Box> BenchBox(const char* boxId) {
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-000000000000");
  organization.set_inn("7700000001");
  organization.set_shortname("Org");
  organization.set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization.set_fnsparticipantid("2BM-AAA");
  organization.set_isroaming(false);
  auto* box = organization.add_boxes();
  box->set_boxid(boxId);
  box->set_extratext2("");
  box->set_extratext6("");
  return core::zendra::box::MakeBoxFromOrganization(organization);
}

// Signed in with a token, without a proxy (as the plain peers).
inline std::shared_ptr<core::zendra::api::BoxContext> MakeBoxContext(const std::string& url,
                                                                     std::shared_ptr<core::zendra::box::Box> box) {
  namespace info = core::zendra::api::info;
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);  // no proxy
  auto client = core::zendra::api::CreateHttpClient(settings, url, "bench-client");
  client->AppendToDefaultHeader("Authorization", ",znauth_token=bench-token");
  return std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "bench-token", info::Credentials{"", ""}),
      std::move(box), info::BoxContextInfo::kLocalAdministrator);
}

// Answers every request with one reply after `delay`, `workers` connections
// at once, so that a client's fan-out is measured rather than the server.
class DelayingServer {
 public:
  DelayingServer(std::string reply, std::chrono::milliseconds delay, int backlog, int workers)
      : reply_(std::move(reply)),
        delay_(delay),
        server_([this](const std::string&) -> const std::string& { return Answer(); }, backlog, workers) {}

  std::string url() const { return server_.url(); }

 private:
  const std::string& Answer() const {
    std::this_thread::sleep_for(delay_);
    return reply_;
  }

  std::string reply_;
  std::chrono::milliseconds delay_;
  // Last: it answers from the members above until it is gone.
  LoopbackServer server_;
};

// Runs the benchmarks and prints "ratio <label>" of the two named ones.
inline int RunWithRatio(int argc, char** argv, const char* label, const std::string& ours, const std::string& peer) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(label, ours, peer);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench

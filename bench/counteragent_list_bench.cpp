// A list of 1,000 INNs through the box operations, every request answered
// after 50 ms, against the ideal of a single delay: a list of one INN, which
// costs one request. The thousand go out as ten requests of 100 at once;
// the server serves 16 connections at once, so the ratio measures the
// client's fan-out, not the server's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/loopback_server.h"
#include "bench/ratio_reporter.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/unauthorized_context.h"
#include "core/domain/box/box.h"
#include "zendra/api/proto/common.pb.h"

namespace {

constexpr int kInns = 1000;
constexpr auto kDelay = std::chrono::milliseconds(50);
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";

std::string Reply() {
  Zendra::Api::Proto::GetOrganizationsByInnListResponse response;
  auto* found = response.add_organizations();
  auto* organization = found->mutable_organization();
  organization->set_orgid("bbbbbbbb-0000-0000-0000-000000000000");
  organization->set_inn("7700000002");
  organization->set_shortname("Counteragent");
  organization->set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization->set_fnsparticipantid("2BM-BBB");
  organization->set_isroaming(false);
  found->set_counteragentstatus(Zendra::Api::Proto::IsMyCounteragent);
  const std::string body = response.SerializeAsString();
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-protobuf\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class DelayingServer {
 public:
  std::string url() const { return server_.url(); }

 private:
  const std::string& Answer(const std::string&) const {
    std::this_thread::sleep_for(kDelay);
    return reply_;
  }

  std::string reply_ = Reply();
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Answer(head); }, 64,
                                16};
};

DelayingServer& Server() {
  static DelayingServer server;
  return server;
}

std::shared_ptr<core::zendra::api::BoxContext> MakeContext() {
  namespace info = core::zendra::api::info;
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  settings->SetProxyAccessType(1);  // no proxy
  auto client = core::zendra::api::CreateHttpClient(settings, Server().url(), "bench-client");
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-000000000000");
  organization.set_inn("7700000001");
  organization.set_shortname("Org");
  organization.set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization.set_fnsparticipantid("2BM-AAA");
  organization.set_isroaming(false);
  auto* box = organization.add_boxes();
  box->set_boxid(kBox);
  box->set_extratext2("");
  box->set_extratext6("");
  return std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "bench-token", info::Credentials{"", ""}),
      core::zendra::box::MakeBoxFromOrganization(organization), info::BoxContextInfo::kLocalAdministrator);
}

std::string InnText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(7700000000LL + i);
  }
  return text;
}

void List(benchmark::State& state, int count) {
  const core::zendra::api::BoxOperations operations(MakeContext());
  const std::string inns = InnText(count);
  const std::size_t requests = static_cast<std::size_t>((count - 1) / 100 + 1);
  for (auto _ : state) {
    if (operations.GetCounteragentListByInnList(inns).size() != requests) state.SkipWithError("short list");
  }
}

void BM_InnListOne(benchmark::State& state) { List(state, 1); }
void BM_InnListThousand(benchmark::State& state) { List(state, kInns); }

BENCHMARK(BM_InnListOne)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_InnListThousand)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("1,000 INNs listed / one INN (ideal 1.00)", "BM_InnListThousand/iterations:20/real_time",
                      "BM_InnListOne/iterations:20/real_time");
  benchmark::Shutdown();
  return 0;
}

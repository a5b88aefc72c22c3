// A list of 1,000 INNs through the box operations, every request answered
// after 50 ms, against the ideal of a single delay: a list of one INN, which
// costs one request. The thousand go out as ten requests of 100 at once;
// the server serves 16 connections at once, so the ratio measures the
// client's fan-out, not the server's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/box_context_fixture.h"
#include "core/api/box_operations.h"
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
  return bench::OkReply(response.SerializeAsString());
}

bench::DelayingServer& Server() {
  static bench::DelayingServer server(Reply(), kDelay, 64, 16);
  return server;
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
  const core::zendra::api::BoxOperations operations(bench::MakeBoxContext(Server().url(), bench::BenchBox(kBox)));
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
  return bench::RunWithRatio(argc, argv, "1,000 INNs listed / one INN (ideal 1.00)",
                             "BM_InnListThousand/iterations:20/real_time", "BM_InnListOne/iterations:20/real_time");
}

// The host's view of a power of attorney delegated through a chain of 20, as
// the service's loader links it (each member's delegation lists the members
// before it), against 21 views of powers of attorney without delegation. The
// chain's tree makes each member once, so the two should cost about the same
// (goal: a ratio near 1; a tree rebuilt per listing would make 2^20 objects).
// The work runs on one thread: the ratio is of CPU time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "objects/poa/power_of_attorney.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

namespace proto = Zendra::Api::Proto::PowersOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorney;

constexpr int kChain = 20;

// A power of attorney with every part the tree shows.
std::shared_ptr<PowerOfAttorney> Make(const std::string& number) {
  proto::PowerOfAttorney message;
  message.mutable_fullid()->set_registrationnumber(number);
  message.mutable_fullid()->set_issuerinn("7700000001");
  auto& issuer = *message.mutable_issuer();
  issuer.set_issuertype(proto::LegalEntity);
  issuer.mutable_legalentity()->set_inn("7700000001");
  issuer.mutable_legalentity()->set_kpp("770001001");
  issuer.mutable_legalentity()->set_name("ООО «Доверитель»");
  auto& confidant = *message.mutable_confidant();
  confidant.mutable_fullname()->set_lastname("Петров");
  confidant.mutable_fullname()->set_firstname("Пётр");
  confidant.set_inn("770000000002");
  message.mutable_begindate()->set_ticks(638450000000000000);
  message.mutable_enddate()->set_ticks(638750000000000000);
  auto& permissions = *message.mutable_permissions();
  permissions.set_jointpermissions("Personal");
  auto& permission = *permissions.add_permissions();
  permission.set_text1("1");
  auto& machine = *permission.add_machinereadablepermissions();
  machine.set_code("02.01");
  machine.set_name("Подписание");
  auto& restriction = *machine.add_restrictions();
  restriction.set_number1(1);
  restriction.set_code("R1");
  restriction.set_name("Сумма");
  restriction.set_valuetext("100000");
  return std::make_shared<PowerOfAttorney>(message);
}

struct Models {
  std::shared_ptr<PowerOfAttorney> delegated;          // a chain of kChain
  std::vector<std::shared_ptr<PowerOfAttorney>> flat;  // kChain + 1, no delegation
};

const Models& Source() {
  static const Models models = [] {
    Models made;
    std::vector<std::shared_ptr<PowerOfAttorney>> chain;
    for (int k = 0; k < kChain; ++k) {
      auto member = Make("C-" + std::to_string(k));
      member->SetDelegation(core::zendra::power_of_attorney::MakeDelegation(chain));
      chain.push_back(std::move(member));
    }
    made.delegated = Make("OWN");
    made.delegated->SetDelegation(core::zendra::power_of_attorney::MakeDelegation(std::move(chain)));
    for (int k = 0; k <= kChain; ++k) made.flat.push_back(Make("F-" + std::to_string(k)));
    return made;
  }();
  return models;
}

void BM_WrapChainOf20(benchmark::State& state) {
  const auto& model = Source().delegated;
  for (auto _ : state) benchmark::DoNotOptimize(CPowerOfAttorney::Wrap(model, nullptr));
}

void BM_Wrap21Alone(benchmark::State& state) {
  const auto& models = Source().flat;
  for (auto _ : state)
    for (const auto& model : models) benchmark::DoNotOptimize(CPowerOfAttorney::Wrap(model, nullptr));
}

BENCHMARK(BM_WrapChainOf20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wrap21Alone)->Unit(benchmark::kMicrosecond);

void PrintPeakMemory() {
  Source();
  double chain = 0;
  double alone = 0;
  {
    bench::PeakMemory peak;
    const auto object = CPowerOfAttorney::Wrap(Source().delegated, nullptr);
    chain = peak.RiseMiB();
  }
  {
    bench::PeakMemory peak;
    std::vector<ATL::CComPtr<IPowerOfAttorney>> objects;
    for (const auto& model : Source().flat) objects.push_back(CPowerOfAttorney::Wrap(model, nullptr));
    alone = peak.RiseMiB();
  }
  std::printf("peak memory rise, once: chain of %d %.2f MiB, %d alone %.2f MiB\n", kChain, chain, kChain + 1, alone);
}

}  // namespace

int main(int argc, char** argv) {
  PrintPeakMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("chain of 20 / 21 alone", "BM_WrapChainOf20", "BM_Wrap21Alone");
  benchmark::Shutdown();
  return 0;
}

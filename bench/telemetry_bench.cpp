// A counted getter (IBox.Id, late-bound by a DISPID asked once) with the
// telemetry on, its collector never answering, against the same getter with
// the telemetry off. The setting is read once per process, so the program
// forks before anything reads it: the child measures the getter with no
// collector named and hands its time to the parent, which then names the
// collector and measures the getter again. Prints the ratio (goal: at most
// 1.5) and the rise of the resident set with the telemetry on.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/late_bound_get.h"
#include "bench/peak_memory.h"
#include "objects/session/box.h"
#include "platform/atl/atlbase.h"
#include "platform/winreg.h"
#include "telemetry/metrics/telemetry.h"

namespace {

constexpr char kBoxId[] = "11111111-2222-3333-4444-555555555555";

// Reading the id sends nothing to the service: the box context's server is
// never reached.
void BoxId(benchmark::State& state) {
  ATL::CComPtr<IBox> box = CBox::Wrap(bench::MakeBoxContext("http://127.0.0.1:9", bench::BenchBox(kBoxId)));
  bench::LateBoundGet(state, box.p, u"Id");
}

// Keeps the real time per iteration of the one benchmark it reports.
class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) time = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double time = 0;
};

double Measure(const char* name) {
  benchmark::RegisterBenchmark(name, BoxId);
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::ClearRegisteredBenchmarks();
  std::fflush(stdout);
  return reporter.time;
}

void NameCollector(const std::string& url) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  std::u16string stored(url.begin(), url.end());
  stored += u'\0';
  RegSetValueExW(key, u"CollectorUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                 static_cast<DWORD>(stored.size() * sizeof(char16_t)));
  RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char pattern[] = "/tmp/zendra-bench-home-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  setenv("ZENDRA_PLATFORM_HOME", pattern, 1);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    const double off = Measure("BoxIdTelemetryOff");
    (void)!write(pipe_ends[1], &off, sizeof off);
    _exit(0);
  }
  double off = 0;
  (void)!read(pipe_ends[0], &off, sizeof off);
  waitpid(child, nullptr, 0);

  // A collector that takes connections and never answers them.
  int port = 0;
  const int listener = bench::ListenOnLoopback(64, port);
  NameCollector("http://127.0.0.1:" + std::to_string(port) + "/rozozir-pipe");
  bench::PeakMemory memory;
  const double on = Measure("BoxIdTelemetryOn");
  const double rise = memory.RiseMiB();
  if (off > 0) std::printf("ratio IBox.Id telemetry on / off: %.2f (%.4g vs %.4g)\n", on / off, on, off);
  std::printf("peak memory rise with the telemetry on: %.1f MiB\n", rise);
  std::fflush(stdout);

  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  // The telemetry's threads may still wait on the collector: leave without
  // running destructors under them.
  close(listener);
  _exit(0);
}

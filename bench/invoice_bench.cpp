// Reading an invoice of 10,000 lines in windows-1251: Invoice::FromXml
// against a bare pugixml parse of the same bytes that visits every element
// and attribute once (the least any reader must do).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "bench/invoice_fixture.h"
#include "bench/ratio_reporter.h"
#include "core/content/old/invoice.h"

namespace {

void BM_InvoiceFromXml(benchmark::State& state) {
  const auto& bytes = bench::InvoiceBytes();
  for (auto _ : state) {
    const auto invoice = core::zendra::content::old::Invoice::FromXml(bytes.data(), bytes.size());
    if (invoice->GetItems().size() != bench::kInvoiceLines) std::abort();
    benchmark::DoNotOptimize(invoice.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::size_t Walk(const pugi::xml_node& node) {
  std::size_t seen = 0;
  for (const auto& child : node.children()) {
    seen += std::char_traits<char>::length(child.name()) + std::char_traits<char>::length(child.value());
    for (const auto& attribute : child.attributes())
      seen += std::char_traits<char>::length(attribute.name()) + std::char_traits<char>::length(attribute.value());
    seen += Walk(child);
  }
  return seen;
}

void BM_PugixmlParseAndWalk(benchmark::State& state) {
  const auto& bytes = bench::InvoiceBytes();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration,
                              pugi::encoding_auto))
      std::abort();
    benchmark::DoNotOptimize(Walk(document));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_InvoiceFromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides allocate a few megabytes per read. Whether glibc hands the top
  // of its heap back to the system after a read (and faults it in again for
  // the next one) depends on where earlier allocations happened to land, so
  // the order of runs, not the readers, would decide the times: a fixed trim
  // threshold keeps the memory of one iteration for the next.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  // Processor time: the machines that run this are shared.
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Invoice::FromXml / pugixml parse and walk", "BM_InvoiceFromXml", "BM_PugixmlParseAndWalk");
  benchmark::Shutdown();
  return 0;
}

// A received invoice's GetContent of 10,000 lines end to end (the message
// and the title served by a loopback server, the title downloaded because
// the message does not carry it, read from its XML and wrapped as the
// read-only content object) against Invoice::FromXml of the same bytes.
// Every iteration reads through a new document object, so the title is
// downloaded again. "ratio" is GetContent's time over the reader's;
// "peak_MiB" how far the resident peak rose while each benchmark ran.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/invoice_fixture.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "bench/received_document_fixture.h"
#include "core/content/old/invoice.h"
#include "objects/document/document_base.h"
#include "platform/atl/atlbase.h"

namespace {

constexpr const char* kBox = bench::kReceivedBox;
constexpr char kOctets[] = "application/octet-stream";

// Answers the message and the invoice's bytes.
class InvoiceServer {
 public:
  std::string url() const { return server_.url(); }

 private:
  const std::string& Route(const std::string& head) const {
    const auto line = head.substr(0, head.find("\r\n"));
    if (line.find("/V5/GetMessage?") != std::string::npos) return message_;
    if (line.find("/V4/GetEntityContent?") != std::string::npos) return content_;
    return missing_;
  }

  std::string message_ = bench::OkReply(bench::Serialized(bench::ReceivedLetter()), kOctets);
  std::string content_ = bench::OkReply(bench::InvoiceBytes(), kOctets);
  std::string missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Route(head); }, 16};
};

InvoiceServer& Server() {
  static InvoiceServer server;
  return server;
}

// A new document object, holding no message and no content.
ATL::CComPtr<IDocumentBase> NewDocument(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                        const std::shared_ptr<core::zendra::box::Box>& box) {
  static const auto type = bench::OneTitleType({"Invoice", "default", "invoice_05_02_01"});
  return CDocumentBase::CreateDocumentObject(bench::ReceivedDocument(type, box), context);
}

// The number of lines of a loaded invoice content, read through its
// interface; -1 when it cannot be read.
int ItemCount(const ATL::CComVariant& content) {
  ATL::CComQIPtr<IInvoiceContent> invoice(content.pdispVal);
  ATL::CComPtr<IValueCollection> items;
  int count = -1;
  if (!invoice || FAILED(invoice->get_Items(&items)) || FAILED(items->get_Count(&count))) return -1;
  return count;
}

void BM_GetContent(benchmark::State& state) {
  const auto box = bench::BenchBox(kBox);
  const auto context = bench::MakeBoxContext(Server().url(), box);
  {
    // The reads are worth comparing only when the whole invoice was read.
    ATL::CComVariant content;
    if (FAILED(NewDocument(context, box)->GetContent(&content)) || content.vt != VT_DISPATCH ||
        ItemCount(content) != bench::kInvoiceLines) {
      state.SkipWithError("GetContent does not read the invoice");
      return;
    }
  }
  const bench::PeakMemory peak;
  for (auto _ : state) {
    const ATL::CComPtr<IDocumentBase> document = NewDocument(context, box);
    ATL::CComVariant content;
    if (FAILED(document->GetContent(&content)) || content.vt != VT_DISPATCH) {
      state.SkipWithError("GetContent failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::InvoiceBytes().size()));
  state.counters["peak_MiB"] = peak.RiseMiB();
}

void BM_InvoiceFromXml(benchmark::State& state) {
  const auto& bytes = bench::InvoiceBytes();
  const bench::PeakMemory peak;
  for (auto _ : state) {
    const auto invoice = core::zendra::content::old::Invoice::FromXml(bytes.data(), bytes.size());
    if (invoice->GetItems().size() != bench::kInvoiceLines) std::abort();
    benchmark::DoNotOptimize(invoice.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["peak_MiB"] = peak.RiseMiB();
}

// The reader first: its peak is read before GetContent's heap has grown.
BENCHMARK(BM_InvoiceFromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetContent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As in the invoice reader's benchmark: a fixed trim threshold keeps one
  // iteration's heap for the next, so that where glibc trims does not decide.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("GetContent / Invoice::FromXml", "BM_GetContent", "BM_InvoiceFromXml");
  benchmark::Shutdown();
  return 0;
}

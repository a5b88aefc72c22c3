// A received invoice's GetContent of 10,000 lines end to end (the message
// and the title served by a loopback server, the title downloaded because
// the message does not carry it, read from its XML and wrapped as the
// read-only content object) against Invoice::FromXml of the same bytes,
// both in the same iterations, which of them goes first alternating, so
// that neither always finds the heap as the other left it. Every iteration
// reads through a new document object, so the title is downloaded again.
// "ratio" is GetContent's time over the reader's; "peak_MiB" and
// "peer_peak_MiB" how far the resident peak rose over one GetContent and
// over one read, each on its own before the timing.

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
#include "bench/received_document_fixture.h"
#include "bench/side_by_side.h"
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

// One GetContent through a new document object; false when it failed.
bool GetContent(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                const std::shared_ptr<core::zendra::box::Box>& box) {
  const ATL::CComPtr<IDocumentBase> document = NewDocument(context, box);
  ATL::CComVariant content;
  return SUCCEEDED(document->GetContent(&content)) && content.vt == VT_DISPATCH;
}

void ReadInvoice() {
  const auto& bytes = bench::InvoiceBytes();
  const auto invoice = core::zendra::content::old::Invoice::FromXml(bytes.data(), bytes.size());
  if (invoice->GetItems().size() != bench::kInvoiceLines) std::abort();
  benchmark::DoNotOptimize(invoice.get());
}

void BM_GetContent(benchmark::State& state) {
  const auto box = bench::BenchBox(kBox);
  const auto context = bench::MakeBoxContext(Server().url(), box);
  // The reader's peak first, before GetContent's heap has grown.
  double peerPeak = 0;
  {
    const bench::PeakMemory rise;
    ReadInvoice();
    peerPeak = rise.RiseMiB();
  }
  {
    // The reads are worth comparing only when the whole invoice was read.
    ATL::CComVariant content;
    if (FAILED(NewDocument(context, box)->GetContent(&content)) || content.vt != VT_DISPATCH ||
        ItemCount(content) != bench::kInvoiceLines)
      return state.SkipWithError("GetContent does not read the invoice");
  }
  double peak = 0;
  {
    const bench::PeakMemory rise;
    if (!GetContent(context, box)) return state.SkipWithError("GetContent failed");
    peak = rise.RiseMiB();
  }
  {
    bench::SideBySide timing(state);
    bool readerFirst = false;
    for (auto _ : state) {
      if (readerFirst) timing.Peer(ReadInvoice);
      bool read = false;
      timing.Ours([&] { read = GetContent(context, box); });
      if (!read) {
        state.SkipWithError("GetContent failed");
        break;
      }
      if (!readerFirst) timing.Peer(ReadInvoice);
      readerFirst = !readerFirst;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench::InvoiceBytes().size()));
  state.counters["peak_MiB"] = peak;
  state.counters["peer_peak_MiB"] = peerPeak;
}

BENCHMARK(BM_GetContent)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As in the invoice reader's benchmark: a fixed trim threshold keeps one
  // iteration's heap for the next, so that where glibc trims does not decide.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("GetContent / Invoice::FromXml", "BM_GetContent/manual_time");
  benchmark::Shutdown();
  return 0;
}

// The host's view of a received transfer document's seller title of 10,000
// goods rows, wrapped read-only as the content loader wraps it, against
// reading the same message into the model with UtdSellerTitle::FromProto.
// Wrapping makes one view per row and per part of a row, so it should cost a
// small multiple of reading the rows (goal: at most 3). The work runs on one
// thread: the ratio is of CPU time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/content/old/utd_seller_title.h"
#include "objects/content/utd_contents.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using core::zendra::content::old::UtdSellerTitle;
using Message = invoicing::UniversalTransferDocumentSellerTitleInfo;

constexpr int kRows = 10000;

Message Title() {
  Message message;
  message.set_function(invoicing::InvoiceAndBasic);
  message.set_date("10.03.2024");
  message.set_number("У-7");
  message.mutable_seller()->set_name("Продавец");
  message.mutable_buyer()->set_name("Покупатель");
  auto& signer = *message.add_signers();
  signer.set_boxid("f1e2d3c4-0000-4000-8000-000000000001");
  signer.mutable_signerdetails()->set_surname("Петров");
  signer.mutable_signerdetails()->set_firstname("Пётр");
  auto& table = *message.mutable_invoicetable();
  for (int i = 0; i < kRows; ++i) {
    auto& item = *table.add_items();
    item.set_product("Товар номер " + std::to_string(i));
    item.set_unitcode("796");
    item.set_quantity("10");
    item.set_price("50.5");
    item.set_taxrate(invoicing::Percent_20);
    item.set_vat("101.00");
    item.set_subtotal("606.00");
    item.set_vendorcode("A-" + std::to_string(i));
    auto& info = *item.add_additionalinfos();
    info.set_key("партия");
    info.set_value(std::to_string(i));
  }
  table.set_vat("1010000.00");
  table.set_total("6060000.00");
  message.set_currency("643");
  auto& transfer = *message.mutable_transferinfo();
  transfer.set_operationinfo("Товары переданы");
  auto& waybill = *transfer.add_waybills();
  waybill.set_documentnumber("ТН-1");
  waybill.set_documentdate("10.03.2024");
  message.set_creator("Продавец");
  return message;
}

const Message& Source() {
  static const Message message = Title();
  return message;
}

// The model is read once: what is measured is the wrap alone.
const std::shared_ptr<UtdSellerTitle>& Model() {
  static const std::shared_ptr<UtdSellerTitle> model = UtdSellerTitle::FromProto(Source());
  return model;
}

void BM_Wrap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CUtdSellerContent::Wrap(Model(), true));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FromProto(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(UtdSellerTitle::FromProto(Source()));
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_Wrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromProto)->Unit(benchmark::kMillisecond);

// The view must show every row, or the wrap measured skipped some.
void CheckEveryRowIsShown() {
  ATL::CComPtr<IUtdSellerContent> content = CUtdSellerContent::Wrap(Model(), true);
  ATL::CComPtr<IInvoiceTable> table;
  ATL::CComPtr<IValueCollection> items;
  INT count = 0;
  if (content->get_InvoiceTable(&table) != S_OK || table->get_Items(&items) != S_OK ||
      items->get_Count(&count) != S_OK || count != kRows) {
    std::fprintf(stderr, "the view does not show the %d rows\n", kRows);
    std::exit(1);
  }
}

void PrintPeakMemory() {
  double wrap = 0;
  double read = 0;
  Model();
  {
    bench::PeakMemory peak;
    const auto content = CUtdSellerContent::Wrap(Model(), true);
    wrap = peak.RiseMiB();
  }
  {
    bench::PeakMemory peak;
    const auto model = UtdSellerTitle::FromProto(Source());
    read = peak.RiseMiB();
  }
  std::printf("peak memory rise, once: wrap %.1f MiB, FromProto %.1f MiB\n", wrap, read);
}

}  // namespace

int main(int argc, char** argv) {
  CheckEveryRowIsShown();
  PrintPeakMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("wrap / FromProto, 10000 rows", "BM_Wrap", "BM_FromProto");
  benchmark::Shutdown();
  return 0;
}

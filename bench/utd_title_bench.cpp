// A universal transfer document's seller title of 5,000 lines read into the
// model and written back to its message, against protobuf copying the same
// message: the conversion walks every field once each way, so it should cost
// a small multiple of one copy (goal: at most 5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ratio_reporter.h"
#include "core/content/old/utd_seller_title.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;
using Message = invoicing::UniversalTransferDocumentSellerTitleInfo;

constexpr int kLines = 5000;

// Seller and buyer get the same INN, KPP, type and address, so they differ only by name.
void Organization(Zendra::Api::Proto::Invoicing::Organizations::ExtendedOrganizationInfo& org, const char* name) {
  org.set_name(name);
  org.set_inn("7701234567");
  org.set_kpp("770101001");
  org.set_type(Zendra::Api::Proto::Invoicing::Organizations::LegalEntity);
  auto& address = *org.mutable_address()->mutable_russianaddress();
  address.set_regioncode("77");
  address.set_city("Москва");
}

// Builds the source message: header, two parties, one signer, then kLines items with every amount
// set, a vendor code and one extra info keyed by the row index. The table totals are kLines times
// one row's amounts: 5000 × 505.00 = 2525000.00, 5000 × 101.00 = 505000.00 and 5000 × 606.00 =
// 3030000.00.
Message Title() {
  Message message;
  message.set_function(invoicing::InvoiceAndBasic);
  message.set_date("10.03.2024");
  message.set_number("У-7");
  Organization(*message.mutable_seller(), "Продавец");
  Organization(*message.mutable_buyer(), "Покупатель");
  auto& signer = *message.add_signers();
  signer.set_boxid("f1e2d3c4-0000-4000-8000-000000000001");
  signer.set_certificatethumbprint("0A1B2C3D4E5F");
  auto& table = *message.mutable_invoicetable();
  for (int i = 0; i < kLines; ++i) {
    auto& item = *table.add_items();
    item.set_product("Товар номер " + std::to_string(i));
    item.set_unitcode("796");
    item.set_unitname("шт");
    item.set_quantity("10");
    item.set_price("50.5");
    item.set_taxrate(invoicing::Percent_20);
    item.set_subtotalwithvatexcluded("505.00");
    item.set_vat("101.00");
    item.set_subtotal("606.00");
    item.set_itemmark(invoicing::Property);
    item.set_vendorcode("A-" + std::to_string(i));
    auto& info = *item.add_additionalinfos();
    info.set_key("партия");
    info.set_value(std::to_string(i));
  }
  table.set_totalwithvatexcluded("2525000.00");
  table.set_vat("505000.00");
  table.set_total("3030000.00");
  message.set_currency("643");
  message.mutable_transferinfo()->set_operationinfo("Товары переданы");
  message.set_creator("Продавец");
  return message;
}

const Message& Source() {
  // A function-local static, so the message is built once, on first use, and the check and both
  // benchmarks read the same object.
  static const Message message = Title();
  return message;
}

void BM_FromProtoToProto(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh message each iteration, so both the model's allocation and the result's allocation
    // are inside the measured time.
    Message back;
    core::zendra::content::old::UtdSellerTitle::FromProto(Source())->ToProto(back);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_CopyFrom(benchmark::State& state) {
  for (auto _ : state) {
    // Also fresh each iteration, so the peer pays for the same kind of allocation as the
    // conversion.
    Message copy;
    copy.CopyFrom(Source());
    benchmark::DoNotOptimize(copy);
  }
  // Both benchmarks count lines as items, so their items per second compare directly.
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_FromProtoToProto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFrom)->Unit(benchmark::kMillisecond);

// The conversion must give back the message it read, or the comparison
// measures something else.
void CheckSameMessage() {
  Message back;
  core::zendra::content::old::UtdSellerTitle::FromProto(Source())->ToProto(back);
  // Compared as serialized bytes; the partial form still serializes when required fields are
  // unset.
  if (back.SerializePartialAsString() != Source().SerializePartialAsString()) {
    std::fprintf(stderr, "the title does not come back as it was read\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the benchmarks, so a mismatch exits with status 1 before any time is reported.
  CheckSameMessage();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("FromProto and ToProto / CopyFrom, 5000 lines", "BM_FromProtoToProto", "BM_CopyFrom");
  benchmark::Shutdown();
  return 0;
}

// Reading an invoice of 10,000 lines in windows-1251: Invoice::FromXml
// against a bare pugixml parse of the same bytes that visits every element
// and attribute once (the least any reader must do).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "bench/ratio_reporter.h"
#include "core/content/old/invoice.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

constexpr int kLines = 10000;

const std::string& InvoiceBytes() {
  static const std::string bytes = [] {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<Файл ИдФайл=\"ON_SCHFDOPPR_1\" ВерсФорм=\"5.02\">\n"
        "<Документ КНД=\"1115131\">\n"
        "<СвСчФакт НомерСчФ=\"42\" ДатаСчФ=\"01.02.2026\" КодОКВ=\"643\">\n"
        "<СвПрод><ИдСв><СвЮЛ НаимОрг=\"ООО Ромашка\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/></ИдСв>"
        "<Адрес><АдрРФ Индекс=\"101000\" КодРегион=\"77\" Город=\"Москва\" Улица=\"Тверская\" Дом=\"1\"/></Адрес>"
        "</СвПрод>\n"
        "<ГрузОт><ОнЖе>он же</ОнЖе></ГрузОт>\n"
        "<СвПокуп><ИдСв><СвЮЛ НаимОрг=\"ООО Лютик\" ИННЮЛ=\"7709876543\" КПП=\"770901001\"/></ИдСв></СвПокуп>\n"
        "</СвСчФакт>\n<ТаблСчФакт>\n";
    for (int line = 1; line <= kLines; ++line) {
      const auto n = std::to_string(line);
      xml += "<СведТов НомСтр=\"" + n + "\" НаимТов=\"Товар номер " + n +
             "\" ОКЕИ_Тов=\"796\" КолТов=\"3\" ЦенаТов=\"100.00\" СтТовБезНДС=\"300.00\" НалСт=\"20%\" "
             "СтТовУчНал=\"360.00\"><Акциз><БезАкциз>без акциза</БезАкциз></Акциз>"
             "<СумНал><СумНДС>60.00</СумНДС></СумНал></СведТов>\n";
    }
    xml +=
        "<ВсегоОпл СтТовБезНДСВсего=\"3000000.00\" СтТовУчНалВсего=\"3600000.00\">"
        "<СумНалВсего><СумНДС>600000.00</СумНДС></СумНалВсего></ВсегоОпл>\n"
        "</ТаблСчФакт>\n"
        "<Подписант><ЮЛ ИННЮЛ=\"7701234567\" Должн=\"Директор\"><ФИО Фамилия=\"Иванов\" Имя=\"Иван\"/></ЮЛ>"
        "</Подписант>\n</Документ>\n</Файл>\n";
    return zn1cutils::convert_to_string(xml.size(), xml.data(), "UTF-8", "CP1251");
  }();
  return bytes;
}

void BM_InvoiceFromXml(benchmark::State& state) {
  const auto& bytes = InvoiceBytes();
  for (auto _ : state) {
    const auto invoice = core::zendra::content::old::Invoice::FromXml(bytes.data(), bytes.size());
    if (invoice->GetItems().size() != kLines) std::abort();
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
  const auto& bytes = InvoiceBytes();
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

// A Torg-12 seller title of 5,000 goods lines read from its XML and turned
// into the service's message, against a bare pugixml parse of the same bytes
// that walks every element and attribute, both in the same iterations.
// Goal: a ratio of at most 2.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "bench/side_by_side.h"
#include "core/content/message_arena.h"
#include "core/content/old/torg12_seller_title.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

constexpr int kLines = 5000;

const std::string& Waybill() {
  static const std::string bytes = [] {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Файл ИдФайл=\"DP_OTORG12_bench\" ВерсФорм=\"5.01\">"
        "<Документ КНД=\"1175004\"><СвТНО>"
        "<ГрузОт ОКДП=\"51.47\"><ГрузОтпр ОКПО=\"11111111\"><ИдСв><СвЮЛ НаимОрг=\"ООО Склад\" ИННЮЛ=\"7702000001\" "
        "КПП=\"770201001\"/></ИдСв><Адрес><АдрРФ Индекс=\"101000\" КодРегион=\"77\" Город=\"Москва\"/></Адрес>"
        "</ГрузОтпр><СтруктПодр>Склад</СтруктПодр></ГрузОт>"
        "<ГрузПолуч><ИдСв><СвЮЛ НаимОрг=\"ООО Магазин\" ИННЮЛ=\"7703000002\" КПП=\"770301001\"/></ИдСв></ГрузПолуч>"
        "<Основание НаимОсн=\"Договор\" НомОсн=\"42\" ДатаОсн=\"10.01.2024\"/>"
        "<ТН НомТН=\"77\" ДатаТН=\"05.02.2024\"><Таблица>\n";
    for (int line = 1; line <= kLines; ++line) {
      const std::string n = std::to_string(line);
      xml += "<СвТов НомПор=\"" + n + "\" НаимТов=\"Товар номер " + n +
             "\" ХарактерТов=\"обычный\" АртикулТов=\"A-" + n + "\" КодТов=\"" + n +
             "\" НаимЕдИзм=\"шт\" ОКЕИ_Тов=\"796\" ВидУпак=\"коробка\" Место=\"10\" КолМест=\"2\" Брутто=\"12.345\" "
             "Нетто=\"11.5\" Цена=\"99.99\" СумБезНДС=\"1149.89\" СтавкаНДС=\"20%\" СумНДС=\"229.98\" "
             "СумУчНДС=\"1379.87\"/>\n";
    }
    xml +=
        "<ВсегоНакл СумБезНДСВс=\"5749450\" СумНДСВс=\"1149900\" СумУчНДСВс=\"6899350\" КолМестВс=\"10000\"/>"
        "</Таблица><ТНОбщ ВсМест=\"10000\" ВсМестПр=\"десять тысяч\"/></ТН>"
        "<ОтпускГруз КолПрил=\"3\" ДатаОтпуск=\"06.02.2024\"><ОтпускРазреш Должность=\"Директор\"><ФИО "
        "Фамилия=\"Петров\" Имя=\"Пётр\"/></ОтпускРазреш></ОтпускГруз></СвТНО>"
        "<Подписант><ЮЛ ИННЮЛ=\"7702000001\" Должн=\"Директор\"><ФИО Фамилия=\"Петров\" Имя=\"Пётр\"/></ЮЛ>"
        "</Подписант></Документ></Файл>\n";
    return xml;
  }();
  return bytes;
}

std::size_t Walk(const pugi::xml_node& node) {
  std::size_t seen = 0;
  for (const auto& attribute : node.attributes())
    seen += std::char_traits<char>::length(attribute.name()) + std::char_traits<char>::length(attribute.value());
  for (const auto& child : node.children()) seen += std::char_traits<char>::length(child.name()) + Walk(child);
  return seen;
}

// Each iteration reads and converts the title and, on the same bytes, parses
// and walks them with pugixml; both on this thread's CPU clock.
void BM_Torg12ReadAndConvert(benchmark::State& state) {
  const std::string& bytes = Waybill();
  bench::SideBySide timing(state, bench::SideBySide::Clock::ThreadCpu);
  for (auto _ : state) {
    timing.Ours([&] {
      const auto title = core::zendra::content::old::Torg12SellerTitle::FromXml(bytes.data(), bytes.size());
      // Built as the posting code builds it before sending.
      core::zendra::content::MessageArena arena;
      auto& message = arena.Create<Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo>();
      title->ToProto(message);
      benchmark::DoNotOptimize(message.items_size());
    });
    timing.Peer([&] {
      pugi::xml_document document;
      document.load_buffer(bytes.data(), bytes.size(), 372, pugi::encoding_auto);
      benchmark::DoNotOptimize(Walk(document));
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_Torg12ReadAndConvert)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // Each side allocates megabytes per iteration; glibc would hand them back
  // to the kernel on every free and fault them in again, which would then
  // dominate both times.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  return bench::RunSideBySide(argc, argv, "Torg-12 read and convert / pugixml parse and walk",
                              "BM_Torg12ReadAndConvert/manual_time");
}

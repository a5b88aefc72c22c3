// UTF-8 to UTF-16 and back on 1 MiB of mixed Cyrillic text: our conversions
// (the direct converter: count, allocate the result once, convert) against
// one plain iconv pass each way into a buffer sized for the worst case.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

// Built once on first call: whole copies of the line are appended while the total stays within 1
// MiB (1 << 20 bytes), so the text ends on a line boundary, just under 1 MiB, and never splits a
// UTF-8 sequence.
const std::string& Text() {
  static const std::string text = [] {
    const std::string line = "Счёт-фактура № 42 от 01.02.2024, ООО «Ромашка», ИНН 7701234567; total 1 234,56 руб.\n";
    std::string out;
    while (out.size() + line.size() <= (1u << 20)) out += line;
    return out;
  }();
  return text;
}

std::size_t IconvPass(iconv_t cd, const void* in, std::size_t in_size, std::vector<char>& out) {
  // Resets the converter's shift state, so nothing left from the previous pass on this descriptor
  // carries into this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = static_cast<char*>(const_cast<void*>(in));
  char* dst = out.data();
  std::size_t left = in_size, room = out.size();
  // The whole input goes in one call: any failure aborts, including a too-small output buffer, so
  // a returned size always covers all of the input.
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) std::abort();
  // Bytes written are the buffer size minus the room iconv left.
  return out.size() - room;
}

void BM_Zn1cutilsRoundTrip(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    std::u16string wide = zn1cutils::utf8_to_utf16(text);
    std::string back = zn1cutils::utf16_to_utf8(wide);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PlainIconvRoundTrip(benchmark::State& state) {
  const std::string& text = Text();
  iconv_t to16 = iconv_open("UTF-16LE", "UTF-8");
  iconv_t to8 = iconv_open("UTF-8", "UTF-16LE");
  // Each UTF-8 byte yields at most two UTF-16LE bytes, so twice the input is the worst case; back
  // needs only the input's size because the round trip restores the original bytes.
  std::vector<char> wide(text.size() * 2), back(text.size());
  for (auto _ : state) {
    const std::size_t n = IconvPass(to16, text.data(), text.size(), wide);
    // The second pass reads only the n bytes the first one wrote, not the whole buffer.
    benchmark::DoNotOptimize(IconvPass(to8, wide.data(), n, back));
  }
  iconv_close(to16);
  iconv_close(to8);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Zn1cutilsRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIconvRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("zn1cutils / plain iconv", "BM_Zn1cutilsRoundTrip", "BM_PlainIconvRoundTrip");
  benchmark::Shutdown();
  return 0;
}

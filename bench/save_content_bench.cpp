// A document's SaveContent of a 64 MiB entity (the message and the content
// served by a loopback server, the content downloaded because the message
// does not carry it, then written whole to the host's path) against a plain
// libcurl download of the same content written to a file with
// std::ofstream as it arrives. Every iteration saves through a new document
// object, so the content is downloaded again. Both are timed in the same
// iterations (bench/side_by_side.h): "ratio" is SaveContent's time over the
// peer's, and "peak_MiB" how far the process's resident peak rose above where
// it stood when the benchmark began (the content goes to the file as it
// arrives: the rise is a few buffers, not the content).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "bench/received_document_fixture.h"
#include "bench/side_by_side.h"
#include "objects/document/document_base.h"
#include "platform/atl/atlbase.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kContentSize = std::size_t{64} << 20;
constexpr const char* kBox = bench::kReceivedBox;
constexpr const char* kMessage = bench::kReceivedMessage;
constexpr const char* kDocument = bench::kReceivedDocument;
constexpr char kOctets[] = "application/octet-stream";

std::string Content() {
  std::string bytes(kContentSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) & 0xff);
  return bytes;
}

// Answers the message and the entity's content.
class DocumentServer {
 public:
  std::string url() const { return server_.url(); }
  std::string contentUrl() const {
    return server_.url() + "/V4/GetEntityContent?boxId=" + kBox + "&messageId=" + kMessage + "&entityId=" + kDocument;
  }

 private:
  const std::string& Route(const std::string& head) const {
    const auto line = head.substr(0, head.find("\r\n"));
    if (line.find("/V5/GetMessage?") != std::string::npos) return message_;
    if (line.find("/V4/GetEntityContent?") != std::string::npos) return content_;
    return missing_;
  }

  std::string message_ = bench::OkReply(bench::Serialized(bench::ReceivedLetter()), kOctets);
  std::string content_ = bench::OkReply(Content(), kOctets);
  std::string missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Route(head); }, 16};
};

DocumentServer& Server() {
  static DocumentServer server;
  return server;
}

// A new document object, holding no message and no content.
ATL::CComPtr<IDocumentBase> NewDocument(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                        const std::shared_ptr<core::zendra::box::Box>& box) {
  static const auto type = bench::OneTitleType({"Nonformalized", "default", "v1"});
  return CDocumentBase::CreateDocumentObject(bench::ReceivedDocument(type, box), context);
}

fs::path Directory() {
  const auto directory = fs::temp_directory_path() / ("zendra-save-content-bench-" + std::to_string(getpid()));
  fs::create_directories(directory);
  return directory;
}

// The peer: one easy handle, each body written to the file as it arrives.
class CurlToOfstream {
 public:
  explicit CurlToOfstream(fs::path file)
      : file_(std::move(file)), url_(Server().contentUrl()), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(
        curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
          static_cast<std::ofstream*>(user)->write(data, static_cast<std::streamsize>(size * count));
          return size * count;
        });
  }
  ~CurlToOfstream() { curl_easy_cleanup(curl_); }

  bool Save() {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &out);
    const CURLcode result = curl_easy_perform(curl_);
    out.close();
    return result == CURLE_OK && out.good();
  }

 private:
  fs::path file_;
  std::string url_;
  CURL* curl_;
};

double& Peak(const char* name) {
  static std::map<std::string, double> peaks;
  return peaks[name];
}

// The peer alone, for the rise of its own peak.
void BM_CurlOfstream(benchmark::State& state) {
  Server();
  CurlToOfstream peer(Directory() / "peer.bin");
  const bench::PeakMemory peak;
  for (auto _ : state)
    if (!peer.Save()) state.SkipWithError("download failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kContentSize));
  state.counters["peak_MiB"] = Peak("peer") = peak.RiseMiB();
}

void BM_SaveContent(benchmark::State& state) {
  const auto box = bench::BenchBox(kBox);
  const auto context = bench::MakeBoxContext(Server().url(), box);
  const auto target = Directory() / "content.bin";
  ATL::CComBSTR path(target.u16string().c_str());
  CurlToOfstream peer(Directory() / "peer.bin");
  const bench::PeakMemory peak;
  bench::TimePaired(
      state, "save",
      [&] {
        const ATL::CComPtr<IDocumentBase> document = NewDocument(context, box);
        return SUCCEEDED(document->SaveContent(path)) && fs::file_size(target) == kContentSize;
      },
      [&] { return peer.Save(); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kContentSize));
  state.counters["peak_MiB"] = Peak("ours") = peak.RiseMiB();
}

BENCHMARK(BM_CurlOfstream)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveContent)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintPaired("SaveContent / libcurl + std::ofstream, 64 MiB, same iterations", "save");
  // The rise over SaveContent's benchmark holds the peer's calls too, which
  // write as they receive: it is SaveContent's own.
  std::printf("peak memory rise, 64 MiB content: SaveContent %.1f MiB, libcurl + std::ofstream %.1f MiB\n",
              Peak("ours"), Peak("peer"));
  benchmark::Shutdown();
  fs::remove_all(Directory());
  return 0;
}

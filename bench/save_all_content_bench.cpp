// Saving a document of 20 attachments of 1 MiB each into a directory through
// SaveAllContent (the message, every content and the print form served by a
// loopback server, each download and file on the thread pool) against
// writing the same 20 MiB with std::ofstream, one file after another. Every
// iteration saves a new document object, so every content is downloaded
// again. Both are timed in the same iterations (bench/side_by_side.h):
// "ratio" is the save's time over the plain writes', and "peak_MiB" how far
// the process's resident peak rose above where it stood when the benchmark
// began.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/box_context_fixture.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "bench/received_document_fixture.h"
#include "bench/side_by_side.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/unauthorized_context.h"
#include "core/domain/box/box.h"
#include "core/posting/document/save_all_content.h"
#include "foundation/core/utils/fs/directory.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

namespace proto = Zendra::Api::Proto;
namespace fs = std::filesystem;

constexpr int kFiles = 20;
constexpr std::size_t kFileSize = std::size_t{1} << 20;
constexpr const char* kBox = bench::kReceivedBox;
constexpr const char* kMessage = bench::kReceivedMessage;
constexpr const char* kDocument = bench::kReceivedDocument;
constexpr char kOctets[] = "application/octet-stream";

std::string Content() {
  std::string bytes(kFileSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) & 0xff);
  return bytes;
}

// The document entity with the 20 named attachments below it.
std::string MessageBody() {
  auto message = bench::ReceivedLetter();
  for (int n = 0; n < kFiles; ++n) {
    auto* attachment = message.add_entities();
    attachment->set_entitytype(proto::Events::Attachment);
    attachment->set_entityid("attachment-" + std::to_string(n));
    attachment->set_parententityid(kDocument);
    attachment->set_filename("file-" + std::to_string(n) + ".bin");
  }
  return bench::Serialized(message);
}

// Answers the message, any entity's content and the print form.
class DocumentServer {
 public:
  std::string url() const { return server_.url(); }
  const std::string& content() const { return content_; }

 private:
  const std::string& Route(const std::string& head) const {
    const auto line = head.substr(0, head.find("\r\n"));
    if (line.find("/V5/GetMessage?") != std::string::npos) return message_;
    if (line.find("/V4/GetEntityContent?") != std::string::npos) return contentReply_;
    if (line.find("/GeneratePrintForm?") != std::string::npos) return printForm_;
    return missing_;
  }

  std::string content_ = Content();
  std::string message_ = bench::OkReply(MessageBody(), kOctets);
  std::string contentReply_ = bench::OkReply(content_, kOctets);
  std::string printForm_ = bench::OkReply("%PDF print form", kOctets);
  std::string missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Route(head); }, 64};
};

DocumentServer& Server() {
  static DocumentServer server;
  return server;
}

// A new document object, holding no message, contents or print form.
std::shared_ptr<core::zendra::document::Document> NewDocument(const std::shared_ptr<core::zendra::box::Box>& box) {
  static const auto type = bench::OneTitleType({"Nonformalized", "default", "v1"});
  return bench::ReceivedDocument(type, box);
}

fs::path Directory(const char* name) {
  const auto directory = fs::temp_directory_path() / ("zendra-save-bench-" + std::to_string(getpid())) / name;
  fs::create_directories(directory);
  return directory;
}

// The peer: the same bytes, already in memory, to the same number of files.
void WritePlain(const fs::path& directory, const std::string& content) {
  for (int n = 0; n < kFiles; ++n) {
    std::ofstream out(directory / ("file-" + std::to_string(n) + ".bin"), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
}

double& Peak(const char* name) {
  static std::map<std::string, double> peaks;
  return peaks[name];
}

// The peer alone, for the rise of its own peak.
void BM_PlainOfstream(benchmark::State& state) {
  const auto& content = Server().content();
  const auto directory = Directory("plain");
  const bench::PeakMemory peak;
  for (auto _ : state) WritePlain(directory, content);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileSize));
  state.counters["peak_MiB"] = Peak("peer") = peak.RiseMiB();
}

void BM_SaveAllContent(benchmark::State& state) {
  const auto box = bench::BenchBox(kBox);
  const auto context = bench::MakeBoxContext(Server().url(), box);
  const auto& content = Server().content();
  const auto saved = Directory("saved");
  const auto plain = Directory("plain");
  const core::utils::fs::Directory target(saved.u16string());
  const bench::PeakMemory peak;
  bench::TimePaired(
      state, "save all",
      [&] {
        try {
          const auto document = NewDocument(box);
          core::zendra::api::SaveAllContent(context).Save(*document, target, false);
          return true;
        } catch (const std::exception& error) {
          std::fprintf(stderr, "SaveAllContent: %s\n", error.what());
          return false;
        }
      },
      [&] {
        WritePlain(plain, content);
        return true;
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileSize));
  state.counters["peak_MiB"] = Peak("ours") = peak.RiseMiB();
}

BENCHMARK(BM_PlainOfstream)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SaveAllContent)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintPaired("save all content / std::ofstream, 20 x 1 MiB, same iterations", "save all");
  // The plain writes in SaveAllContent's benchmark hold nothing beyond the
  // content the server keeps: the rise there is the save's own.
  std::printf("peak memory rise, 20 x 1 MiB: SaveAllContent %.1f MiB, std::ofstream %.1f MiB\n", Peak("ours"),
              Peak("peer"));
  benchmark::Shutdown();
  fs::remove_all(fs::temp_directory_path() / ("zendra-save-bench-" + std::to_string(getpid())));
  return 0;
}

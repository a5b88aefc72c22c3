// 100,000 distinct events through a topic's whole chain (queue and worker,
// validation, merging, JSON, byte batches, one POST per batch) to a loopback
// collector, against the same events turned into JSON with nlohmann and
// dumped, and their texts POSTed by plain libcurl, 512 KiB at a time, to the
// same collector. Each iteration times both, so the ratio compares runs made
// under the same load of a shared machine.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_server.h"
#include "bench/ratio_reporter.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "telemetry/rozozir/client.h"
#include "telemetry/rozozir/sinks/async.h"
#include "telemetry/rozozir/sinks/serialize.h"
#include "telemetry/rozozir/sinks/transport_buffer.h"
#include "telemetry/rozozir/sinks/unique_event_storage.h"
#include "telemetry/rozozir/sinks/validation.h"
#include "telemetry/rozozir/sinks/win_http.h"

namespace {

// Times the telemetry chain of one topic delivering a fixed set of events to a loopback collector,
// next to a hand-built peer that makes equivalent JSON and posts it with libcurl. One Collector,
// reached through TheCollector, counts "path" keys in every body it receives. Each benchmark
// resets that counter before a run and compares it with kEvents afterwards to detect loss.
// MakeEvents rebuilds the input before every run because Ours::Run consumes it by move.
// BM_MetricsChain reports only the chain's time and adds the ratio of summed chain time to summed
// peer time.
constexpr int kEvents = 100000;
// 524288 is 512 × 1024, so the chain's TransportBuffer and Peer::Add cut batches at the same 512
// KiB.
constexpr std::size_t kBatchBytes = 524288;

// Answers every request with 200 and an empty body, a thread per connection,
// and counts the events (the "path" keys) it received.
class Collector {
 public:
  // The accept loop runs on a detached thread and ends only when accept fails, and each accepted
  // socket gets its own detached Serve thread; capturing this holds up only because the single
  // instance lives as a function-local static until exit.
  Collector() {
    listener_ = bench::ListenOnLoopback(64, port_);
    std::thread([this] {
      for (;;) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::thread([this, client] { Serve(client); }).detach();
      }
    }).detach();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  long events() const { return events_.load(); }
  void reset() { events_ = 0; }

 private:
  // Handles keep-alive connections: it reads until a full header block, then until the
  // Content-Length body is in, counts it, erases exactly that request and loops, so bytes of a
  // pipelined next request stay in data.
  void Serve(int client) {
    std::string data;
    char buffer[65536];
    for (;;) {
      std::size_t head_end;
      while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) return (void)close(client);
        data.append(buffer, static_cast<std::size_t>(n));
      }
      std::size_t length = 0;
      const auto at = data.find("Content-Length:");
      // 15 is the length of "Content-Length:", so substr starts at the value and stoul skips the
      // space, e.g. "Content-Length: 5120" gives 5120; only a match inside the header block
      // counts, and with none the body is taken as empty.
      if (at != std::string::npos && at < head_end) length = std::stoul(data.substr(at + 15));
      while (data.size() < head_end + 4 + length) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) return (void)close(client);
        data.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string_view body(data.data() + head_end + 4, length);
      long count = 0;
      // Steps 7 characters, the length of the key text, past each match, so a body with three
      // events gives 3.
      for (auto p = body.find("\"path\":"); p != std::string_view::npos; p = body.find("\"path\":", p + 7)) ++count;
      // Atomic because every connection thread adds here while the benchmark thread reads and
      // resets.
      events_ += count;
      data.erase(0, head_end + 4 + length);
      static const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
      // MSG_NOSIGNAL keeps a send to a closed socket from raising SIGPIPE and ending the process.
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<long> events_{0};
};

// Built on first use, so both benchmarks share one listener, port and counter.
Collector& TheCollector() {
  static Collector collector;
  return collector;
}

// Distinct statistics events as the COM objects raise them.
std::vector<rozozir::Event> MakeEvents() {
  std::vector<rozozir::Event> events;
  events.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    // Categories cycle through 40 names, Box0 to Box39, while the Index variable makes each event
    // differ from every other.
    rozozir::Event event("Box" + std::to_string(i % 40), "GetDocuments", "", "");
    event.traceId = "9f0c2d1e-4b5a-4c3d-8e7f-0a1b2c3d4e5f";
    event.variables.emplace_back("ApiClientId", std::string("bench-client-0001"));
    event.variables.emplace_back("BoxId", std::string("5c0e1f2a-3b4c-4d5e-8f6a-7b8c9d0e1f2a"));
    event.variables.emplace_back("IsPilot", nlohmann::json(false));
    event.variables.emplace_back("IsTest", nlohmann::json(i % 2 == 0));
    event.variables.emplace_back("Index", nlohmann::json(i));
    events.push_back(std::move(event));
  }
  return events;
}

// Our side: one client with the chain of one topic. The queue is large
// enough that a producer this fast loses nothing.
struct Ours {
  // Peer::Run adds the same 64-character MachineId variable by hand so both sides send comparable
  // text.
  rozozir::Client client{libsystem::Version{5, 52, 4, 991}, {rozozir::Variable("MachineId", std::string(64, 'a'))},
                         "1C_ZendraCom"};
  // The chain is built from the transport outward, each stage taking ownership of the next: Async
  // wraps Validation, then UniqueEventStorage, Serialize, TransportBuffer and finally WinHttp,
  // which posts to the collector.
  Ours() {
    auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
    settings->SetProxyAccessType(1);  // no proxy, as the peer
    auto http = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(settings);
    const rozozir::Topic topic{"1C_ZendraCom", "ZN_Statistics"};
    auto transport = std::make_unique<rozozir::sinks::WinHttp>(http, TheCollector().url() + "/rozozir-pipe", topic);
    auto buffer = std::make_unique<rozozir::sinks::TransportBuffer>(kBatchBytes, std::move(transport));
    auto serialize = std::make_unique<rozozir::sinks::Serialize>(std::move(buffer));
    auto storage = std::make_unique<rozozir::sinks::UniqueEventStorage>(std::move(serialize), 1000);
    auto validation = std::make_unique<rozozir::sinks::Validation>(std::move(storage));
    client.attach_sink(topic, std::make_unique<rozozir::sinks::Async>(kEvents + 1, std::move(validation)));
  }
  // Takes the events by value so each can be moved into push; the caller checks the collector's
  // count right after, so flush has to leave no batch undelivered.
  void Run(std::vector<rozozir::Event> events) {
    for (auto& event : events) client.push({"", "ZN_Statistics"}, std::move(event));
    client.flush();
  }
};

std::string Iso(const libsystem::DateTime& time) { return time.to_string(libsystem::DateTime::Format::iso8601); }

// The peer: each event as nlohmann JSON written by hand, dumped, and the
// texts POSTed by one reused libcurl handle whenever the next would pass
// 512 KiB, and at the end.
class Peer {
 public:
  Peer() : url_(TheCollector().url() + "/rozozir-pipe/v1/sources/1C_ZendraCom/topics/ZN_Statistics/events") {
    curl_ = curl_easy_init();
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    // An empty proxy string makes libcurl use no proxy, even one set in the environment.
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // The unary plus turns the captureless lambda into a plain function pointer, which the
    // variadic setopt needs; returning size × count tells libcurl the discarded reply was fully
    // consumed.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
  }
  ~Peer() { curl_easy_cleanup(curl_); }

  void Run(const std::vector<rozozir::Event>& events) {
    const libsystem::Guid instance = libsystem::Guid::generate();
    for (const auto& event : events) {
      nlohmann::json json = {
          {"appContext",
           {{"appVersion", "5.52.4+991"}, {"os", {{"bitset", "x64"}, {"name", "Linux 6.1.0"}, {"version", "6.1.0"}}}}},
          {"clientInfo", {{"clientName", "rozozir_cpp"}, {"clientVersion", "1.0.0"}}},
          {"clientInstanceId", instance.to_string(false)},
          {"id", event.id.to_string(false)},
          {"path", {{"action", event.action}, {"category", event.category}}},
          {"time", {{"clientTime", Iso(event.clientTime)}, {"sendFromClientTime", Iso(libsystem::DateTime::now())}}},
          {"traceId", event.traceId},
      };
      // operator[] creates the variables object, so it exists even for an event without variables.
      nlohmann::json& variables = json["variables"];
      for (const auto& variable : event.variables) {
        // String values are tagged "string"; the other alternative is read as nlohmann::json and
        // tagged "json".
        if (const auto* text = std::get_if<std::string>(&variable.value))
          variables[variable.name] = {{"type", "string"}, {"value", *text}};
        else
          variables[variable.name] = {{"type", "json"}, {"value", std::get<nlohmann::json>(variable.value)}};
      }
      variables["MachineId"] = {{"type", "string"}, {"value", std::string(64, 'a')}};
      variables["Count"] = {{"type", "json"}, {"value", 1}};
      Add(json.dump());
    }
    Post();
  }

 private:
  void Add(std::string text) {
    // With 524,000 bytes pending, a 400-byte text triggers a post and then starts the next batch.
    // Only the texts are counted, so brackets and commas add one byte per text plus one to the
    // body, and a single oversized text goes alone.
    if (bytes_ + text.size() > kBatchBytes) Post();
    bytes_ += text.size();
    texts_.push_back(std::move(text));
  }
  void Post() {
    if (texts_.empty()) return;
    std::string body = "[";
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (i > 0) body += ',';
      body += texts_[i];
    }
    body += ']';
    // libcurl does not copy POSTFIELDS, so body must stay alive through curl_easy_perform, which
    // it does as a local; any loss shows up only in the collector's count.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_perform(curl_);
    texts_.clear();
    bytes_ = 0;
  }

  std::string url_;
  CURL* curl_;
  std::vector<std::string> texts_;
  std::size_t bytes_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_NlohmannDumpAndLibcurl(benchmark::State& state) {
  Peer peer;
  for (auto _ : state) {
    // Building the events and resetting the counter stay outside the measured time.
    state.PauseTiming();
    const auto events = MakeEvents();
    TheCollector().reset();
    state.ResumeTiming();
    peer.Run(events);
    if (TheCollector().events() != kEvents) state.SkipWithError("events lost");
  }
}

// Each iteration times the chain and, untimed by the library, the peer.
void BM_MetricsChain(benchmark::State& state) {
  Ours ours;
  Peer peer;
  double seconds = 0, plain_seconds = 0;
  for (auto _ : state) {
    auto events = MakeEvents();
    auto moved = events;  // copies made before the timing
    TheCollector().reset();
    auto start = std::chrono::steady_clock::now();
    ours.Run(std::move(moved));
    const double took = Seconds(start);
    if (TheCollector().events() != kEvents) state.SkipWithError("events lost");
    seconds += took;
    // With UseManualTime, only this value is reported for the iteration, so the peer's run below
    // does not count toward it.
    state.SetIterationTime(took);
    TheCollector().reset();
    start = std::chrono::steady_clock::now();
    peer.Run(events);
    plain_seconds += Seconds(start);
  }
  // Ratio of times summed over all iterations, e.g. 2.0 s for the chain against 1.6 s for the peer
  // gives 1.25.
  state.counters["ratio"] = seconds / plain_seconds;
}

BENCHMARK(BM_NlohmannDumpAndLibcurl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MetricsChain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

// Must precede the first easy handle, which Peer's constructor creates.
int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Both names must match the benchmark names as the library prints them, iteration and
  // manual-time suffixes included.
  reporter.PrintRatio("100,000 events: chain / nlohmann dump + libcurl", "BM_MetricsChain/iterations:5/manual_time",
                      "BM_NlohmannDumpAndLibcurl/iterations:5");
  benchmark::Shutdown();
  return 0;
}

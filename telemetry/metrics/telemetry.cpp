/*
 * Sets up the process's single telemetry client and the helpers that feed it. Settings are read
 * once from a key under the current user's registry: a collector URL and a key for the machine id.
 * The URL is accepted only as https, or as http to a loopback host. The key turns the machine's
 * unique id into an HMAC-SHA256 machine id. Without an accepted URL the client gets no topics and
 * nothing is sent. With one, each of the four topics gets its own sink chain, whose HTTP client
 * uses the global proxy settings with certificate checking forced on and automatic logon off. The
 * push and flush helpers catch every exception, so a failing send never reaches the caller.
 */
#include "telemetry/metrics/telemetry.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

#include "crypto/sha256.h"
#include "foundation/core/utils/clock.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/libhttp/uri.h"
#include "foundation/libsystem/environment.h"
#include "foundation/libsystem/registry.h"
#include "foundation/zn1cutils/module.h"
#include "telemetry/rozozir/sinks/async.h"
#include "telemetry/rozozir/sinks/serialize.h"
#include "telemetry/rozozir/sinks/transport_buffer.h"
#include "telemetry/rozozir/sinks/unique_event_storage.h"
#include "telemetry/rozozir/sinks/validation.h"
#include "telemetry/rozozir/sinks/win_http.h"

namespace core::metrics {

namespace {

// Source id given to the client and to every topic. The version below is parsed each time a client
// is made.
constexpr char kSourceId[] = "1C_ZendraCom";
constexpr char kAppVersion[] = "5.52.4.991";
// The topics that each get a sink chain when a collector URL is set. Statistics and logs are also
// sent to by name below.
constexpr const char* kTopicKeys[] = {"ZN_Statistics", "ZN_Behavior", "ZN_Logs", "ZN_Health"};
// WinHTTP's "never send the user's credentials" autologon level.
constexpr std::int32_t kAutoLogonNever = 2;

// Set once the client exists, whether or not it sends anything. This lets FlushBeforeUnload check
// for a client without creating one.
std::atomic<rozozir::Client*> madeClient{nullptr};

// A missing value reads as empty text. An empty URL leaves telemetry off, and an empty key gives
// an empty machine id.
std::string ReadSetting(const libsystem::registry::RegistryKey& key, std::string_view name) {
  std::optional<std::string> value = key.read_string(name);
  return value ? std::move(*value) : std::string();
}

TelemetrySettings ReadTelemetrySettings() {
  TelemetrySettings settings;
  try {
    libsystem::registry::RegistryKey user(0, HKEY_CURRENT_USER);
    libsystem::registry::RegistryKey key = user.open(kTelemetrySettingsKey, false);
    // A missing key is not an error: the default settings have an empty URL, so the client gets no
    // topics.
    if (key.handle == nullptr) return settings;
    // The URL is filtered here, so everything downstream sees either an accepted URL or empty
    // text.
    settings.collectorUrl = AcceptedCollectorUrl(ReadSetting(key, "CollectorUrl"));
    settings.machineIdKey = ReadSetting(key, "MachineIdKey");
  } catch (...) {
    // An unreadable setting leaves the telemetry off.
    return {};
  }
  return settings;
}

// Checks the text only, with no name resolution. Accepts localhost, IPv6 loopback with or without
// brackets, and any host starting with 127., such as 127.0.0.1.
bool IsLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// The process-wide proxy settings as the collector uses them: the
// collector's certificate is always checked and no credentials of the user
// go to it, whatever a connection set for the service.
class CollectorHttpSettings final : public utils::Publisher<utils::http_transport::HttpSettings>::Subscriber {
 public:
  // Copies the current global settings before subscribing, so the collector has settings from the
  // start and later changes arrive through Update.
  CollectorHttpSettings()
      : Subscriber(utils::http_transport::GlobalHttpSettings()),
        settings(std::make_shared<utils::http_transport::HttpSettings>()) {
    Update(static_cast<const utils::http_transport::HttpSettings&>(*publisher));
    Subscribe();
  }
  ~CollectorHttpSettings() override { Unsubscribe(); }

  // Each global change is applied to a fresh copy and the two collector rules are laid over it, so
  // no global change can turn them off.
  void Update(const utils::http_transport::HttpSettings& global) override {
    utils::http_transport::HttpSettings copy;
    copy.Update(global);
    copy.SetVerifySslCertificate(true);
    copy.SetAutoLogonPolicy(kAutoLogonNever);
    settings->Update(copy);
  }

  const std::shared_ptr<utils::http_transport::HttpSettings> settings;
};

std::shared_ptr<utils::http_transport::HttpSettings> CollectorSettings() {
  // Never destroyed: the chains' threads may use it until the process ends.
  static CollectorHttpSettings* const collector = new CollectorHttpSettings();
  return collector->settings;
}

}  // namespace

// Returns the setting, less one trailing slash, when it parses with a host and has no user info,
// query or fragment. It must also be https, or http to a loopback host. Anything else, including a
// parse exception, gives empty text.
std::string AcceptedCollectorUrl(std::string_view setting) {
  try {
    const libhttp::Uri uri = libhttp::Uri::parse(setting, true);
    if (uri.host.empty() || !uri.user_info.empty() || !uri.query.empty() || !uri.fragment.empty()) return {};
    // The raw text is also checked, so a bare ? or # is refused even when the parsed query and
    // fragment come out empty.
    if (setting.find_first_of("?#") != std::string_view::npos) return {};
    if (uri.scheme != "https" && !(uri.scheme == "http" && IsLoopbackHost(uri.host))) return {};
    std::string url(setting);
    if (url.ends_with('/')) url.pop_back();
    return url;
  } catch (...) {
    return {};
  }
}

// Read on first use and kept for the process's life, so later registry changes take effect only in
// a new process.
const TelemetrySettings& GetTelemetrySettings() {
  static const TelemetrySettings settings = ReadTelemetrySettings();
  return settings;
}

std::string ComputeMachineId(std::string_view machineGuid, std::string_view key) {
  // Either input empty gives an empty id rather than a hash of nothing.
  if (machineGuid.empty() || key.empty()) return {};
  utils::crypto::HMACSHA256Hasher hasher(std::as_bytes(std::span(key.data(), key.size())));
  const std::vector<std::byte> digest = hasher.Hash(std::as_bytes(std::span(machineGuid.data(), machineGuid.size())));
  // The 32-byte SHA-256 digest becomes 64 hex characters.
  return utils::string::ToHex(digest.data(), digest.size());
}

const std::string& GetMachineId() {
  static const std::string id =
      ComputeMachineId(libsystem::environment::machine_unique_id(), GetTelemetrySettings().machineIdKey);
  return id;
}

// MachineId is the only global variable. It is empty when either the key or the machine's id is
// missing.
std::vector<rozozir::Variable> MakeGlobalVariables() {
  std::vector<rozozir::Variable> variables;
  variables.emplace_back("MachineId", GetMachineId());
  return variables;
}

rozozir::Topic MakeTopic(std::string topicKey) { return rozozir::Topic{kSourceId, std::move(topicKey)}; }

// Seen from the client, the chain runs Async, Validation, UniqueEventStorage, Serialize,
// TransportBuffer, then WinHttp. Each stage is handed the next by unique_ptr.
std::unique_ptr<rozozir::Sink> CreateSinkChain(rozozir::Topic topic, std::string collectorUrl) {
  // Each chain gets its own HTTP client, but all of them share the one collector settings object.
  auto httpClient = std::make_shared<utils::http_transport::UpdatableHttpClient>(CollectorSettings());
  auto transport = std::make_unique<rozozir::sinks::WinHttp>(std::move(httpClient), std::move(collectorUrl),
                                                              std::move(topic));
  auto buffer = std::make_unique<rozozir::sinks::TransportBuffer>(524288, std::move(transport));
  auto serialize = std::make_unique<rozozir::sinks::Serialize>(std::move(buffer));
  // The queue merges equal events on the sending thread and hands them on at
  // the storage's own number of distinct events, so that the storage sends
  // the same batches with the same counts as if it had seen every event.
  constexpr std::size_t kDistinctEvents = 1000;
  auto storage = std::make_unique<rozozir::sinks::UniqueEventStorage>(std::move(serialize), kDistinctEvents);
  auto validation = std::make_unique<rozozir::sinks::Validation>(std::move(storage));
  return std::make_unique<rozozir::sinks::Async>(1000, std::move(validation), kDistinctEvents);
}

void AddTopic(rozozir::Client& client, std::string topicKey, std::string collectorUrl) {
  rozozir::Topic topic = MakeTopic(std::move(topicKey));
  client.attach_sink(topic, CreateSinkChain(topic, std::move(collectorUrl)));
}

// Created on first call and never destroyed, so pushes and the chains' threads can use it until
// the process ends.
rozozir::Client& GetRozozirClient() {
  static rozozir::Client* const client = [] {
    const TelemetrySettings& settings = GetTelemetrySettings();
    // Without an accepted URL the client is made with no global variables and no sinks, so the
    // machine id is never computed.
    if (settings.collectorUrl.empty()) {
      auto* off = new rozozir::Client(libsystem::Version::parse(kAppVersion), {}, kSourceId);
      madeClient.store(off, std::memory_order_release);
      return off;
    }
    auto made = std::make_unique<rozozir::Client>(libsystem::Version::parse(kAppVersion), MakeGlobalVariables(),
                                                  kSourceId);
    // All four topics send to the same URL.
    for (const char* key : kTopicKeys) AddTopic(*made, key, settings.collectorUrl);
    // Keeps the component loaded for as long as the chains' threads may run its code.
    (void)zn1cutils::current_module();
    // Published only after every topic is attached, so FlushBeforeUnload never sees a half-built
    // client.
    madeClient.store(made.get(), std::memory_order_release);
    return made.release();
  }();
  return *client;
}

// Flushes with a one-second deadline on the steady clock and returns the flush's result. It
// returns true when no client was ever made, and false when flushing throws.
bool FlushBeforeUnload() {
  rozozir::Client* client = madeClient.load(std::memory_order_acquire);
  if (client == nullptr) return true;
  try {
    utils::Clock& clock = utils::SteadyClock();
    return client->flush(clock.now() + std::chrono::seconds(1), clock);
  } catch (...) {
    return false;
  }
}

// A failed push is dropped, so telemetry never interrupts the call being counted.
void SendEvent(rozozir::Client& client, std::string topicKey, rozozir::Event event) {
  try {
    client.push(MakeTopic(std::move(topicKey)), std::move(event));
  } catch (...) {
  }
}

void SendStatisticEvent(rozozir::Client& client, rozozir::Event event) {
  SendEvent(client, "ZN_Statistics", std::move(event));
}

// True only when a sink is attached for statistics. With no collector URL it is always false.
bool StatisticsWanted(const rozozir::Client& client) { return client.routes(MakeTopic("ZN_Statistics")); }

void SendLogEvent(rozozir::Client& client, rozozir::Event event) { SendEvent(client, "ZN_Logs", std::move(event)); }

// Flushes with the client's default arguments and drops any exception.
void FlushAll(rozozir::Client& client) {
  try {
    client.flush();
  } catch (...) {
  }
}

}  // namespace core::metrics

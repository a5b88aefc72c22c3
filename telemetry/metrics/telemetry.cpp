#include "telemetry/metrics/telemetry.h"

#include "foundation/zn1cutils/module.h"

namespace core::metrics {

namespace {
constexpr char kSourceId[] = "1C_ZendraCom";
constexpr char kAppVersion[] = "5.52.4.991";
}

rozozir::Client& GetRozozirClient() {
  static rozozir::Client* const client = [] {
    auto* made = new rozozir::Client(libsystem::Version::parse(kAppVersion), {}, kSourceId);
    // Keeps the component loaded for as long as the client may run its code.
    (void)zn1cutils::current_module();
    return made;
  }();
  return *client;
}

rozozir::Topic MakeTopic(std::string topicKey) { return rozozir::Topic{kSourceId, std::move(topicKey)}; }

void SendEvent(rozozir::Client& client, std::string topicKey, rozozir::Event event) {
  try {
    client.push(MakeTopic(std::move(topicKey)), std::move(event));
  } catch (...) {
  }
}

void SendStatisticEvent(rozozir::Client& client, rozozir::Event event) {
  SendEvent(client, "ZN_Statistics", std::move(event));
}

void SendLogEvent(rozozir::Client& client, rozozir::Event event) { SendEvent(client, "ZN_Logs", std::move(event)); }

void FlushAll(rozozir::Client& client) {
  try {
    client.flush();
  } catch (...) {
  }
}

}  // namespace core::metrics

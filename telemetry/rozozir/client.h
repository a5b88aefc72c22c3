#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "foundation/core/utils/clock.h"
#include "telemetry/rozozir/event.h"
#include "telemetry/rozozir/sink.h"
#include "telemetry/rozozir/topic.h"

namespace rozozir {

// The metrics client: completes each pushed event with the identity of the
// application and of the library and routes it to its topic's chain. Chains
// are usually attached before the client is published, but attach_sink, push
// and flush may all run on any thread at once. An event for a topic without a
// chain is dropped; a chain is never removed while the client lives.
class Client {
 public:
  // Describes the running system once. Where the system names no Windows
  // (an empty OS name), the kernel stands in: "Linux 6.1.0-18-amd64",
  // version "6.1.0", the bitness of the process.
  Client(libsystem::Version appVersion, std::vector<Variable> globalVariables, std::string sourceId);

  // Takes the sink; false (and the sink deleted) when the topic has one already.
  bool attach_sink(Topic topic, std::unique_ptr<Sink> sink);
  void push(Topic topic, Event event);
  // Whether push would hand an event of `topic` to a chain, so that a caller
  // can skip making an event that would be dropped.
  bool routes(Topic topic) const;
  // Flushes every chain in the order of their topics, each to its end.
  void flush();
  // Starts a flush on every chain, then waits for all of them until `clock`
  // reaches `deadline`; true when every one finished in time. A chain that
  // already has a flush waiting in its queue joins it.
  bool flush(core::utils::Clock::time_point deadline, core::utils::Clock& clock = core::utils::SteadyClock());

  const AppContext& appContext() const { return appContext_; }
  const ClientInfo& clientInfo() const { return clientInfo_; }
  const libsystem::Guid& clientInstanceId() const { return clientInstanceId_; }

 private:
  Sink* find(const Topic& topic) const;
  std::vector<Sink*> chains() const;

  std::vector<Variable> globalVariables_;
  std::string sourceId_;
  AppContext appContext_;
  ClientInfo clientInfo_;
  libsystem::Guid clientInstanceId_;
  mutable std::shared_mutex mutex_;  // guards the map, not the chains
  std::map<Topic, std::unique_ptr<Sink>> sinks_;
};

namespace details {
// The description of a system with an empty OS name, from a kernel's
// uname(2) fields: name "<system> <release>", version the release's leading
// numbers (at most four), `bitness` as given. Any other description is kept.
libsystem::environment::OsVersion describe_kernel(libsystem::environment::OsVersion os, const std::string& system,
                                                  const std::string& release, std::int32_t bitness);
}  // namespace details

}  // namespace rozozir

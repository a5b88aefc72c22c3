/*
 * Implements the metrics client. The constructor describes the system once, using the uname kernel
 * fields when the platform's description has no name. The client keeps a map from topic to chain,
 * guarded by a shared mutex. push stamps each event with the client's identity and global
 * variables, sets the client's source id on the topic, validates it and hands the event to the
 * chain found under a shared lock. Lookups copy raw chain pointers out and use them after the lock
 * is released, which holds only because chains are never removed.
 */
#include "telemetry/rozozir/client.h"

#if !defined(_WIN32)
#include <sys/utsname.h>
#endif

#include <mutex>

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/validate.h"

namespace rozozir {

namespace details {

libsystem::environment::OsVersion describe_kernel(libsystem::environment::OsVersion os, const std::string& system,
                                                  const std::string& release, std::int32_t bitness) {
  if (!os.name.empty()) return os;
  os.name = system + " " + release;
  std::size_t end = 0;  // after the last whole number taken
  std::size_t at = 0;
  // Takes at most four dot-separated runs of digits: for "6.1.0-18-amd64" the runs 6, 1 and 0 set
  // end to 5, and the '-' stops the loop, giving "6.1.0".
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= release.size() || release[at] != '.') break;
      ++at;
    }
    const std::size_t first = at;
    while (at < release.size() && release[at] >= '0' && release[at] <= '9') ++at;
    // A dot with no digit after it ends the scan before the dot, so "5." gives "5"; a release that
    // starts with a non-digit gives an empty version.
    if (at == first) break;
    end = at;
  }
  os.version = release.substr(0, end);
  os.bitness = bitness;
  return os;
}

}  // namespace details

namespace {

// The kernel's name and release, where the system has a kernel name apart
// from the version that os_version reads (Windows has none).
#if defined(_WIN32)
bool KernelName(std::string&, std::string&) { return false; }
#else
bool KernelName(std::string& system, std::string& release) {
  struct utsname kernel {};
  if (::uname(&kernel) != 0) return false;
  system = kernel.sysname;
  release = kernel.release;
  return true;
}
#endif

libsystem::environment::OsVersion DescribeSystem() {
  libsystem::environment::OsVersion os = libsystem::environment::os_version();
  if (!os.name.empty()) return os;
  std::string system, release;
  if (!KernelName(system, release)) return os;
  // Eight-byte pointers give 64.
  return details::describe_kernel(std::move(os), system, release, static_cast<std::int32_t>(sizeof(void*) * 8));
}

}  // namespace

Client::Client(libsystem::Version appVersion, std::vector<Variable> globalVariables, std::string sourceId)
    : globalVariables_(std::move(globalVariables)),
      sourceId_(std::move(sourceId)),
      appContext_{DescribeSystem(), appVersion},
      clientInfo_{"rozozir_cpp", libsystem::Version{1, 0, 0, 0}},
      clientInstanceId_(libsystem::Guid::generate()) {}

bool Client::attach_sink(Topic topic, std::unique_ptr<Sink> sink) {
  {
    std::unique_lock lock(mutex_);
    // The check and the insert happen under one exclusive lock, so when two threads attach the
    // same topic only one wins.
    if (sinks_.find(topic) == sinks_.end()) {
      sinks_.emplace(std::move(topic), std::move(sink));
      return true;
    }
  }
  // The refused chain is deleted outside the lock: its stages may wait for a worker.
  return false;
}

Sink* Client::find(const Topic& topic) const {
  std::shared_lock lock(mutex_);
  const auto found = sinks_.find(topic);
  return found == sinks_.end() ? nullptr : found->second.get();
}

std::vector<Sink*> Client::chains() const {
  std::vector<Sink*> found;
  std::shared_lock lock(mutex_);
  found.reserve(sinks_.size());
  for (const auto& entry : sinks_) found.push_back(entry.second.get());
  return found;
}

void Client::push(Topic topic, Event event) {
  event.appContext = appContext_;
  event.clientInfo = clientInfo_;
  event.clientInstanceId = clientInstanceId_;
  // Globals are appended after the event's own variables; to_json writes variables by name in
  // order, so a global replaces an event variable of the same name.
  event.variables.insert(event.variables.end(), globalVariables_.begin(), globalVariables_.end());
  // Applied before validation, and routes does the same, so both judge the topic that would
  // actually be routed.
  if (!sourceId_.empty()) topic.sourceId = sourceId_;
  if (!validate(topic)) {
    LIBLOG(liblog::kDebug, "rozozir::Client::push") << "skip event with invalid topic";
    return;
  }
  // A chain is never removed, so it outlives the lock; sending under the lock
  // would hold up attach_sink for as long as the chain takes.
  if (Sink* sink = find(topic)) sink->send(std::move(event));
}

bool Client::routes(Topic topic) const {
  if (!sourceId_.empty()) topic.sourceId = sourceId_;
  return validate(topic) && find(topic) != nullptr;
}

void Client::flush() {
  for (Sink* sink : chains()) sink->flush();
}

bool Client::flush(core::utils::Clock::time_point deadline, core::utils::Clock& clock) {
  std::vector<std::shared_ptr<FlushProgress>> started;
  for (Sink* sink : chains()) started.push_back(sink->start_flush());
  bool all = true;
  // The wait comes before the &&, so every progress is still waited on after one has timed out.
  for (const auto& progress : started) all = progress->wait_until(clock, deadline) && all;
  return all;
}

}  // namespace rozozir

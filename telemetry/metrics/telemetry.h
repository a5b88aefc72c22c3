#pragma once

// The process's one metrics client and the functions through which the
// system reports to it. Until the collector's chains are attached, the client
// has no topic and every event is dropped; the functions already have their
// final contracts: sending never blocks nor throws, flushing blocks until
// what was queued has left.

#include <string>

#include "telemetry/rozozir/client.h"

namespace core::metrics {

// Made on the first call (thread-safe) and never destroyed; making it takes a
// reference on the component's module that is never given back.
rozozir::Client& GetRozozirClient();

rozozir::Topic MakeTopic(std::string topicKey);

void SendEvent(rozozir::Client& client, std::string topicKey, rozozir::Event event);
// Topic "ZN_Statistics".
void SendStatisticEvent(rozozir::Client& client, rozozir::Event event);
// Topic "ZN_Logs".
void SendLogEvent(rozozir::Client& client, rozozir::Event event);

void FlushAll(rozozir::Client& client);

}  // namespace core::metrics

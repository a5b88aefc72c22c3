#pragma once

// The process's one metrics client and the functions through which the
// system reports to it. The telemetry is off unless the user has named a
// collector in the registry (TelemetrySettingsKey, value "CollectorUrl"):
// without one the client has no chain, thread or machine id and drops every
// event at once. Sending never blocks nor throws.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/rozozir/client.h"

namespace core::metrics {

// Under HKEY_CURRENT_USER.
inline constexpr char kTelemetrySettingsKey[] = "Software\\Zendra\\AddInZendraAPI\\Telemetry";

// What the registry holds for the telemetry, read once per process.
struct TelemetrySettings {
  std::string collectorUrl;  // empty: the telemetry is off
  std::string machineIdKey;  // empty: no machine id
};
const TelemetrySettings& GetTelemetrySettings();

// The collector's base URL when `setting` names one we accept: https, or
// http to a loopback host, with no user information, query or fragment (the
// chains append their own path). Otherwise the empty text. A trailing "/" is
// dropped.
std::string AcceptedCollectorUrl(std::string_view setting);

// Made on the first call (thread-safe) and never destroyed. Only with a
// collector does it get its chains and take a reference on the component's
// module that is never given back.
rozozir::Client& GetRozozirClient();

// Flushes the client, if one was made, for at most one second in all; true
// when everything left in time. Never makes the client and never throws.
bool FlushBeforeUnload();

rozozir::Topic MakeTopic(std::string topicKey);
std::unique_ptr<rozozir::Sink> CreateSinkChain(rozozir::Topic topic, std::string collectorUrl);
void AddTopic(rozozir::Client& client, std::string topicKey, std::string collectorUrl);
std::vector<rozozir::Variable> MakeGlobalVariables();

// HMAC-SHA256 of the machine's id under the key, in lower-case hex; empty
// when either is empty.
std::string ComputeMachineId(std::string_view machineGuid, std::string_view key);
// Computed on the first call from the platform's MachineGuid and the
// registry's key.
const std::string& GetMachineId();

void SendEvent(rozozir::Client& client, std::string topicKey, rozozir::Event event);
// Topic "ZN_Statistics".
void SendStatisticEvent(rozozir::Client& client, rozozir::Event event);
// Whether the client sends statistic events anywhere (it has no chains
// without a collector): an event that costs work to make is made only then.
bool StatisticsWanted(const rozozir::Client& client);
// Topic "ZN_Logs".
void SendLogEvent(rozozir::Client& client, rozozir::Event event);

void FlushAll(rozozir::Client& client);

}  // namespace core::metrics

#pragma once

// The collector of test_support::Collector named in the registry of the
// test's platform home, as a user turns the telemetry on, and the events it
// received, parsed. Make it after the platform home and before the first
// event of the process: the setting is read once, when the process's metrics
// client is made.
//
//   ztest::TemporaryPlatformHome home;
//   test_support::NamedCollector collector;
//   ... late-bound calls ...
//   core::metrics::FlushAll(core::metrics::GetRozozirClient());
//   collector.Named("ZN_Statistics", "Box", "Id")  // the merged events

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/winreg.h"
#include "support/collector.h"

namespace test_support {

// Writes the REG_SZ value `name` of the telemetry's key under HKCU.
inline void SetTelemetrySetting(const char16_t* name, const std::string& ascii) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::u16string stored(ascii.begin(), ascii.end());
  stored += u'\0';
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                           static_cast<DWORD>(stored.size() * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class NamedCollector : public Collector {
 public:
  NamedCollector() { SetTelemetrySetting(u"CollectorUrl", base_url()); }

  // Every event posted to the topic so far, in arrival order.
  std::vector<nlohmann::json> Events(const std::string& topicKey) const {
    std::vector<nlohmann::json> events;
    for (const std::string& batch : Batches(topicKey))
      for (auto& event : nlohmann::json::parse(batch)) events.push_back(std::move(event));
    return events;
  }

  std::vector<nlohmann::json> Named(const std::string& topicKey, const std::string& category,
                                    const std::string& action) const {
    std::vector<nlohmann::json> found;
    for (auto& event : Events(topicKey))
      if (event["path"]["category"] == category && event["path"]["action"] == action) found.push_back(event);
    return found;
  }

  // Every body the collector received, of any topic.
  std::string AllBodies() const {
    std::string all;
    for (const auto& request : service().requests()) all += request.body;
    return all;
  }
};

// A variable as the collector receives it.
inline nlohmann::json TextVariable(const std::string& value) { return {{"type", "string"}, {"value", value}}; }
inline nlohmann::json JsonVariable(nlohmann::json value) { return {{"type", "json"}, {"value", std::move(value)}}; }

}  // namespace test_support

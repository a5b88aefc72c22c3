#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Zendra::Api::Proto {
class CustomDataItem;
}

namespace core::zendra::content {

// One custom key/value pair of a document.
class CustomData {
 public:
  // The value is present even when the message lacks it (then empty).
  static std::shared_ptr<CustomData> FromProto(const Zendra::Api::Proto::CustomDataItem& item);

  const std::string& GetKey() const { return Key; }
  const std::optional<std::string>& GetValue() const { return Value; }
  void SetKey(std::string key) { Key = std::move(key); }
  void SetValue(std::string value) { Value = std::move(value); }

  std::string Key;
  std::optional<std::string> Value;
};

}  // namespace core::zendra::content

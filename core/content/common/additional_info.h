#pragma once

// Structured additional information of a title: key and value pairs, and the
// identifier of the informational file that carries them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zendra::Api::Proto::Invoicing {
class AdditionalInfo;
class AdditionalInfoId;
}  // namespace Zendra::Api::Proto::Invoicing

namespace core::zendra::content::old::part {

// An empty text is an absent one.
struct StructedAdditionalInfo {
  static void FromProto(const Zendra::Api::Proto::Invoicing::AdditionalInfo& message, StructedAdditionalInfo& info);
  // Key and value, each only when not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::AdditionalInfo& message) const;

  std::string Key;
  std::string Value;
};

class AdditionalInfoId {
 public:
  static constexpr std::uint32_t kInfoFileId = 1;

  const std::string& GetInfoFileId() const { return InfoFileId; }
  void SetInfoFileId(std::string text) {
    InfoFileId = std::move(text);
    presence |= kInfoFileId;
  }
  // Appends a new pair with an empty key and value and returns it.
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // No bit set and no structured information.
  bool IsEmpty() const { return presence == 0 && StructedAdditionalInfos.empty(); }
  // The file id with its bit when the message has it; one new structured
  // information per entry.
  static void FromProto(const Zendra::Api::Proto::Invoicing::AdditionalInfoId& message, AdditionalInfoId& info);
  // The file id when its bit is set; every structured information in order.
  void ToProto(Zendra::Api::Proto::Invoicing::AdditionalInfoId& message) const;

  std::uint32_t presence = 0;
  std::string InfoFileId;
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;
};

}  // namespace core::zendra::content::old::part

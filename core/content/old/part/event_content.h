#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/content/old/part/correction_base.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class EventContent;
}

namespace core::zendra::content::old::part {

// What a universal correction document changes and on what grounds. A
// field counts only with its bit.
class EventContent {
 public:
  static constexpr std::uint32_t kCostChangeInfo = 0x1;
  static constexpr std::uint32_t kTransferDocDetails = 0x2;
  static constexpr std::uint32_t kOperationContent = 0x4;
  static constexpr std::uint32_t kNotificationDate = 0x8;

  const std::string& GetCostChangeInfo() const { return CostChangeInfo; }
  const std::string& GetTransferDocDetails() const { return TransferDocDetails; }
  const std::string& GetOperationContent() const { return OperationContent; }
  const core::utils::DateTime& GetNotificationDate() const { return NotificationDate; }
  std::vector<std::shared_ptr<CorrectionBase>>& GetCorrectionBases() { return CorrectionBases; }
  void SetCostChangeInfo(std::string text) {
    CostChangeInfo = std::move(text);
    presence |= kCostChangeInfo;
  }
  void SetTransferDocDetails(std::string text) {
    TransferDocDetails = std::move(text);
    presence |= kTransferDocDetails;
  }
  void SetOperationContent(std::string text) {
    OperationContent = std::move(text);
    presence |= kOperationContent;
  }
  void SetNotificationDate(const core::utils::DateTime& date) {
    NotificationDate = date;
    presence |= kNotificationDate;
  }
  // Appends a new empty correction base and returns it.
  std::shared_ptr<CorrectionBase> AddCorrectionBase();

  // The three texts are empty; the date and the bases are not looked at.
  bool IsEmpty() const;

  // Each present field with its bit, one new base per entry.
  static void FromProto(const Zendra::Api::Proto::Invoicing::EventContent& message, EventContent& content);
  // The cost change and the date (dd.MM.yyyy) when their bits are set, the
  // transfer details and the operation always (empty when never set), every
  // base.
  void ToProto(Zendra::Api::Proto::Invoicing::EventContent& message) const;

  std::string CostChangeInfo;
  std::string TransferDocDetails;
  std::string OperationContent;
  core::utils::DateTime NotificationDate;
  std::vector<std::shared_ptr<CorrectionBase>> CorrectionBases;
  std::uint32_t presence = 0;
};

}  // namespace core::zendra::content::old::part

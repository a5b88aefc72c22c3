#pragma once

// The buyer (consignee) title of a Torg-12 goods waybill.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/content/common/attorney.h"
#include "core/content/common/official.h"
#include "core/content/common/signer.h"
#include "foundation/core/utils/datetime.h"

namespace core::zendra::content::old {

// The presence bits tell whether the additional information and the receipt
// date were given. Parts are never null.
class Torg12BuyerTitle {
 public:
  static constexpr std::uint32_t kAdditionalInfo = 0x1;
  static constexpr std::uint32_t kShipmentReceiptDate = 0x2;

  // Bytes that do not parse raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; converter
  // errors propagate and the half-read title is dropped.
  static std::unique_ptr<Torg12BuyerTitle> FromXml(const void* data, std::size_t size);
  void ReadXml(const void* data, std::size_t size);

  std::uint32_t GetPresence() const { return presence; }
  const core::utils::DateTime& GetShipmentReceiptDate() const { return ShipmentReceiptDate; }
  const std::string& GetAdditionalInfo() const { return AdditionalInfo; }
  const std::shared_ptr<common::Official>& GetAccepter() const { return Accepter; }
  const std::shared_ptr<common::Official>& GetReceiver() const { return Receiver; }
  const std::shared_ptr<part::Attorney>& GetAttorney() const { return Attorney; }
  const std::shared_ptr<common::Signer>& GetSigner() const { return Signer; }

  void SetAdditionalInfo(std::string text) {
    AdditionalInfo = std::move(text);
    presence |= kAdditionalInfo;
  }
  void SetShipmentReceiptDate(const core::utils::DateTime& date) {
    ShipmentReceiptDate = date;
    presence |= kShipmentReceiptDate;
  }

 private:
  std::uint32_t presence = 0;
  core::utils::DateTime ShipmentReceiptDate;
  std::string AdditionalInfo;
  std::shared_ptr<common::Official> Accepter = std::make_shared<common::Official>();
  std::shared_ptr<common::Official> Receiver = std::make_shared<common::Official>();
  std::shared_ptr<part::Attorney> Attorney = std::make_shared<part::Attorney>();
  std::shared_ptr<common::Signer> Signer = std::make_shared<common::Signer>();
};

}  // namespace core::zendra::content::old

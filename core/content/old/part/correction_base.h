#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class CorrectionBase;
}

namespace core::zendra::content::old::part {

// A document on which a universal correction document is based. A field
// counts only with its bit; the additional information has none and counts
// when it is not empty.
class CorrectionBase {
 public:
  static constexpr std::uint32_t kBaseDocumentName = 0x1;
  static constexpr std::uint32_t kBaseDocumentNumber = 0x2;
  static constexpr std::uint32_t kBaseDocumentDate = 0x4;

  const std::string& GetBaseDocumentName() const { return BaseDocumentName; }
  const std::string& GetBaseDocumentNumber() const { return BaseDocumentNumber; }
  const core::utils::DateTime& GetBaseDocumentDate() const { return BaseDocumentDate; }
  const std::string& GetAdditionalInfo() const { return AdditionalInfo; }
  void SetBaseDocumentName(std::string text) {
    BaseDocumentName = std::move(text);
    presence |= kBaseDocumentName;
  }
  void SetBaseDocumentNumber(std::string text) {
    BaseDocumentNumber = std::move(text);
    presence |= kBaseDocumentNumber;
  }
  void SetBaseDocumentDate(const core::utils::DateTime& date) {
    BaseDocumentDate = date;
    presence |= kBaseDocumentDate;
  }
  void SetAdditionalInfo(std::string text) { AdditionalInfo = std::move(text); }

  // Each present field with its bit; the date is read as UTC.
  static void FromProto(const Zendra::Api::Proto::Invoicing::CorrectionBase& message, CorrectionBase& base);
  // The name always, number and date (dd.MM.yyyy) when their bits are set,
  // the additional information when not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::CorrectionBase& message) const;

  std::string BaseDocumentName;
  std::string BaseDocumentNumber;
  core::utils::DateTime BaseDocumentDate;
  std::string AdditionalInfo;
  std::uint32_t presence = 0;
};

}  // namespace core::zendra::content::old::part

#pragma once

#include <cstdint>

#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TransferBase;
}

namespace core::zendra::content::old::part {

// A document on whose grounds a universal transfer document transfers
// something; converted as a ground of the other newer titles is.
class TransferBase {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(DocumentName, 0x1)
  ZENDRA_PRESENT_TEXT(DocumentNumber, 0x2)
  ZENDRA_PRESENT_DATE(DocumentDate, 0x4)
  ZENDRA_PRESENT_TEXT(DocumentInfo, 0x8)

 public:
  static void FromProto(const Zendra::Api::Proto::Invoicing::TransferBase& message, TransferBase& base);
  void ToProto(Zendra::Api::Proto::Invoicing::TransferBase& message) const;
};

}  // namespace core::zendra::content::old::part

#pragma once

#include <cstdint>

#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class Waybill;
}

namespace core::zendra::content::old::part {

// A waybill named by the transfer information of a newer title.
class Waybill {
 public:
  std::uint32_t presence = 0;
  ZENDRA_PRESENT_TEXT(DocumentNumber, 0x1)
  ZENDRA_PRESENT_DATE(DocumentDate, 0x2)

 public:
  static void FromProto(const Zendra::Api::Proto::Invoicing::Waybill& message, Waybill& waybill);
  void ToProto(Zendra::Api::Proto::Invoicing::Waybill& message) const;
};

}  // namespace core::zendra::content::old::part

#pragma once

#include <string>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class PaymentDocumentInfo;
}

namespace core::zendra::content::old::part {

// A payment document named by an invoice or a transfer document.
struct PaymentDocument {
  // Both fields always: a missing date gives 0001-01-01, a missing number "".
  static void FromProto(const Zendra::Api::Proto::Invoicing::PaymentDocumentInfo& message, PaymentDocument& document);
  // The date as dd.MM.yyyy unless empty (a year before 1970); the number
  // unless empty.
  void ToProto(Zendra::Api::Proto::Invoicing::PaymentDocumentInfo& message) const;

  core::utils::DateTime Date;
  std::string Number;
};

}  // namespace core::zendra::content::old::part

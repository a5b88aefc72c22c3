/*
 * Converts a payment document to and from its message. Reading takes both fields as they are;
 * writing skips the empty ones.
 */
#include "core/content/common/payment_document.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void PaymentDocument::FromProto(const Zendra::Api::Proto::Invoicing::PaymentDocumentInfo& message,
                                PaymentDocument& document) {
  // The date is parsed with the unspecified kind.
  document.Date = core::utils::DateTime(message.date(), core::utils::DateTime::kUnspecified);
  document.Number = message.number();
}

void PaymentDocument::ToProto(Zendra::Api::Proto::Invoicing::PaymentDocumentInfo& message) const {
  if (!Date.IsEmpty()) message.set_date(Date.ToString());
  if (!Number.empty()) message.set_number(Number);
}

}  // namespace core::zendra::content::old::part

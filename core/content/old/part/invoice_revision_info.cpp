/*
 * Moves one invoice revision between the service's message and the struct. The presence bits, not
 * the field values, decide what ToProto writes.
 */
#include "core/content/old/part/invoice_revision_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void InvoiceRevisionInfo::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceRevisionInfo& message,
                                    InvoiceRevisionInfo& info) {
  // FromProto sets fields only through the setters, and only for fields the message has. An absent
  // field leaves the struct's earlier value and bit as they were.
  if (message.has_revisiondate())
    info.SetRevisionDate(core::utils::DateTime(message.revisiondate(), core::utils::DateTime::kUnspecified));
  if (message.has_revisionnumber()) info.SetRevisionNumber(message.revisionnumber());
}

void InvoiceRevisionInfo::ToProto(Zendra::Api::Proto::Invoicing::InvoiceRevisionInfo& message) const {
  if (presence & kRevisionDate) message.set_revisiondate(RevisionDate.ToString());
  if (presence & kRevisionNumber) message.set_revisionnumber(RevisionNumber);
}

}  // namespace core::zendra::content::old::part

/*
 * Converts the reference to a corrected document between its proto message and the struct.
 * FromProto goes through the setters, so each field present in the message turns on its bit, and
 * ToProto writes only the fields whose bit is on. Revisions are appended and converted in order by
 * their own FromProto and ToProto.
 */
#include "core/content/old/part/invoice_for_correction_info.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

std::shared_ptr<InvoiceRevisionInfo> InvoiceForCorrectionInfo::AddInvoiceRevision() {
  return InvoiceRevisions.emplace_back(std::make_shared<InvoiceRevisionInfo>());
}

void InvoiceForCorrectionInfo::FromProto(const Zendra::Api::Proto::Invoicing::InvoiceForCorrectionInfo& message,
                                         InvoiceForCorrectionInfo& info) {
  if (message.has_invoicedate())
    info.SetInvoiceDate(core::utils::DateTime(message.invoicedate(), core::utils::DateTime::kUnspecified));
  if (message.has_invoicenumber()) info.SetInvoiceNumber(message.invoicenumber());
  // Revisions are appended after any already held, so a second FromProto duplicates them.
  for (const auto& revision : message.invoicerevisions())
    InvoiceRevisionInfo::FromProto(revision, *info.AddInvoiceRevision());
}

void InvoiceForCorrectionInfo::ToProto(Zendra::Api::Proto::Invoicing::InvoiceForCorrectionInfo& message) const {
  if (presence & kInvoiceDate) message.set_invoicedate(InvoiceDate.ToString());
  if (presence & kInvoiceNumber) message.set_invoicenumber(InvoiceNumber);
  for (const auto& revision : InvoiceRevisions) revision->ToProto(*message.add_invoicerevisions());
}

}  // namespace core::zendra::content::old::part

/*
 * Copies a correction base to and from its proto message. On the way in, the setters set the
 * presence bits. On the way out, those bits decide which optional fields are written.
 */
#include "core/content/old/part/correction_base.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void CorrectionBase::FromProto(const Zendra::Api::Proto::Invoicing::CorrectionBase& message, CorrectionBase& base) {
  if (message.has_basedocumentname()) base.SetBaseDocumentName(message.basedocumentname());
  if (message.has_basedocumentnumber()) base.SetBaseDocumentNumber(message.basedocumentnumber());
  // The date text is read as UTC, and ToProto writes it back through DateTime::ToString.
  if (message.has_basedocumentdate())
    base.SetBaseDocumentDate(core::utils::DateTime(message.basedocumentdate(), core::utils::DateTime::kUtc));
  if (message.has_additionalinfo()) base.SetAdditionalInfo(message.additionalinfo());
}

void CorrectionBase::ToProto(Zendra::Api::Proto::Invoicing::CorrectionBase& message) const {
  // The name goes out without checking its bit, as an empty text if it was never set.
  message.set_basedocumentname(BaseDocumentName);
  if (presence & kBaseDocumentNumber) message.set_basedocumentnumber(BaseDocumentNumber);
  if (presence & kBaseDocumentDate) message.set_basedocumentdate(BaseDocumentDate.ToString());
  // Additional info has no bit, so an empty text set on purpose looks the same as one never set.
  if (!AdditionalInfo.empty()) message.set_additionalinfo(AdditionalInfo);
}

}  // namespace core::zendra::content::old::part

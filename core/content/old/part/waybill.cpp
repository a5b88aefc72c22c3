/*
 * Converts a waybill reference, one number text and one date, to and from its message through the
 * shared presence helpers and the two one-row field tables below.
 */
#include "core/content/old/part/waybill.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using Message = Zendra::Api::Proto::Invoicing::Waybill;

const utils::TextField<Waybill, Message> kTexts[] = {
    ZENDRA_FIELD(Waybill, Message, DocumentNumber, documentnumber),
};
const utils::DateField<Waybill, Message> kDates[] = {
    ZENDRA_FIELD(Waybill, Message, DocumentDate, documentdate),
};

}  // namespace

// As in the other parts, the date is read with kUnspecified passed to ReadPresent.
void Waybill::FromProto(const Message& message, Waybill& waybill) {
  utils::ReadPresent(message, waybill, kTexts);
  utils::ReadPresent(message, waybill, kDates, core::utils::DateTime::kUnspecified);
}

void Waybill::ToProto(Message& message) const {
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
}

}  // namespace core::zendra::content::old::part

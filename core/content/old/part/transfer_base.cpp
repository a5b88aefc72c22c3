/*
 * Converts a transfer ground to and from its message. The three texts and the one date are listed
 * in tables that ReadPresent and WritePresent walk, so a field missing from these tables is
 * neither read nor written.
 */
#include "core/content/old/part/transfer_base.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

using Message = Zendra::Api::Proto::Invoicing::TransferBase;

const utils::TextField<TransferBase, Message> kTexts[] = {
    ZENDRA_FIELD(TransferBase, Message, DocumentName, documentname),
    ZENDRA_FIELD(TransferBase, Message, DocumentNumber, documentnumber),
    ZENDRA_FIELD(TransferBase, Message, DocumentInfo, documentinfo),
};
const utils::DateField<TransferBase, Message> kDates[] = {
    ZENDRA_FIELD(TransferBase, Message, DocumentDate, documentdate),
};

}  // namespace

// As in the sibling parts, dates are read with DateTime::kUnspecified passed to ReadPresent.
void TransferBase::FromProto(const Message& message, TransferBase& base) {
  utils::ReadPresent(message, base, kTexts);
  utils::ReadPresent(message, base, kDates, core::utils::DateTime::kUnspecified);
}

void TransferBase::ToProto(Message& message) const {
  utils::WritePresent(*this, message, kTexts);
  utils::WritePresent(*this, message, kDates);
}

}  // namespace core::zendra::content::old::part

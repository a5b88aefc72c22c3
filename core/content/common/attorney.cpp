/*
 * Checks whether a power of attorney holds anything and writes what it holds into its protobuf
 * message, leaving unset every message field whose value is absent or empty.
 */
#include "core/content/common/attorney.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

bool Attorney::IsEmpty() const {
  return Date.IsEmpty() && !Number && !IssuerOrganizationName && !IssuerAdditionalInfo && !RecipientAdditionalInfo &&
         Issuer->IsEmpty() && Recipient->IsEmpty();
}

void Attorney::ToProto(Zendra::Api::Proto::Invoicing::Attorney& message) const {
  if (!Date.IsEmpty()) message.set_date(Date.ToString());
  if (Number) message.set_number(*Number);
  if (IssuerOrganizationName) message.set_issuerorganizationname(*IssuerOrganizationName);
  if (IssuerAdditionalInfo) message.set_issueradditionalinfo(*IssuerAdditionalInfo);
  if (RecipientAdditionalInfo) message.set_recipientadditionalinfo(*RecipientAdditionalInfo);
  // mutable_issuer creates the submessage, so the emptiness check keeps an empty issuer, and below
  // an empty recipient, out of the message.
  if (!Issuer->IsEmpty()) Issuer->ToProto(*message.mutable_issuer());
  if (!Recipient->IsEmpty()) Recipient->ToProto(*message.mutable_recipient());
}

}  // namespace core::zendra::content::old::part

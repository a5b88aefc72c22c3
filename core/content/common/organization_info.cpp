/*
 * Tests and serializes the organization details of the older titles. A text goes into the message
 * only when it is non-empty, and the sole-proprietor flag decides whether Kpp and Okopf count at
 * all.
 */
#include "core/content/common/organization_info.h"

#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

// Calls the setter only for a non-empty text, so an empty field stays unset in the message.
template <typename Setter>
void WriteIfFilled(const std::string& text, Setter set) {
  if (!text.empty()) set(text);
}

}  // namespace

bool OrganizationInfo::IsEmpty() const {
  // For a sole proprietor, Kpp and Okopf are ignored: a sole proprietor with only Kpp filled still
  // counts as empty.
  return Name.empty() && Inn.empty() && BankAccountNumber.empty() && BankName.empty() && BankId.empty() &&
         Phone.empty() && Fax.empty() && Okpo.empty() && Address->IsEmpty() &&
         (IsSoleProprietor || (Kpp.empty() && Okopf.empty()));
}

void OrganizationInfo::ToProto(Zendra::Api::Proto::Invoicing::OrganizationInfo& message) const {
  using Text = const std::string&;
  WriteIfFilled(Name, [&](Text text) { message.set_name(text); });
  WriteIfFilled(Inn, [&](Text text) { message.set_inn(text); });
  WriteIfFilled(Okpo, [&](Text text) { message.set_okpo(text); });
  WriteIfFilled(Okdp, [&](Text text) { message.set_okdp(text); });
  WriteIfFilled(Phone, [&](Text text) { message.set_phone(text); });
  WriteIfFilled(Fax, [&](Text text) { message.set_fax(text); });
  WriteIfFilled(BankAccountNumber, [&](Text text) { message.set_bankaccountnumber(text); });
  WriteIfFilled(BankName, [&](Text text) { message.set_bankname(text); });
  WriteIfFilled(BankId, [&](Text text) { message.set_bankid(text); });
  WriteIfFilled(Department, [&](Text text) { message.set_department(text); });
  WriteIfFilled(FnsParticipantId, [&](Text text) { message.set_fnsparticipantid(text); });
  if (!IsSoleProprietor) {
    WriteIfFilled(Kpp, [&](Text text) { message.set_kpp(text); });
    WriteIfFilled(Okopf, [&](Text text) { message.set_okopf(text); });
  }
  // Written even when false, so the message always carries the flag.
  message.set_issoleproprietor(IsSoleProprietor);
  // An empty address leaves the address submessage unset.
  if (!Address->IsEmpty()) Address->ToProto(*message.mutable_address());
}

}  // namespace core::zendra::content::old::part

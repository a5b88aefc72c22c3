/*
 * Converts the newer titles' organization details to and from their protobuf message. A table of
 * 18 text fields pairs each member pointer with its presence bit and the message's has, get and
 * set accessors, so both directions loop over one list instead of repeating each field. The type
 * and the address are handled outside the table: the type is always written, and the address only
 * when it is not empty.
 */
#include "core/content/common/extended_organization_info.h"

#include "core/content/closed_enum.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/invoicing/organizations/organizations.pb.h"

namespace core::zendra::content::old::part {

namespace organizations = Zendra::Api::Proto::Invoicing::Organizations;

namespace {

using Message = organizations::ExtendedOrganizationInfo;

// One text field of the part and of its message.
struct TextField {
  // The presence bit that FromProto sets and ToProto tests for this field.
  std::uint32_t bit;
  // Pointer to the std::string member, applied as info.*member or this->*member.
  std::string ExtendedOrganizationInfo::*member;
  bool (*has)(const Message&);
  const std::string& (*get)(const Message&);
  void (*set)(Message&, const std::string&);
};

// Token pasting builds each entry, for example Inn, inn giving kInn,
// &ExtendedOrganizationInfo::Inn, has_inn(), inn() and set_inn().
#define ZENDRA_TEXT_FIELD(Name, lower)                                                          \
  TextField {                                                                                  \
    ExtendedOrganizationInfo::k##Name, &ExtendedOrganizationInfo::Name,                        \
        [](const Message& m) { return m.has_##lower(); },                                      \
        [](const Message& m) -> const std::string& { return m.lower(); },                      \
        [](Message& m, const std::string& text) { m.set_##lower(text); }                       \
  }

// In field-number order.
const TextField kTextFields[] = {
    ZENDRA_TEXT_FIELD(BoxId, boxid),
    ZENDRA_TEXT_FIELD(Name, name),
    ZENDRA_TEXT_FIELD(Inn, inn),
    ZENDRA_TEXT_FIELD(Kpp, kpp),
    ZENDRA_TEXT_FIELD(FnsParticipantId, fnsparticipantid),
    ZENDRA_TEXT_FIELD(Okopf, okopf),
    ZENDRA_TEXT_FIELD(Okpo, okpo),
    ZENDRA_TEXT_FIELD(Okdp, okdp),
    ZENDRA_TEXT_FIELD(Phone, phone),
    ZENDRA_TEXT_FIELD(Email, email),
    ZENDRA_TEXT_FIELD(CorrespondentAccount, correspondentaccount),
    ZENDRA_TEXT_FIELD(BankAccountNumber, bankaccountnumber),
    ZENDRA_TEXT_FIELD(BankName, bankname),
    ZENDRA_TEXT_FIELD(BankId, bankid),
    ZENDRA_TEXT_FIELD(Department, department),
    ZENDRA_TEXT_FIELD(AdditionalInfo, additionalinfo),
    ZENDRA_TEXT_FIELD(OrganizationOrPersonInfo, organizationorpersoninfo),
    ZENDRA_TEXT_FIELD(IndividualEntityRegistrationCertificate, individualentityregistrationcertificate),
};

#undef ZENDRA_TEXT_FIELD

}  // namespace

bool ExtendedOrganizationInfo::IsEmpty() const { return presence == 0 && Address->IsEmpty(); }

void ExtendedOrganizationInfo::FromProto(const Message& message, ExtendedOrganizationInfo& info) {
  // Sets both the text and its bit through the private Set, so a present empty field still counts
  // as present.
  for (const TextField& field : kTextFields)
    if (field.has(message)) info.Set(info.*field.member, field.bit, field.get(message));
  // Runs whether or not the message sets the type, so after any FromProto the kType bit is set and
  // IsEmpty returns false.
  info.SetType(message.type());
  // Replaces the pointer rather than filling the old object, so a copy of the old pointer held
  // elsewhere keeps the old address.
  if (message.has_address()) info.Address = common::Address::FromProto(message.address());
}

void ExtendedOrganizationInfo::ToProto(Message& message) const {
  // Converted before any write, so a rejected type leaves the message untouched.
  const auto type = ToClosedEnum<organizations::OrganizationType>(Type, organizations::OrganizationType_IsValid);
  for (const TextField& field : kTextFields)
    if (presence & field.bit) field.set(message, this->*field.member);
  message.set_type(type);
  if (!Address->IsEmpty()) Address->ToProto(*message.mutable_address());
}

}  // namespace core::zendra::content::old::part

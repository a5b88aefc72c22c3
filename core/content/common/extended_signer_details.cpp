/*
 * Converts signer details to and from the full and the to-post protobuf messages. Reading copies
 * each field the message has over the defaults set in the header. Both writers go through
 * WriteShared, which checks all three enums first and then sets the texts the two message types
 * share; ToProto then adds the name, INN and organization name.
 */
#include "core/content/common/extended_signer_details.h"

#include "core/content/closed_enum.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::common {

namespace signers = Zendra::Api::Proto::Invoicing::Signers;

namespace {

// A present field engages the member even when its text is empty.
void CopyIfPresent(bool present, const std::string& text, std::optional<std::string>& into) {
  if (present) into = text;
}

// The setter is a lambda, so one helper serves any message type and field.
template <typename Setter>
void WriteIfEngaged(const std::optional<std::string>& text, Setter set) {
  if (text) set(*text);
}

// Holds the three converted enums so that WriteShared can check them all before writing anything.
struct CheckedEnums {
  signers::SignerType type;
  signers::SignerPowers powers;
  signers::SignerStatus status;
};

// Each conversion is given its enum's IsValid check; an invalid value stops the build of the
// result, so no field of the message is set yet.
CheckedEnums Checked(const ExtendedSignerDetails& details) {
  return {ToClosedEnum<signers::SignerType>(details.SignerType, signers::SignerType_IsValid),
          ToClosedEnum<signers::SignerPowers>(details.Powers, signers::SignerPowers_IsValid),
          ToClosedEnum<signers::SignerStatus>(details.Status, signers::SignerStatus_IsValid)};
}

// The fields that the details and the details to post share; the enums are
// checked before anything is written.
template <class Message>
void WriteShared(const ExtendedSignerDetails& details, Message& message) {
  // Done first: a rejected enum leaves the message as it was.
  const CheckedEnums enums = Checked(details);
  WriteIfEngaged(details.JobTitle, [&](const std::string& text) { message.set_jobtitle(text); });
  WriteIfEngaged(details.RegistrationCertificate,
                 [&](const std::string& text) { message.set_registrationcertificate(text); });
  WriteIfEngaged(details.SignerInfo, [&](const std::string& text) { message.set_signerinfo(text); });
  WriteIfEngaged(details.PowersBase, [&](const std::string& text) { message.set_powersbase(text); });
  WriteIfEngaged(details.OrganizationPowersBase,
                 [&](const std::string& text) { message.set_organizationpowersbase(text); });
  // The enums are always written, defaults included, unlike the texts, which are written only when
  // engaged.
  message.set_signertype(enums.type);
  message.set_powers(enums.powers);
  message.set_status(enums.status);
}

}  // namespace

// The member initializers run first, so FullName is already a new object and each absent field
// keeps its default, for example Status 1.
ExtendedSignerDetails::ExtendedSignerDetails(const signers::ExtendedSignerDetails& message) {
  CopyIfPresent(message.has_surname(), message.surname(), FullName->Surname);
  CopyIfPresent(message.has_firstname(), message.firstname(), FullName->FirstName);
  CopyIfPresent(message.has_patronymic(), message.patronymic(), FullName->Patronymic);
  CopyIfPresent(message.has_jobtitle(), message.jobtitle(), JobTitle);
  CopyIfPresent(message.has_inn(), message.inn(), Inn);
  CopyIfPresent(message.has_registrationcertificate(), message.registrationcertificate(), RegistrationCertificate);
  CopyIfPresent(message.has_organizationname(), message.organizationname(), OrganizationName);
  CopyIfPresent(message.has_signerinfo(), message.signerinfo(), SignerInfo);
  CopyIfPresent(message.has_powersbase(), message.powersbase(), PowersBase);
  CopyIfPresent(message.has_organizationpowersbase(), message.organizationpowersbase(), OrganizationPowersBase);
  // The message enum is stored as a plain int32, so any value the message carries is kept and is
  // checked only on the way back out.
  if (message.has_status()) Status = message.status();
  if (message.has_signertype()) SignerType = message.signertype();
  if (message.has_powers()) Powers = message.powers();
}

// Each call returns a new object, so a caller that replaces a SignerDetails pointer drops any link
// to the old details.
std::shared_ptr<ExtendedSignerDetails> ExtendedSignerDetails::FromProto(const signers::ExtendedSignerDetails& message) {
  return std::make_shared<ExtendedSignerDetails>(message);
}

void ExtendedSignerDetails::ToProto(signers::ExtendedSignerDetails& message) const {
  // Runs first, so the enum check precedes every write, including the name parts below.
  WriteShared(*this, message);
  WriteIfEngaged(FullName->Surname, [&](const std::string& text) { message.set_surname(text); });
  WriteIfEngaged(FullName->FirstName, [&](const std::string& text) { message.set_firstname(text); });
  WriteIfEngaged(FullName->Patronymic, [&](const std::string& text) { message.set_patronymic(text); });
  WriteIfEngaged(Inn, [&](const std::string& text) { message.set_inn(text); });
  WriteIfEngaged(OrganizationName, [&](const std::string& text) { message.set_organizationname(text); });
}

// The to-post message gets only the shared fields; the name, INN and organization name are not
// written.
void ExtendedSignerDetails::ToPostProto(signers::ExtendedSignerDetailsToPost& message) const {
  WriteShared(*this, message);
}

}  // namespace core::zendra::content::common

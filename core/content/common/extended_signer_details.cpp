#include "core/content/common/extended_signer_details.h"

#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::content::common {

namespace {

void CopyIfPresent(bool present, const std::string& text, std::optional<std::string>& into) {
  if (present) into = text;
}

}  // namespace

ExtendedSignerDetails::ExtendedSignerDetails(const Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetails& message)
    : SignerType(message.signertype()), Powers(message.powers()), Status(message.status()) {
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
}

}  // namespace core::zendra::content::common

// The employees' powers of attorney, the extended signer details and the
// certificate's standing with the service: one request and one reply each,
// on the caller's thread.

#include <memory>
#include <string>
#include <utility>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/content/common/extended_signer_details.h"
#include "core/domain/box/box.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/user/user.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::api {

namespace {

namespace employees = Zendra::Api::Proto::Employees::PowersOfAttorney;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

// Title types that GetExtendedSignerDetails refuses before any request is sent.
constexpr int kAbsentTitle = -1;
constexpr int kUnknownTitle = 14;

// Turns a null certificate into E_ZENDRA_CLIENT_CERT_EMPTY and otherwise returns a reference to
// it. GetExtendedSignerDetails, CanSendInvoice and SendFnsRegistrationMessage all call it first.
const utils::crypto::Certificate& RequireCertificate(const std::shared_ptr<utils::crypto::Certificate>& certificate) {
  if (!certificate) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_CERT_EMPTY);
  return *certificate;
}

}  // namespace

// Links the power of attorney, identified by its registration number and issuer INN, to the user
// in this box, and returns the service's record of it.
employees::EmployeePowerOfAttorney BoxContext::AddEmployeePowerOfAttorney(const user::User& user,
                                                                          const power_of_attorney::POAId& id) {
  return ParseReply<employees::EmployeePowerOfAttorney>(
      api->AddEmployeePowerOfAttorney(GetBox()->GetBoxId(), user.id, id.registrationNumber, id.issuerInn));
}

void BoxContext::DeleteEmployeePowerOfAttorney(const std::shared_ptr<user::User>& user,
                                               const power_of_attorney::POAId& id) {
  // A null user throws the generic client error before any request is sent; the methods that take
  // a User reference have no such case.
  if (!user) throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR);
  CheckReply(api->DeleteEmployeePowerOfAttorney(GetBox()->GetBoxId(), user->id, id.registrationNumber, id.issuerInn));
}

employees::EmployeePowerOfAttorney BoxContext::UpdateEmployeePowerOfAttorney(const user::User& user,
                                                                             const power_of_attorney::POAId& id,
                                                                             bool isDefault) {
  employees::EmployeePowerOfAttorneyToUpdate update;
  // The request carries only the isDefault patch, so that flag is the only change asked for.
  update.mutable_isdefaultpatch()->set_isdefault(isDefault);
  return ParseReply<employees::EmployeePowerOfAttorney>(api->UpdateEmployeePowerOfAttorney(
      std::move(update), GetBox()->GetBoxId(), user.id, id.registrationNumber, id.issuerInn));
}

employees::EmployeePowerOfAttorneyList BoxContext::GetEmployeePowersOfAttorney(const user::User& user,
                                                                               bool onlyActual) {
  // onlyActual is passed through unchanged for the service to apply.
  return ParseReply<employees::EmployeePowerOfAttorneyList>(
      api->GetEmployeePowersOfAttorney(GetBox()->GetBoxId(), user.id, onlyActual));
}

content::common::ExtendedSignerDetails BoxContext::GetExtendedSignerDetails(
    const std::shared_ptr<utils::crypto::Certificate>& certificate, int documentTitleType) {
  const auto& signer = RequireCertificate(certificate);
  // The certificate is checked first, so a null certificate is reported even when the title type
  // is also refused.
  if (documentTitleType == kAbsentTitle || documentTitleType == kUnknownTitle)
    throw utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE);
  return content::common::ExtendedSignerDetails(ParseReply<signers::ExtendedSignerDetails>(
      api->GetExtendedSignerDetails(GetBox()->GetBoxId(), signer.GetThumbprint(), documentTitleType)));
}

void BoxContext::PostExtendedSignerDetails(signers::ExtendedSignerDetailsToPost details, std::string_view thumbprint,
                                           int documentTitleType) {
  // The thumbprint is taken as given; no certificate is checked on this path.
  CheckReply(api->PostExtendedSignerDetails(std::move(details), GetBox()->GetBoxId(), thumbprint, documentTitleType));
}

// Returns an empty string when the service permits sending invoices and its error text otherwise.
// A 403 reply with an empty body returns "HTTP error 403".
std::string BoxContext::CanSendInvoice(const std::shared_ptr<utils::crypto::Certificate>& certificate) {
  const auto reply = api->CanSendInvoice(RequireCertificate(certificate).GetRawData(), GetBox()->GetBoxId());
  auto text = ReadReplyErrorText(reply);
  // An empty text means permission, so a refusal without a body must not
  // read as one.
  if (reply.status != 200 && text.empty()) text = "HTTP error " + std::to_string(reply.status);
  return text;
}

void BoxContext::SendFnsRegistrationMessage(const std::shared_ptr<utils::crypto::Certificate>& certificate) {
  Zendra::Api::Proto::Invoicing::FnsRegistrationMessageInfo message;
  const auto der = RequireCertificate(certificate).GetRawData();
  // The certificate's raw bytes become the only entry in the message's certificate list.
  message.add_certificates(reinterpret_cast<const char*>(der.data()), der.size());
  CheckReply(api->SendFnsRegistrationMessage(std::move(message), GetBox()->GetBoxId()));
}

}  // namespace core::zendra::api

// Employee powers of attorney, invoices, the tax-service registration and
// the signer details: the defaults of the employee and the certificate, then
// one call of the box context.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/employee_power_of_attorney.h"
#include "core/api/extended_signer_details_to_set.h"
#include "core/content/common/extended_signer_details.h"
#include "core/domain/user/employee.h"
#include "core/names/signer_names.h"
#include "zendra/api/proto/employees/powers_of_attorney/employee_powers_of_attorney.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace core::zendra::api {

namespace {

// A null employee means the context's own employee. The result is that employee's user.
std::shared_ptr<user::User> UserOf(const BoxContext& context, std::shared_ptr<user::employee::EmployeeV2> employee) {
  if (!employee) employee = context.GetMyEmployee();
  return employee->user;
}

// A null certificate is replaced by the context's certificate.
std::shared_ptr<utils::crypto::Certificate> OrSessions(const BoxContext& context,
                                                       std::shared_ptr<utils::crypto::Certificate> certificate) {
  return certificate ? std::move(certificate) : context.GetCertificate();
}

}  // namespace

// The reply, the context and the same user are kept in the returned object.
BoxOperations::EmployeePowerOfAttorneyPtr BoxOperations::AddEmployeePowerOfAttorney(
    const power_of_attorney::POAId& id, std::shared_ptr<user::employee::EmployeeV2> employee) const {
  auto user = UserOf(*context, std::move(employee));
  const auto reply = context->AddEmployeePowerOfAttorney(*user, id);
  return std::make_shared<power_of_attorney::EmployeePowerOfAttorney>(reply, context, std::move(user));
}

// Any non-zero isDefault is sent as true.
BoxOperations::EmployeePowerOfAttorneyPtr BoxOperations::UpdateEmployeePowerOfAttorney(
    const power_of_attorney::POAId& id, std::int32_t isDefault,
    std::shared_ptr<user::employee::EmployeeV2> employee) const {
  auto user = UserOf(*context, std::move(employee));
  const auto reply = context->UpdateEmployeePowerOfAttorney(*user, id, isDefault != 0);
  return std::make_shared<power_of_attorney::EmployeePowerOfAttorney>(reply, context, std::move(user));
}

// Unlike the other calls, this one passes the user pointer itself to the context.
void BoxOperations::DeleteEmployeePowerOfAttorney(const power_of_attorney::POAId& id,
                                                  std::shared_ptr<user::employee::EmployeeV2> employee) const {
  context->DeleteEmployeePowerOfAttorney(UserOf(*context, std::move(employee)), id);
}

// Every returned object shares the one user resolved here. The vector is reserved to the size of
// the reply.
std::vector<BoxOperations::EmployeePowerOfAttorneyPtr> BoxOperations::GetEmployeePowersOfAttorney(
    std::shared_ptr<user::employee::EmployeeV2> employee, bool onlyActual) const {
  const auto user = UserOf(*context, std::move(employee));
  const auto list = context->GetEmployeePowersOfAttorney(*user, onlyActual);
  std::vector<EmployeePowerOfAttorneyPtr> result;
  result.reserve(list.powersofattorney_size());
  for (const auto& item : list.powersofattorney())
    result.push_back(std::make_shared<power_of_attorney::EmployeePowerOfAttorney>(item, context, user));
  return result;
}

// The context's answer is returned as it comes.
std::string BoxOperations::CanSendInvoice(std::shared_ptr<utils::crypto::Certificate> certificate) const {
  return context->CanSendInvoice(OrSessions(*context, std::move(certificate)));
}

void BoxOperations::SendFnsRegistrationMessage(std::shared_ptr<utils::crypto::Certificate> certificate) const {
  context->SendFnsRegistrationMessage(OrSessions(*context, std::move(certificate)));
}

content::common::ExtendedSignerDetails BoxOperations::GetExtendedSignerDetails(
    const std::string& documentTitleType, std::shared_ptr<utils::crypto::Certificate> certificate) const {
  // The certificate is resolved before the title type is converted.
  certificate = OrSessions(*context, std::move(certificate));
  // The title type name goes through EnumFromStringOrThrow, and the context receives its int
  // value.
  const auto titleType = EnumFromStringOrThrow<DocumentTitleType>(documentTitleType);
  return context->GetExtendedSignerDetails(certificate, static_cast<int>(titleType));
}

// The request fills the proto, but its thumbprint and title type are passed to the context
// separately.
void BoxOperations::PostExtendedSignerDetails(const ExtendedSignerDetailsToSet& request) const {
  Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost message;
  request.ToProto(message);
  context->PostExtendedSignerDetails(std::move(message), request.CertificateThumbprint,
                                     request.GetDocumentTitleType());
}

}  // namespace core::zendra::api

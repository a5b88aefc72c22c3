/*
 * Reads and writes the two person parts, Employee and OtherIssuer, from and to their protobuf
 * messages. Each text goes through its optional member: a field the message has engages the
 * member, and an engaged member is written back. The name parts go through two templates shared by
 * both message types, which work on the part's own FullName object. FromProto only adds to what
 * the part already holds and never clears a member.
 */
#include "core/content/common/employee.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

namespace {

namespace invoicing = Zendra::Api::Proto::Invoicing;

// The name parts of both messages, which number them differently.
template <typename Message>
void ReadName(const Message& message, common::FullName& name) {
  // A name part the message lacks keeps the value it had before, so reading into a reused name can
  // mix old and new parts.
  if (message.has_surname()) name.SetSurname(message.surname());
  if (message.has_firstname()) name.SetFirstName(message.firstname());
  if (message.has_patronymic()) name.SetPatronymic(message.patronymic());
}

// An engaged empty part is still written, so the message then has that field as an empty string.
template <typename Message>
void WriteName(const common::FullName& name, Message& message) {
  if (name.Surname) message.set_surname(*name.Surname);
  if (name.FirstName) message.set_firstname(*name.FirstName);
  if (name.Patronymic) message.set_patronymic(*name.Patronymic);
}

}  // namespace

// FullName is dereferenced here and below, so it must never be reset to null.
bool Employee::IsEmpty() const { return !EmployeePosition && !EmployeeInfo && !EmployeeBase && FullName->IsEmpty(); }

void Employee::FromProto(const invoicing::Employee& message, Employee& employee) {
  if (message.has_employeeposition()) employee.SetEmployeePosition(message.employeeposition());
  if (message.has_employeeinfo()) employee.SetEmployeeInfo(message.employeeinfo());
  if (message.has_employeebase()) employee.SetEmployeeBase(message.employeebase());
  // Writes into the shared name object in place, so every holder of this pointer sees the new
  // parts.
  ReadName(message, *employee.FullName);
}

void Employee::ToProto(invoicing::Employee& message) const {
  if (EmployeePosition) message.set_employeeposition(*EmployeePosition);
  if (EmployeeInfo) message.set_employeeinfo(*EmployeeInfo);
  if (EmployeeBase) message.set_employeebase(*EmployeeBase);
  WriteName(*FullName, message);
}

// Same rule as Employee, with two more organization texts.
bool OtherIssuer::IsEmpty() const {
  return !EmployeePosition && !EmployeeInfo && !OrganizationName && !OrganizationBase && !EmployeeBase &&
         FullName->IsEmpty();
}

void OtherIssuer::FromProto(const invoicing::OtherIssuer& message, OtherIssuer& issuer) {
  if (message.has_employeeposition()) issuer.SetEmployeePosition(message.employeeposition());
  if (message.has_employeeinfo()) issuer.SetEmployeeInfo(message.employeeinfo());
  if (message.has_organizationname()) issuer.SetOrganizationName(message.organizationname());
  if (message.has_organizationbase()) issuer.SetOrganizationBase(message.organizationbase());
  if (message.has_employeebase()) issuer.SetEmployeeBase(message.employeebase());
  ReadName(message, *issuer.FullName);
}

void OtherIssuer::ToProto(invoicing::OtherIssuer& message) const {
  if (EmployeePosition) message.set_employeeposition(*EmployeePosition);
  if (EmployeeInfo) message.set_employeeinfo(*EmployeeInfo);
  if (OrganizationName) message.set_organizationname(*OrganizationName);
  if (OrganizationBase) message.set_organizationbase(*OrganizationBase);
  if (EmployeeBase) message.set_employeebase(*EmployeeBase);
  WriteName(*FullName, message);
}

}  // namespace core::zendra::content::old::part

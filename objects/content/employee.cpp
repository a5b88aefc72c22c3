/*
 * Implements CEmployee, the host's view of an employee record of the content model. Wrap creates
 * the object over a record shared with its owner and records whether it is read-only. Six text
 * properties each read and write one optional string of that record. Gets go through RunMember and
 * OptionalStringToBstr. Puts go through RunContentPut, so a read-only object refuses them before
 * the BSTR is converted.
 */
#include "objects/content/employee.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/employee.h"
#include "objects/content/content_conventions.h"

using addin::details::RunMember;
using core::zendra::content::old::part::Employee;

// The flag and the shared record are set before the pointer is returned.
ATL::CComPtr<IEmployee> CEmployee::Wrap(std::shared_ptr<Employee> employee, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->employee = std::move(employee);
  return itf;
}

// `Field` is the optional text, reached from the object's members.
#define ZENDRA_EMPLOYEE_TEXT(Name, Field)                                                                \
  STDMETHODIMP CEmployee::get_##Name(BSTR* value) {                                                      \
    return RunMember<CEmployee>(u"Employee." #Name, [&] { return OptionalStringToBstr(value, Field); }); \
  }                                                                                                      \
  STDMETHODIMP CEmployee::put_##Name(BSTR value) {                                                       \
    return RunContentPut<CEmployee>(u"Employee." #Name, readOnly, [&] { Field = FromBstr(value); });     \
  }

// The three name parts are reached through employee->FullName with ->, so both their gets and
// their puts need FullName present.
ZENDRA_EMPLOYEE_TEXT(EmployeePosition, employee->EmployeePosition)
ZENDRA_EMPLOYEE_TEXT(EmployeeInfo, employee->EmployeeInfo)
ZENDRA_EMPLOYEE_TEXT(EmployeeBase, employee->EmployeeBase)
ZENDRA_EMPLOYEE_TEXT(Surname, employee->FullName->Surname)
ZENDRA_EMPLOYEE_TEXT(FirstName, employee->FullName->FirstName)
ZENDRA_EMPLOYEE_TEXT(Patronymic, employee->FullName->Patronymic)

#undef ZENDRA_EMPLOYEE_TEXT

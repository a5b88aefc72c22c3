#pragma once

// The host's view of an employee named in a newer title: position, info,
// base and the three parts of the name, each an optional text that a put
// makes present.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
class Employee;
}

class CEmployee : public ComClassBase<CEmployee, IEmployee> {
 public:
  static ATL::CComPtr<IEmployee> Wrap(std::shared_ptr<core::zendra::content::old::part::Employee> employee,
                                      bool readOnly);

  STDMETHOD(get_EmployeePosition)(BSTR* value) override;
  STDMETHOD(put_EmployeePosition)(BSTR value) override;
  STDMETHOD(get_EmployeeInfo)(BSTR* value) override;
  STDMETHOD(put_EmployeeInfo)(BSTR value) override;
  STDMETHOD(get_EmployeeBase)(BSTR* value) override;
  STDMETHOD(put_EmployeeBase)(BSTR value) override;
  STDMETHOD(get_Surname)(BSTR* value) override;
  STDMETHOD(put_Surname)(BSTR value) override;
  STDMETHOD(get_FirstName)(BSTR* value) override;
  STDMETHOD(put_FirstName)(BSTR value) override;
  STDMETHOD(get_Patronymic)(BSTR* value) override;
  STDMETHOD(put_Patronymic)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::Employee> employee;
};

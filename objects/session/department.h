#pragma once

// One department of a box's department tree. The head department (the empty
// id) stands for the organization; every wrapping says by its keep-root flag
// whether the head department is shown as an object at all.

#include <memory>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::api {
class BoxContext;
}
namespace core::zendra::box {
class Department;
}

class CDepartment : public ComClassBase<CDepartment, IDepartment> {
 public:
  // Null for an empty department, and for the head department unless
  // `keepRoot`.
  static ATL::CComPtr<IDepartment> Wrap(const std::shared_ptr<core::zendra::box::Department>& department,
                                        std::shared_ptr<core::zendra::api::BoxContext> context, bool keepRoot);
  // A new collection of the departments in order, leaving out those that
  // Wrap gives no object for.
  static ATL::CComPtr<IValueCollection> WrapCollection(
      const std::vector<std::shared_ptr<core::zendra::box::Department>>& departments,
      const std::shared_ptr<core::zendra::api::BoxContext>& context, bool keepRoot);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Abbreviation)(BSTR* value) override;
  STDMETHOD(get_Kpp)(BSTR* value) override;
  STDMETHOD(get_Subdepartments)(IValueCollection** value) override;
  STDMETHOD(get_ParentDepartment)(VARIANT* value) override;
  STDMETHOD(get_Address)(VARIANT* value) override;
  STDMETHOD(get_ParentDepartment2)(VARIANT* value) override;

 private:
  HRESULT Parent(bool keepRoot, VARIANT* value);

  // Released in reverse: the context first, then the department.
  std::shared_ptr<core::zendra::box::Department> department;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

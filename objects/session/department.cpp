/*
 * Exposes one department record to the host and builds department objects singly or as
 * collections. Wrap decides whether a record gets an object at all, WrapCollection applies that to
 * each item of a list, and every getter reads the shared record on each call, so nothing is
 * cached. The keepRoot flag passes from the caller into Wrap: Subdepartments and ParentDepartment
 * drop the head department, while ParentDepartment2 keeps it.
 */
#include "objects/session/department.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/box/department.h"
#include "objects/content/content_address.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IDepartment> CDepartment::Wrap(const std::shared_ptr<core::zendra::box::Department>& department,
                                            std::shared_ptr<core::zendra::api::BoxContext> context, bool keepRoot) {
  if (!department) return nullptr;
  // With keepRoot false, a record whose id equals kHeadDepartmentId gives null, the same result as
  // an absent record.
  if (!keepRoot && department->id == core::zendra::box::kHeadDepartmentId) return nullptr;
  auto [itf, object] = CreateInstance();
  object->department = department;
  object->context = std::move(context);
  return itf;
}

ATL::CComPtr<IValueCollection> CDepartment::WrapCollection(
    const std::vector<std::shared_ptr<core::zendra::box::Department>>& departments,
    const std::shared_ptr<core::zendra::api::BoxContext>& context, bool keepRoot) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& department : departments) {
    // Each department goes through Wrap with the same context and flag, and its result is added as
    // a dispatch VARIANT in input order.
    collection->Add(ToVariant(ATL::CComPtr<IDispatch>(Wrap(department, context, keepRoot).p)));
  }
  return itf;
}

STDMETHODIMP CDepartment::get_Id(BSTR* value) {
  return RunMember<CDepartment>(u"Department.Id", [&] { return ReturnText(department->id, value); });
}

STDMETHODIMP CDepartment::get_Name(BSTR* value) {
  return RunMember<CDepartment>(u"Department.Name", [&] { return ReturnText(department->name, value); });
}

STDMETHODIMP CDepartment::get_Abbreviation(BSTR* value) {
  return RunMember<CDepartment>(u"Department.Abbreviation",
                                [&] { return OptionalStringToBstr(value, department->abbreviation); });
}

STDMETHODIMP CDepartment::get_Kpp(BSTR* value) {
  return RunMember<CDepartment>(u"Department.Kpp", [&] { return OptionalStringToBstr(value, department->kpp); });
}

STDMETHODIMP CDepartment::get_Subdepartments(IValueCollection** value) {
  return RunMember<CDepartment>(u"Department.Subdepartments", [&] {
    // A new collection is built on every read, with the head department always dropped.
    ATL::CComPtr<IValueCollection> collection = WrapCollection(department->subdepartments, context, false);
    return ReturnObject(collection.p, value);
  });
}

HRESULT CDepartment::Parent(bool keepRoot, VARIANT* value) {
  ATL::CComPtr<IDepartment> parent;
  // No parent record, or a head parent dropped because keepRoot is false, leaves parent null for
  // the VARIANT.
  if (auto record = department->GetParentDepartment()) parent = Wrap(record, context, keepRoot);
  return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(parent.p)), value);
}

STDMETHODIMP CDepartment::get_ParentDepartment(VARIANT* value) {
  return RunMember<CDepartment>(u"Department.ParentDepartment", [&] {
    // The usage event goes out before the read; ParentDepartment2 sends none.
    SendBoxContextEvent("Department", "ParentDepartment", context);
    return Parent(false, value);
  });
}

STDMETHODIMP CDepartment::get_Address(VARIANT* value) {
  return RunMember<CDepartment>(u"Department.Address", [&] {
    ATL::CComPtr<IContentAddress> address;
    // Without an address, the result is made from a null dispatch pointer.
    if (department->address) address = CContentAddress::Wrap(department->address, true);
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(address.p)), value);
  });
}

STDMETHODIMP CDepartment::get_ParentDepartment2(VARIANT* value) {
  return RunMember<CDepartment>(u"Department.ParentDepartment2", [&] { return Parent(true, value); });
}

/*
 * Builds the COM views of what a power of attorney allows, and fills them eagerly. Each Wrap
 * creates its object, stores the shared model and wraps every child at once into a
 * CValueCollection through CollectionOf. Later reads of those collections therefore only hand out
 * the stored pointer. Text and enum getters run inside RunMember under a "Class.Property" name and
 * read the model at each call. A permission's info is fixed at Wrap as either text or a collection
 * of machine-readable entries; each entry wraps its restrictions, and a restriction wraps its
 * value when it has one. The delegation builds its chain through CPowerOfAttorney::Build with a
 * shared Made record.
 */
#include "objects/poa/power_of_attorney_permissions.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/names/signer_names.h"
#include "foundation/errors/errors.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;
namespace poa = core::zendra::power_of_attorney;

namespace {

// A collection of one object per element, made by `wrap`, in list order.
template <class T, class Wrap>
ATL::CComPtr<IValueCollection> CollectionOf(const std::vector<std::shared_ptr<T>>& elements, Wrap&& wrap) {
  // CreateInstance yields both the interface to return and the object that Add is called on.
  auto [collection, list] = CValueCollection::CreateInstance();
  for (const auto& element : elements) {
    // The wrapped child goes in as an IDispatch, in the vector's order; an empty vector gives an
    // empty collection.
    const HRESULT hr = list->Add(ToVariant(ATL::CComPtr<IDispatch>(wrap(element))));
    // A failing Add stops the build with a COM exception carrying E_COM_CREATE_INSTANCE beside the
    // Add's HRESULT.
    if (FAILED(hr)) addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  }
  return collection;
}

}  // namespace

ATL::CComPtr<IPowerOfAttorneyPermissions> CPowerOfAttorneyPermissions::Wrap(
    const std::shared_ptr<poa::PowerOfAttorneyPermissions>& model) {
  auto [itf, object] = CreateInstance();
  object->model = model;
  // Built once here: a later change to the model's permission list does not show in
  // get_Permissions.
  object->permissions = CollectionOf(
      model->GetPermissions(), [](const auto& permission) { return CPowerOfAttorneyPermission::Wrap(permission); });
  return itf;
}

STDMETHODIMP CPowerOfAttorneyPermissions::get_Permissions(IValueCollection** value) {
  // Only the pointer stored at Wrap is handed out; the model is not read here.
  return ReturnObject(permissions.p, value);
}

STDMETHODIMP CPowerOfAttorneyPermissions::get_TransferPermission(BSTR* value) {
  return RunMember<CPowerOfAttorneyPermissions>(u"PowerOfAttorneyPermissions.TransferPermission", [&] {
    // The enum is turned into its text name at each read.
    return ReturnText(EnumToString(model->GetTransferPermission()), value);
  });
}

STDMETHODIMP CPowerOfAttorneyPermissions::get_JointPermissions(BSTR* value) {
  return RunMember<CPowerOfAttorneyPermissions>(u"PowerOfAttorneyPermissions.JointPermissions", [&] {
    return ReturnText(EnumToString(model->GetJointPermissions()), value);
  });
}

ATL::CComPtr<IPowerOfAttorneyPermission> CPowerOfAttorneyPermission::Wrap(
    const std::shared_ptr<poa::PowerOfAttorneyPermission>& model) {
  auto [itf, object] = CreateInstance();
  object->model = model;
  // std::get, not the index: a content that is not of its type throws here.
  if (model->GetType() == poa::HumanReadableText) {
    object->info = ToVariant(std::get<0>(model->GetContent()));
  } else if (model->GetType() == poa::MachineReadable) {
    // The collection is stored as an IDispatch, so info holds a single interface rather than a
    // list.
    object->info = ToVariant(ATL::CComPtr<IDispatch>(CollectionOf(
        std::get<1>(model->GetContent()), [](const auto& entry) { return CMachineReadablePermission::Wrap(entry); })));
  }
  return itf;
}

STDMETHODIMP CPowerOfAttorneyPermission::get_Type(BSTR* value) {
  return RunMember<CPowerOfAttorneyPermission>(u"PowerOfAttorneyPermission.Type",
                                               [&] { return ReturnText(EnumToString(model->GetType()), value); });
}

STDMETHODIMP CPowerOfAttorneyPermission::get_PermissionInfo(VARIANT* value) {
  return RunMember<CPowerOfAttorneyPermission>(u"PowerOfAttorneyPermission.PermissionInfo", [&] {
    ATL::CComVariant copy;
    // The caller gets its own copy, so info keeps its value however the caller uses or clears the
    // result.
    const HRESULT hr = copy.Copy(&info);
    // A failed copy returns its HRESULT before ReturnVariant, so value is never written.
    if (FAILED(hr)) return hr;
    return ReturnVariant(std::move(copy), value);
  });
}

ATL::CComPtr<IMachineReadablePermission> CMachineReadablePermission::Wrap(
    const std::shared_ptr<poa::MachineReadablePermission>& model) {
  auto [itf, object] = CreateInstance();
  object->model = model;
  // Every machine-readable entry wraps its whole restriction list at once, so a permission's Wrap
  // builds its full tree.
  object->restrictions = CollectionOf(
      model->Restrictions, [](const auto& restriction) { return CPowerOfAttorneyRestriction::Wrap(restriction); });
  return itf;
}

STDMETHODIMP CMachineReadablePermission::get_Code(BSTR* value) {
  return RunMember<CMachineReadablePermission>(u"MachineReadablePermission.Code",
                                               [&] { return ReturnText(model->Code, value); });
}

STDMETHODIMP CMachineReadablePermission::get_Name(BSTR* value) {
  return RunMember<CMachineReadablePermission>(u"MachineReadablePermission.Name",
                                               [&] { return ReturnText(model->Name, value); });
}

STDMETHODIMP CMachineReadablePermission::get_Mnemonic(BSTR* value) {
  return RunMember<CMachineReadablePermission>(u"MachineReadablePermission.Mnemonic",
                                               [&] { return ReturnText(model->Mnemonic.value_or(""), value); });
}

STDMETHODIMP CMachineReadablePermission::get_Restrictions(IValueCollection** value) {
  return ReturnObject(restrictions.p, value);
}

ATL::CComPtr<IPowerOfAttorneyRestriction> CPowerOfAttorneyRestriction::Wrap(
    const std::shared_ptr<poa::PowerOfAttorneyRestriction>& model) {
  auto [itf, object] = CreateInstance();
  object->model = model;
  // Without a model value, restrictionValue stays a null pointer.
  if (model->Value) object->restrictionValue = CPowerOfAttorneyRestrictionValue::Wrap(model->Value);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyRestriction::get_Code(BSTR* value) {
  return RunMember<CPowerOfAttorneyRestriction>(u"PowerOfAttorneyRestriction.Code",
                                                [&] { return ReturnText(model->Code, value); });
}

STDMETHODIMP CPowerOfAttorneyRestriction::get_Name(BSTR* value) {
  return RunMember<CPowerOfAttorneyRestriction>(u"PowerOfAttorneyRestriction.Name",
                                                [&] { return ReturnText(model->Name, value); });
}

STDMETHODIMP CPowerOfAttorneyRestriction::get_Value(VARIANT* value) {
  return RunMember<CPowerOfAttorneyRestriction>(u"PowerOfAttorneyRestriction.Value", [&] {
    // Hands out the view made at Wrap, as an IDispatch in a VARIANT.
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(restrictionValue)), value);
  });
}

ATL::CComPtr<IPowerOfAttorneyRestrictionValue> CPowerOfAttorneyRestrictionValue::Wrap(
    const std::shared_ptr<poa::RestrictionValue>& model) {
  auto [itf, object] = CreateInstance();
  // A leaf view: it has no children, and its three getters read the model at each call.
  object->model = model;
  return itf;
}

STDMETHODIMP CPowerOfAttorneyRestrictionValue::get_Code(BSTR* value) {
  return RunMember<CPowerOfAttorneyRestrictionValue>(u"PowerOfAttorneyRestrictionValue.Code",
                                                     [&] { return ReturnText(model->Code, value); });
}

STDMETHODIMP CPowerOfAttorneyRestrictionValue::get_Name(BSTR* value) {
  return RunMember<CPowerOfAttorneyRestrictionValue>(u"PowerOfAttorneyRestrictionValue.Name",
                                                     [&] { return ReturnText(model->Name, value); });
}

STDMETHODIMP CPowerOfAttorneyRestrictionValue::get_Text(BSTR* value) {
  return RunMember<CPowerOfAttorneyRestrictionValue>(u"PowerOfAttorneyRestrictionValue.Text",
                                                     [&] { return ReturnText(model->Text, value); });
}

ATL::CComPtr<IPowerOfAttorneyDelegation> CPowerOfAttorneyDelegation::Wrap(
    std::shared_ptr<poa::PowerOfAttorneyDelegation> model, std::shared_ptr<core::zendra::api::BoxContext> context) {
  // A fresh Made for each standalone delegation, so nothing built for another power of attorney is
  // reused in this chain.
  CPowerOfAttorney::Made made;
  return Wrap(std::move(model), std::move(context), made);
}

ATL::CComPtr<IPowerOfAttorneyDelegation> CPowerOfAttorneyDelegation::Wrap(
    std::shared_ptr<poa::PowerOfAttorneyDelegation> model, std::shared_ptr<core::zendra::api::BoxContext> context,
    CPowerOfAttorney::Made& made) {
  auto [itf, object] = CreateInstance();
  object->model = std::move(model);
  // Must come after the model is set, because MakeChain reads model->chain.
  object->MakeChain(context, made);
  return itf;
}

void CPowerOfAttorneyDelegation::MakeChain(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                           CPowerOfAttorney::Made& made) {
  // A chain of n lists about n^2/2 members in all: each listing takes just
  // the collection's own reference to the object the build holds.
  auto [collection, list] = CValueCollection::CreateInstance();
  for (const auto& member : model->chain) {
    VARIANT item;
    VariantInit(&item);
    item.vt = VT_DISPATCH;
    // `made` passes through every Build, so a member already built earlier in the same build is
    // the object placed here.
    item.pdispVal = CPowerOfAttorney::Build(member, context, made);
    const HRESULT hr = list->Add(item);
    // A failing Add throws before chain is assigned, so the object keeps no partial chain.
    if (FAILED(hr)) addin::details::errors::ThrowComException(hr, addin::errors::E_COM_CREATE_INSTANCE);
  }
  // Assigned only once every member has been added.
  chain = std::move(collection);
}

STDMETHODIMP CPowerOfAttorneyDelegation::get_DelegationChain(IValueCollection** value) {
  return ReturnObject(chain.p, value);
}

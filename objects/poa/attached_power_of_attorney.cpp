/*
 * Exposes a power of attorney attached to a signature or reply. Wrap stores the model and context
 * and makes the status children at once. The power of attorney itself is wrapped lazily under a
 * mutex, and the property getter and both saves share that one child. Each save follows the same
 * order: check the path under the child's member context, count the action as a usage event and
 * get the child, then delegate to the child's own save.
 */
#include "objects/poa/attached_power_of_attorney.h"

#include <string_view>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/names/signer_names.h"
#include "core/posting/attached_power_of_attorney.h"
#include "foundation/core/utils/datetime.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/docflow_status.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

// Shared by the property and the saves' load step, so a failing load is reported the same way from
// each.
constexpr const char16_t* kPowerOfAttorneyContext = u"AttachedPowerOfAttorney.PowerOfAttorney";

// A path that the child's save refuses is refused before the load, as that save.
HRESULT CheckSavePath(const char16_t* childContext, BSTR path) {
  // Runs as CPowerOfAttorney under the child's context, so an overlong path fails as the child's
  // save would report it, before any event is sent or anything is loaded.
  return RunMember<CPowerOfAttorney>(childContext, [&] {
    core::utils::fs::CheckPathLength(path);
    return S_OK;
  });
}

template <class Status>
ATL::CComVariant StatusVariant(const ATL::CComPtr<Status>& status) {
  // One upcast serves both status interfaces; a null status, left by Wrap when the model has none,
  // passes on as a null dispatch.
  return ToVariant(ATL::CComPtr<IDispatch>(status.p));
}

}  // namespace

ATL::CComPtr<IAttachedPowerOfAttorney> CAttachedPowerOfAttorney::Wrap(
    std::shared_ptr<core::zendra::power_of_attorney::AttachedPowerOfAttorney> model,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->model = std::move(model);
  object->context = std::move(context);
  // A child is made only for a status the model has; otherwise the member stays null for the life
  // of the object.
  if (object->model->GetStatus()) object->status = CPowerOfAttorneyStatus::Wrap(object->model->GetStatus());
  if (object->model->GetRoamingStatus())
    object->roamingSendingStatus = CRoamingSendingStatus::Wrap(object->model->GetRoamingStatus());
  return itf;
}

ATL::CComPtr<IPowerOfAttorney> CAttachedPowerOfAttorney::PowerOfAttorney() {
  // The host may call from several threads: the first load wraps once.
  const std::lock_guard<std::mutex> lock(powerOfAttorneyLock);
  // A throw from GetPowerOfAttorney or Wrap leaves the member null, so the next call tries again;
  // the lock_guard releases the mutex while unwinding.
  if (!powerOfAttorney) powerOfAttorney = CPowerOfAttorney::Wrap(model->GetPowerOfAttorney(), context);
  return powerOfAttorney;
}

HRESULT CAttachedPowerOfAttorney::PowerOfAttorneyForSave(std::string_view action,
                                                         ATL::CComPtr<IPowerOfAttorney>& child) {
  return RunMember<CAttachedPowerOfAttorney>(kPowerOfAttorneyContext, [&] {
    // Sent before the load, so a save is counted even when loading the child then fails.
    SendBoxContextEvent("AttachedPowerOfAttorney", action, context);
    // Assigned only on success; on failure child stays null and the caller returns before using
    // it.
    child = PowerOfAttorney();
    return S_OK;
  });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_PowerOfAttorney(IPowerOfAttorney** value) {
  return RunMember<CAttachedPowerOfAttorney>(kPowerOfAttorneyContext, [&] {
    const ATL::CComPtr<IPowerOfAttorney> child = PowerOfAttorney();
    return ReturnObject(child.p, value);
  });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_Date(DATE* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.Date", [&] {
    // Converted to local time before becoming an OLE date, so the host sees the model's instant in
    // the machine's zone.
    return ReturnValue(ToVariantTime(model->GetDate().ToLocalTime()), value);
  });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_Affiliation(BSTR* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.Affiliation", [&] {
    // The value is cast by its number, so the model's enum and PowerOfAttorneyAffiliation must
    // number their members alike; the same holds for the signature and sending types below.
    return ReturnText(EnumToString(static_cast<PowerOfAttorneyAffiliation>(model->GetAffiliation())), value);
  });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_Status(VARIANT* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.Status",
                                             [&] { return ReturnVariant(StatusVariant(status), value); });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_SignatureType(BSTR* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.SignatureType", [&] {
    return ReturnText(EnumToString(static_cast<PowerOfAttorneySignatureType>(model->GetSignatureType())), value);
  });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_RoamingSendingStatus(VARIANT* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.RoamingSendingStatus",
                                             [&] { return ReturnVariant(StatusVariant(roamingSendingStatus), value); });
}

STDMETHODIMP CAttachedPowerOfAttorney::get_SendingType(BSTR* value) {
  return RunMember<CAttachedPowerOfAttorney>(u"AttachedPowerOfAttorney.SendingType", [&] {
    return ReturnText(EnumToString(static_cast<SendingType>(model->GetSendingType())), value);
  });
}

// The saves have no context of their own: the load reports as the
// PowerOfAttorney property, the save as the child's own member.
STDMETHODIMP CAttachedPowerOfAttorney::SaveContent(BSTR path) {
  // Each of the three steps stops at the first failure and returns its HRESULT: path check, then
  // load with event, then the child's save.
  if (const HRESULT checked = CheckSavePath(u"PowerOfAttorney.SaveContent", path); FAILED(checked)) return checked;
  ATL::CComPtr<IPowerOfAttorney> child;
  const HRESULT loaded = PowerOfAttorneyForSave("SaveContent", child);
  if (FAILED(loaded)) return loaded;
  // The child's HRESULT is returned as it is; the child reports its own errors.
  return child->SaveContent(path);
}

STDMETHODIMP CAttachedPowerOfAttorney::SaveContentWithChain(BSTR path) {
  if (const HRESULT checked = CheckSavePath(u"PowerOfAttorney.SaveContentWithChain", path); FAILED(checked))
    return checked;
  ATL::CComPtr<IPowerOfAttorney> child;
  const HRESULT loaded = PowerOfAttorneyForSave("SaveContentWithChain", child);
  if (FAILED(loaded)) return loaded;
  return child->SaveContentWithChain(path);
}

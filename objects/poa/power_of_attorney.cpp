/*
 * Builds the host's object tree for a power of attorney in one pass and serves it. Wrap starts an
 * empty Made map, and Build makes the object and records it in the map. Build then wraps the id,
 * permissions, delegation, issuer and confidant. The delegation is handed the same map, so a model
 * met again in the chain gets its existing object. The child getters return those prebuilt
 * objects, while dates and texts are read from the model at each call; the two save members differ
 * only in the SavePOA template argument.
 */
#include "objects/poa/power_of_attorney.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/api/save_poa.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/poa/power_of_attorney_parties.h"
#include "objects/poa/power_of_attorney_permissions.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::power_of_attorney::PowerOfAttorney;
namespace participant = core::zendra::power_of_attorney::participant;

namespace {

// The issuer's own kind of object, seen through the base interface; an
// unknown kind, or a kind that does not answer the base, gives none.
template <class CX>
ATL::CComPtr<IPowerOfAttorneyIssuerBase> IssuerBaseOf(const std::shared_ptr<participant::Issuer>& issuer) {
  ATL::CComPtr<IPowerOfAttorneyIssuerBase> base;
  // Each issuer class's Wrap returns its own interface; a failed query for the base yields null,
  // so the Issuer property then carries no object.
  if (FAILED(CX::Wrap(issuer).QueryInterface(&base))) return nullptr;
  return base;
}

ATL::CComPtr<IPowerOfAttorneyIssuerBase> WrapIssuer(const std::shared_ptr<participant::Issuer>& issuer) {
  // Each known type value picks one issuer class; any other value leaves the issuer empty, as a
  // failed query does.
  switch (static_cast<std::int32_t>(issuer->GetType())) {
    case 1:
      return IssuerBaseOf<CPowerOfAttorneyLegalEntity>(issuer);
    case 2:
      return IssuerBaseOf<CPowerOfAttorneyForeignEntity>(issuer);
    case 3:
      return IssuerBaseOf<CPowerOfAttorneyIndividualEntity>(issuer);
    case 4:
      return IssuerBaseOf<CPowerOfAttorneyPhysicalEntity>(issuer);
    default:
      return nullptr;
  }
}

// 100-ns ticks since 1970 as a whole UTC day.
DATE DayOf(PowerOfAttorney::TimePoint time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // duration_cast to 100-ns ticks drops anything finer; TicksToVariantTime then turns the tick
  // count into an OLE DATE.
  return TicksToVariantTime(std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count());
}

// A null BSTR gives an empty path rather than a read through null.
std::u16string PathOf(BSTR path) { return path ? std::u16string(platform::as_u16(path)) : std::u16string(); }

}  // namespace

ATL::CComPtr<IPowerOfAttorney> CPowerOfAttorney::Wrap(std::shared_ptr<PowerOfAttorney> model,
                                                      std::shared_ptr<core::zendra::api::BoxContext> context) {
  // A fresh map per Wrap, so objects are shared only within one tree; the returned CComPtr takes
  // its own reference from Build's raw pointer before made is destroyed and releases the map's
  // references.
  Made made;
  return Build(model, context, made);
}

IPowerOfAttorney* CPowerOfAttorney::Build(const std::shared_ptr<PowerOfAttorney>& model,
                                          const std::shared_ptr<core::zendra::api::BoxContext>& context, Made& made) {
  // Keyed by the model's address: a second listing of the same model returns the first object and
  // builds nothing.
  if (const auto found = made.find(model.get()); found != made.end()) return found->second;
  auto [itf, object] = CreateInstance();
  object->model = model;
  object->context = context;
  const PowerOfAttorney& poa = *model;
  // Recorded before the children: a model that lists itself gets this object.
  IPowerOfAttorney* const result = made.emplace(&poa, std::move(itf)).first->second;
  // The id is always wrapped; the other parts only when the model has them, leaving the member
  // null otherwise.
  object->id = CPowerOfAttorneyId::Wrap(poa.GetId());
  if (poa.GetPermissions()) object->permissions = CPowerOfAttorneyPermissions::Wrap(poa.GetPermissions());
  // The delegation gets the same map and context, so chain members met through it can reuse
  // objects already in the map.
  if (poa.GetDelegation()) object->delegation = CPowerOfAttorneyDelegation::Wrap(poa.GetDelegation(), context, made);
  if (poa.GetIssuer()) object->issuer = WrapIssuer(poa.GetIssuer());
  if (poa.GetConfidant()) object->confidant = CPowerOfAttorneyConfidant::Wrap(poa.GetConfidant());
  return result;
}

// Returns the id object made at build, the same object on every read.
STDMETHODIMP CPowerOfAttorney::get_Id(IPowerOfAttorneyId** value) { return ReturnObject(id.p, value); }

STDMETHODIMP CPowerOfAttorney::get_Issuer(VARIANT* value) {
  // Each party getter puts the object made at build into a dispatch variant; no new object is made
  // per read.
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.Issuer",
                                     [&] { return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(issuer)), value); });
}

STDMETHODIMP CPowerOfAttorney::get_Confidant(VARIANT* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.Confidant", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(confidant)), value);
  });
}

STDMETHODIMP CPowerOfAttorney::get_BeginDate(DATE* value) {
  // Read from the model at each call and turned into a DATE through DayOf.
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.BeginDate",
                                     [&] { return ReturnValue(DayOf(model->GetBeginDate()), value); });
}

STDMETHODIMP CPowerOfAttorney::get_EndDate(DATE* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.EndDate",
                                     [&] { return ReturnValue(DayOf(model->GetEndDate()), value); });
}

STDMETHODIMP CPowerOfAttorney::get_Permissions(VARIANT* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.Permissions", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(permissions)), value);
  });
}

STDMETHODIMP CPowerOfAttorney::get_System(BSTR* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.System", [&] { return ReturnText(model->GetSystem(), value); });
}

STDMETHODIMP CPowerOfAttorney::get_IdFile(BSTR* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.IdFile", [&] { return ReturnText(model->GetIdFile(), value); });
}

STDMETHODIMP CPowerOfAttorney::get_Delegation(VARIANT* value) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.Delegation", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(delegation)), value);
  });
}

STDMETHODIMP CPowerOfAttorney::SaveContent(BSTR path) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.SaveContent", [&] {
    // The length check runs before the usage event and the save, so a path it rejects by throwing
    // stops the call before either.
    core::utils::fs::CheckPathLength(path);
    SendBoxContextEvent("PowerOfAttorney", "SaveContent", context);
    const core::utils::fs::File file(PathOf(path));
    // SaveContentWithChain differs only in this template argument; both write the model through
    // the box context into the named file.
    core::zendra::api::SavePOA<0>{context}(*model, file);
    return S_OK;
  });
}

STDMETHODIMP CPowerOfAttorney::SaveContentWithChain(BSTR path) {
  return RunMember<CPowerOfAttorney>(u"PowerOfAttorney.SaveContentWithChain", [&] {
    core::utils::fs::CheckPathLength(path);
    SendBoxContextEvent("PowerOfAttorney", "SaveContentWithChain", context);
    const core::utils::fs::File file(PathOf(path));
    core::zendra::api::SavePOA<1>{context}(*model, file);
    return S_OK;
  });
}

// The two strings are copied, so this object keeps them even if the model's id changes later.
ATL::CComPtr<IPowerOfAttorneyId> CPowerOfAttorneyId::Wrap(const core::zendra::power_of_attorney::POAId& id) {
  auto [itf, object] = CreateInstance();
  object->registrationNumber = id.registrationNumber;
  object->issuerInn = id.issuerInn;
  return itf;
}

STDMETHODIMP CPowerOfAttorneyId::get_RegistrationNumber(BSTR* value) {
  return RunMember<CPowerOfAttorneyId>(u"PowerOfAttorneyId.RegistrationNumber",
                                       [&] { return ReturnText(registrationNumber, value); });
}

STDMETHODIMP CPowerOfAttorneyId::get_IssuerINN(BSTR* value) {
  return RunMember<CPowerOfAttorneyId>(u"PowerOfAttorneyId.IssuerInn", [&] { return ReturnText(issuerInn, value); });
}

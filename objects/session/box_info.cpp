/*
 * Exposes one box record to the host as IBoxInfo: Wrap stores the record and the context, and each
 * getter reads the record inside RunMember under a "BoxInfo.<name>" label. The roaming operator
 * view is built once in Wrap. As a result, get_RoamingOperatorInfo returns that same object on
 * every call, or passes a null pointer to ToVariant when the box has no roaming operator.
 */
#include "objects/session/box_info.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/box/box.h"
#include "objects/session/box_id_text.h"
#include "objects/session/usage_event.h"
#include "objects/session/user.h"

using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IBoxInfo> CBoxInfo::Wrap(std::shared_ptr<core::zendra::box::Box> box,
                                      std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // Read before box is moved into the object, because the parameter is empty after the move.
  if (const auto& edoOperator = box->GetRoamingOperator()) {
    object->roamingOperatorInfo = COperatorEdoInfo::Wrap(edoOperator);
  }
  object->box = std::move(box);
  object->context = std::move(context);
  return itf;
}

CBoxInfo::~CBoxInfo() {
  roamingOperatorInfo.Release();
  context.reset();
  box.reset();
}

STDMETHODIMP CBoxInfo::get_Guid(BSTR* value) {
  // GUID text form (addressForm false), with no usage event.
  return RunMember<CBoxInfo>(u"BoxInfo.Guid", [&] { return ReturnBoxId(box->GetBoxId(), false, value); });
}

STDMETHODIMP CBoxInfo::get_Name(BSTR* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.Name", [&] { return ReturnText(box->GetName(), value); });
}

STDMETHODIMP CBoxInfo::get_Inn(BSTR* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.Inn", [&] { return ReturnText(box->GetInn(), value); });
}

STDMETHODIMP CBoxInfo::get_Kpp(BSTR* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.Kpp", [&] { return ReturnText(box->GetKpp(), value); });
}

STDMETHODIMP CBoxInfo::get_FnsParticipantId(BSTR* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.FnsParticipantId",
                             [&] { return ReturnText(box->GetFnsParticipantId().Text(), value); });
}

STDMETHODIMP CBoxInfo::get_RoamingOperatorInfo(VARIANT* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.RoamingOperatorInfo", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(roamingOperatorInfo.p)), value);
  });
}

// Returns the same box id as get_Guid but in the address form. It is the only getter here that
// reports a usage event, for this box's context, first.
STDMETHODIMP CBoxInfo::get_Id(BSTR* value) {
  return RunMember<CBoxInfo>(u"BoxInfo.Id", [&] {
    SendBoxContextEvent("BoxInfo", "Id", context);
    return ReturnBoxId(box->GetBoxId(), true, value);
  });
}

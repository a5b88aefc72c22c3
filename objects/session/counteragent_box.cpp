/*
 * Shows a counteragent relation to the host. The other organization's requisites are read through
 * the stored counteragent's box, the relation's messages, status and last event time come from the
 * relation record, and the user's own box comes from the context. Wrap builds the roaming operator
 * and head department children once and keeps them. AcquireCounteragent and BreakWithCounteragent
 * call the service and then Refresh, which replaces the stored relation with one fetched again by
 * box id. After that, later reads show the new state, while the children made in Wrap stay as they
 * were.
 */
#include "objects/session/counteragent_box.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/content/common/address.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/friendship_request_attachment.h"
#include "core/posting/counteragent_acquisition.h"
#include "objects/content/content_address.h"
#include "objects/session/box.h"
#include "objects/session/box_id_text.h"
#include "objects/session/certificate_info.h"
#include "objects/session/department.h"
#include "objects/session/usage_event.h"
#include "objects/session/user.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

// `counteragent` is dereferenced at once to reach its box, so a null pointer cannot be passed.
ATL::CComPtr<ICounteragentBox> CCounteragentBox::Wrap(
    const std::shared_ptr<core::zendra::box::Counteragent>& counteragent,
    const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, object] = CreateInstance();
  object->context = context;
  object->counteragent = counteragent;
  const auto& box = *counteragent->GetBox();
  // Only a roaming box gets an operator child; otherwise the field stays null and
  // RoamingOperatorInfo gives the host a VARIANT holding a null dispatch.
  if (const auto& edoOperator = box.GetRoamingOperator()) {
    object->roamingOperatorInfo = COperatorEdoInfo::Wrap(edoOperator);
  }
  // A box the service once answered with 404 has no departments at all.
  object->headDepartment = CDepartment::Wrap(box.GetDepartment(core::zendra::box::kHeadDepartmentId), context, true);
  return itf;
}

// Releases the members in the reverse of the order Wrap set them: the children first, then the
// relation, and the context last.
CCounteragentBox::~CCounteragentBox() {
  headDepartment.Release();
  roamingOperatorInfo.Release();
  counteragent.reset();
  context.reset();
}

// Every usage event from this class carries the object name "CounteragentBox" and the box context.
void CCounteragentBox::SendUsageEvent(const char* action) const {
  SendBoxContextEvent("CounteragentBox", action, context);
}

// Guid and Id read the same box id and differ only in the flag passed to ReturnBoxId; Id also
// sends a usage event.
STDMETHODIMP CCounteragentBox::get_Guid(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Guid",
                                     [&] { return ReturnBoxId(counteragent->GetBox()->GetBoxId(), false, value); });
}

STDMETHODIMP CCounteragentBox::get_Inn(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Inn",
                                     [&] { return ReturnText(counteragent->GetBox()->GetInn(), value); });
}

STDMETHODIMP CCounteragentBox::get_Kpp(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Kpp",
                                     [&] { return ReturnText(counteragent->GetBox()->GetKpp(), value); });
}

STDMETHODIMP CCounteragentBox::get_Name(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Name",
                                     [&] { return ReturnText(counteragent->GetBox()->GetName(), value); });
}

// Both messages belong to the relation record rather than the box, so they change after Refresh.
STDMETHODIMP CCounteragentBox::get_MessageFromCounteragent(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.MessageFromCounteragent",
                                     [&] { return ReturnText(counteragent->GetMessageFromCounteragent(), value); });
}

STDMETHODIMP CCounteragentBox::get_MessageToCounteragent(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.MessageToCounteragent",
                                     [&] { return ReturnText(counteragent->GetMessageToCounteragent(), value); });
}

// The participant id is a value whose Text() is what the host receives.
STDMETHODIMP CCounteragentBox::get_FnsParticipantId(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.FnsParticipantId", [&] {
    return ReturnText(counteragent->GetBox()->GetFnsParticipantId().Text(), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsTest(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsTest", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsTest()), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsActive(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsActive", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsActive()), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsPilot(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsPilot", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsPilot()), value);
  });
}

// This is the user's own box from the context, not the counteragent's box, and a new object is
// made on each read.
STDMETHODIMP CCounteragentBox::get_Organization(IBox** value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Organization", [&] {
    ATL::CComPtr<IBox> box = CBox::Wrap(context);
    return ReturnObject(box.p, value);
  });
}

// When there is no head department the host gets an empty collection rather than null.
STDMETHODIMP CCounteragentBox::get_Departments(IValueCollection** value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Departments", [&] {
    SendUsageEvent("Departments");
    if (!headDepartment) {
      ATL::CComPtr<IValueCollection> none = CValueCollection::Create();
      return ReturnObject(none.p, value);
    }
    return headDepartment->get_Subdepartments(value);
  });
}

STDMETHODIMP CCounteragentBox::get_Address(VARIANT* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Address", [&] {
    // Every read is a copy of its own: the box record is shared by every
    // session, and what the host writes into one read reaches no other.
    ATL::CComPtr<IContentAddress> view;
    // With no address the view stays null, and the host receives a VARIANT holding a null
    // dispatch.
    if (const auto& address = counteragent->GetBox()->GetAddress())
      view = CContentAddress::Wrap(std::make_shared<core::zendra::content::common::Address>(*address), false);
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(view.p)), value);
  });
}

// The relation's last event time is returned as a DATE, converted without ToLocalTime.
STDMETHODIMP CCounteragentBox::get_LastEventTimestampTicks(DATE* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.LastEventTimestampTicks", [&] {
    return ReturnValue<DATE>(ToVariantTime(counteragent->GetLastEventTime()), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsRoaming(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsRoaming", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsRoaming()), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsLiquidated(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsLiquidated", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsLiquidated()), value);
  });
}

STDMETHODIMP CCounteragentBox::get_IsBranch(BOOL* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.IsBranch", [&] {
    return ReturnValue<BOOL>(ToVariantBool(counteragent->GetBox()->IsBranch()), value);
  });
}

// This is the user's own box id from the context, not the counteragent's.
STDMETHODIMP CCounteragentBox::get_OrganizationGuid(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.OrganizationGuid",
                                     [&] { return ReturnBoxId(context->GetBox()->GetBoxId(), false, value); });
}

// Gives the same text as GetStatus, but sends no usage event.
STDMETHODIMP CCounteragentBox::get_Status(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Status", [&] {
    return ReturnText(EnumToString<CounteragentStatus>(counteragent->GetStatus()), value);
  });
}

// This is the child made in Wrap; Refresh does not rebuild it, so it keeps the operator the box
// had when the view was made.
STDMETHODIMP CCounteragentBox::get_RoamingOperatorInfo(VARIANT* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.RoamingOperatorInfo", [&] {
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(roamingOperatorInfo.p)), value);
  });
}

// The same box id as Guid, passed to ReturnBoxId with the flag set.
STDMETHODIMP CCounteragentBox::get_Id(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.Id", [&] {
    SendUsageEvent("Id");
    return ReturnBoxId(counteragent->GetBox()->GetBoxId(), true, value);
  });
}

STDMETHODIMP CCounteragentBox::get_OrganizationId(BSTR* value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.OrganizationId", [&] {
    SendUsageEvent("OrganizationId");
    return ReturnBoxId(context->GetBox()->GetBoxId(), true, value);
  });
}

// The status is taken from the current relation record, so after AcquireCounteragent or
// BreakWithCounteragent it shows the refreshed state.
STDMETHODIMP CCounteragentBox::GetStatus(BSTR* result) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.GetStatus", [&] {
    SendUsageEvent("GetStatus");
    return ReturnText(EnumToString<CounteragentStatus>(counteragent->GetStatus()), result);
  });
}

// The lookup uses the box id of the record being replaced. Other holders of the old record keep it
// unchanged, because only this object's pointer is swapped.
void CCounteragentBox::Refresh() {
  counteragent = core::zendra::api::BoxOperations(context).GetCounteragentById(counteragent->GetBox()->GetBoxId());
}

// No file goes with the invitation, so nothing is signed. The service's
// answer names the organization, which is known already.
STDMETHODIMP CCounteragentBox::AcquireCounteragent(BSTR comment) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.AcquireCounteragent", [&] {
    SendUsageEvent("AcquireCounteragent");
    // The invitation is built over the user's context and is addressed to the counteragent's box
    // id.
    core::zendra::posting::attachment::FriendshipRequestAttachment invitation(context);
    invitation.SetCounteragentBoxId(counteragent->GetBox()->GetBoxId());
    invitation.SetMessage(FromBstr(comment));
    core::zendra::posting::AcquireCounteragent(context, std::move(invitation), nullptr);
    // Runs only if the request returned normally; when it throws, the stored relation is left as
    // it was.
    Refresh();
    return S_OK;
  });
}

STDMETHODIMP CCounteragentBox::BreakWithCounteragent(BSTR comment) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.BreakWithCounteragent", [&] {
    SendUsageEvent("BreakWithCounteragent");
    // The current record is passed whole, and then it is replaced by the refreshed one.
    core::zendra::api::BoxOperations(context).BreakWithCounteragent(*counteragent, FromBstr(comment));
    Refresh();
    return S_OK;
  });
}

// With no certificates the host gets an empty collection; if any entry is null,
// CCertificateInfo::Wrap throws and no collection is returned.
STDMETHODIMP CCounteragentBox::GetCertificates(IValueCollection** result) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.GetCertificates", [&] {
    SendUsageEvent("GetCertificates");
    const auto certificates = core::zendra::api::BoxOperations(context).GetCounteragentCertificates(*counteragent);
    auto [itf, collection] = CValueCollection::CreateInstance();
    // Each certificate becomes a plain certificate view, not a verified one.
    for (const auto& certificate : certificates) {
      collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CCertificateInfo::Wrap(certificate).p)));
    }
    return ReturnObject(itf.p, result);
  });
}

// Unlike Departments, this builds a new department on each read from the current record's box, so
// after Refresh it follows the refreshed box.
STDMETHODIMP CCounteragentBox::get_DepartmentsTree(IDepartment** value) {
  return RunMember<CCounteragentBox>(u"CounteragentBox.DepartmentsTree", [&] {
    ATL::CComPtr<IDepartment> tree =
        CDepartment::Wrap(counteragent->GetBox()->GetDepartment(core::zendra::box::kHeadDepartmentId), context, true);
    return ReturnObject(tree.p, value);
  });
}

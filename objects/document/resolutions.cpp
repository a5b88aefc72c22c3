/*
 * Exposes a document's resolutions, resolution requests, request denials and resolution status to
 * COM hosts. Each Wrap reads the core event or status and resolves the ids it names through the
 * BoxContext into department, organization-user and employee wrappers, which it stores. Getters
 * read the stored event or type and hand out the stored children as VARIANTs; some first report a
 * usage event through CountedChild. Deny and Cancel build a one-attachment MessagePatchToPost
 * keyed by the entry's message id and post it with PostMessagePatch.
 */
#include "objects/document/resolutions.h"

#include <string>
#include <string_view>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/document/message/resolution_request_denial_event.h"
#include "core/domain/document/resolution_status.h"
#include "core/domain/message/entity.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/message_patch_to_post.h"
#include "objects/session/department.h"
#include "objects/session/employee_info.h"
#include "objects/session/usage_event.h"
#include "objects/session/user.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::document::message::DocumentEvent;
using core::zendra::document::message::EntityNodeType;

namespace {

using BoxContextPtr = std::shared_ptr<core::zendra::api::BoxContext>;
namespace attachment = core::zendra::posting::attachment;

// Used by every VARIANT getter: the child is handed out as an IDispatch inside the VARIANT, and a
// null child is passed on as it is.
HRESULT ReturnChild(IDispatch* child, VARIANT* value) {
  return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(child)), value);
}

// A user of the box as an organization user; null for an empty or unknown id.
ATL::CComPtr<IOrganizationUser> OrganizationUserOf(const BoxContextPtr& context, const std::string& userId) {
  // Looked up through GetEmployee, whereas EmployeeOf uses GetUser, so the two wrappers come from
  // separate lookups of the same id.
  auto employee = context->GetEmployee(userId);
  return employee ? COrganizationUser::Wrap(std::move(employee), context) : ATL::CComPtr<IOrganizationUser>();
}

// A user of the box as an employee; null for an empty or unknown id.
ATL::CComPtr<IEmployeeInfo> EmployeeOf(const BoxContextPtr& context, const std::string& userId) {
  const auto employee = context->GetUser(userId);
  return employee ? CEmployeeInfo::Wrap(employee, context) : ATL::CComPtr<IEmployeeInfo>();
}

void ResolveDepartments(ResolutionTargets& targets, const BoxContextPtr& context, const std::string& departmentId) {
  const auto& department = context->GetBox()->GetDepartment(departmentId);
  if (!department) return;
  // The same department is wrapped twice: with false for department and with true for department2.
  targets.department = CDepartment::Wrap(department, context, false);
  targets.department2 = CDepartment::Wrap(department, context, true);
}

void ResolveUsers(ResolutionTargets& targets, const BoxContextPtr& context, const std::string& userId) {
  // Both user fields come from one id. Either may stay null on its own, since each has its own
  // lookup.
  targets.user = OrganizationUserOf(context, userId);
  targets.toEmployee = EmployeeOf(context, userId);
}

// The usage event of a counted getter, then the child.
HRESULT CountedChild(std::string_view category, std::string_view action, const BoxContextPtr& context, IDispatch* child,
                     VARIANT* value) {
  // The usage event goes out before the child, even when the child is null.
  SendBoxContextEvent(category, action, context);
  return ReturnChild(child, value);
}

DATE CreationDate(const DocumentEvent& event) {
  // The entity's creation time, moved to local time before it becomes a DATE.
  return ToVariantTime(event.GetEntity()->GetCreationTime().ToLocalTime());
}

// One patch of the entry's message that withdraws it: a denial cancellation
// for a request denial, a request cancellation for anything else. The
// service judges whether it may be withdrawn.
void PostCancellation(const BoxContextPtr& context, const DocumentEvent& event) {
  auto id = event.GetEntityId();
  // The patch is made from id.messageId before id is moved into the attachment below. Reading it
  // after the move would not be reliable.
  auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(id.messageId);
  // The whole entity id goes into the attachment, while the patch carries only its message id.
  if (event.GetNodeType() == EntityNodeType::SignatureRequestDisapprove)
    patch->Attachments.push_back(
        std::make_shared<attachment::ResolutionRequestDenialCancellationAttachment>(std::move(id)));
  else
    patch->Attachments.push_back(std::make_shared<attachment::ResolutionRequestCancellationAttachment>(std::move(id)));
  core::zendra::posting::PostMessagePatch(context, patch);
}

}  // namespace

// A resolution.

ATL::CComPtr<IResolution> CResolution::Wrap(std::shared_ptr<core::zendra::document::message::TimelineEvent> event,
                                            const BoxContextPtr& context) {
  auto [itf, object] = CreateInstance();
  // For an event, the second target is the department id and the first is the user id;
  // CResolutionStatus::Wrap reads its targets the other way round. All these lookups read event
  // before it is moved below.
  ResolveDepartments(object->targets, context, event->GetTargetB());
  ResolveUsers(object->targets, context, event->GetTargetA());
  object->authorEmployee = EmployeeOf(context, event->GetAuthorUserId());
  // Moved only after every read of event above; moving it earlier would leave those calls on a
  // null pointer.
  object->event = std::move(event);
  // The context is kept for the usage events of the counted getters.
  object->context = context;
  return itf;
}

STDMETHODIMP CResolution::get_Author(BSTR* value) {
  return RunMember<CResolution>(u"Resolution.Author", [&] { return ReturnText(event->GetAuthor(), value); });
}

STDMETHODIMP CResolution::get_CreationDate(DATE* value) {
  return RunMember<CResolution>(u"Resolution.CreationDate", [&] { return ReturnValue(CreationDate(*event), value); });
}

STDMETHODIMP CResolution::get_ResolutionType(BSTR* value) {
  return RunMember<CResolution>(u"Resolution.ResolutionType", [&] {
    // The node type is cast straight to ResolutionType, so the name is that of the enumerator with
    // the same integer value.
    return ReturnText(EnumToString<ResolutionType>(static_cast<ResolutionType>(event->GetNodeType())), value);
  });
}

// The member's name is lower case here, but its RunMember name is "Resolution.Comment".
STDMETHODIMP CResolution::get_comment(BSTR* value) {
  return RunMember<CResolution>(u"Resolution.Comment", [&] { return ReturnText(event->GetComment(), value); });
}

STDMETHODIMP CResolution::get_TargetDepartment(VARIANT* value) {
  return RunMember<CResolution>(u"Resolution.TargetDepartment", [&] {
    // Counted: reports "Resolution"/"TargetDepartment" before returning. TargetDepartment2 below
    // returns its wrapper without an event.
    return CountedChild("Resolution", "TargetDepartment", context, targets.department.p, value);
  });
}

STDMETHODIMP CResolution::get_ToEmployee(VARIANT* value) {
  // Like AuthorEmployee and TargetDepartment2, this getter sends no usage event.
  return RunMember<CResolution>(u"Resolution.ToEmployee", [&] { return ReturnChild(targets.toEmployee.p, value); });
}

STDMETHODIMP CResolution::get_AuthorEmployee(VARIANT* value) {
  return RunMember<CResolution>(u"Resolution.AuthorEmployee", [&] { return ReturnChild(authorEmployee.p, value); });
}

STDMETHODIMP CResolution::get_TargetUser(VARIANT* value) {
  return RunMember<CResolution>(u"Resolution.TargetUser", [&] {
    // Counted like TargetDepartment, under the action "TargetUser".
    return CountedChild("Resolution", "TargetUser", context, targets.user.p, value);
  });
}

STDMETHODIMP CResolution::get_TargetDepartment2(VARIANT* value) {
  return RunMember<CResolution>(u"Resolution.TargetDepartment2",
                                [&] { return ReturnChild(targets.department2.p, value); });
}

// A resolution request.

ATL::CComPtr<IResolutionRequest> CResolutionRequest::Wrap(
    std::shared_ptr<core::zendra::document::message::ResolutionRequestEvent> event, const BoxContextPtr& context) {
  auto [itf, object] = CreateInstance();
  // Same target order as for a resolution: the department comes from the second target and the
  // users from the first.
  ResolveDepartments(object->targets, context, event->GetTargetB());
  ResolveUsers(object->targets, context, event->GetTargetA());
  object->authorEmployee = EmployeeOf(context, event->GetAuthorUserId());
  // Every code as its name, an unknown one as "", repeats kept.
  auto [actions, collection] = CValueCollection::CreateInstance();
  // Each action code is cast to ResolutionAction and named in the order GetActions gives, before
  // event is moved below.
  for (const std::int32_t action : event->GetActions())
    collection->Add(ToVariant(EnumToString<ResolutionAction>(static_cast<ResolutionAction>(action))));
  object->actions = std::move(actions);
  // Moved after GetActions and the lookups above, which all read it.
  object->event = std::move(event);
  object->context = context;
  return itf;
}

STDMETHODIMP CResolutionRequest::get_Author(BSTR* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.Author",
                                       [&] { return ReturnText(event->GetAuthor(), value); });
}

STDMETHODIMP CResolutionRequest::get_CreationDate(DATE* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.CreationDate",
                                       [&] { return ReturnValue(CreationDate(*event), value); });
}

STDMETHODIMP CResolutionRequest::get_ResolutionType(BSTR* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.ResolutionType", [&] {
    return ReturnText(EnumToString<ResolutionType>(static_cast<ResolutionType>(event->GetNodeType())), value);
  });
}

STDMETHODIMP CResolutionRequest::get_comment(BSTR* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.Comment",
                                       [&] { return ReturnText(event->GetComment(), value); });
}

STDMETHODIMP CResolutionRequest::get_TargetDepartment(VARIANT* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.TargetDepartment", [&] {
    return CountedChild("ResolutionRequest", "TargetDepartment", context, targets.department.p, value);
  });
}

STDMETHODIMP CResolutionRequest::get_ToEmployee(VARIANT* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.ToEmployee",
                                       [&] { return ReturnChild(targets.toEmployee.p, value); });
}

STDMETHODIMP CResolutionRequest::get_AuthorEmployee(VARIANT* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.AuthorEmployee",
                                       [&] { return ReturnChild(authorEmployee.p, value); });
}

STDMETHODIMP CResolutionRequest::get_Id(BSTR* value) {
  // The entity id's own entityId part, not the message id that Deny and Cancel use to key the
  // patch.
  return RunMember<CResolutionRequest>(u"ResolutionRequest.Id",
                                       [&] { return ReturnText(event->GetEntityId().entityId, value); });
}

// Made when the object was: nothing here can fail.
STDMETHODIMP CResolutionRequest::get_AvaliableActions(IValueCollection** value) {
  // The same collection object is returned on every call.
  return ReturnObject(actions.p, value);
}

STDMETHODIMP CResolutionRequest::Deny(BSTR comment) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.Deny", [&] {
    auto id = event->GetEntityId();
    auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(id.messageId);
    // id is copied into the attachment, not moved; the patch has already taken its message id.
    auto denial = std::make_shared<attachment::ResolutionRequestRejectionAttachment>(id);
    // The host's comment is converted from the BSTR and set on the attachment before the
    // attachment is added to the patch.
    denial->SetComment(FromBstr(comment));
    patch->Attachments.push_back(std::move(denial));
    core::zendra::posting::PostMessagePatch(context, patch);
    // S_OK means only that PostMessagePatch came back; the object keeps no trace of the denial.
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequest::Cancel() {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.Cancel", [&] {
    // The node type of this event decides whether a request cancellation or a denial cancellation
    // is sent, as chosen in PostCancellation.
    PostCancellation(context, *event);
    return S_OK;
  });
}

STDMETHODIMP CResolutionRequest::get_TargetUser(VARIANT* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.TargetUser", [&] {
    return CountedChild("ResolutionRequest", "TargetUser", context, targets.user.p, value);
  });
}

STDMETHODIMP CResolutionRequest::get_TargetDepartment2(VARIANT* value) {
  return RunMember<CResolutionRequest>(u"ResolutionRequest.TargetDepartment2",
                                       [&] { return ReturnChild(targets.department2.p, value); });
}

// A denial.

ATL::CComPtr<IResolutionRequestDenial> CResolutionRequestDenial::Wrap(
    std::shared_ptr<core::zendra::document::message::ResolutionRequestDenialEvent> event,
    const BoxContextPtr& context) {
  auto [itf, object] = CreateInstance();
  // A denial resolves only its author; it has no targets.
  object->authorEmployee = EmployeeOf(context, event->GetAuthorUserId());
  object->context = context;
  object->event = std::move(event);
  return itf;
}

STDMETHODIMP CResolutionRequestDenial::get_InitialRequestId(BSTR* value) {
  // Read from the event's parent entity id.
  return RunMember<CResolutionRequestDenial>(u"ResolutionRequestDenial.InitialRequestId",
                                             [&] { return ReturnText(event->GetParentEntityId(), value); });
}

STDMETHODIMP CResolutionRequestDenial::get_AuthorEmployee(VARIANT* value) {
  return RunMember<CResolutionRequestDenial>(u"ResolutionRequestDenial.AuthorEmployee",
                                             [&] { return ReturnChild(authorEmployee.p, value); });
}

STDMETHODIMP CResolutionRequestDenial::get_Author(BSTR* value) {
  return RunMember<CResolutionRequestDenial>(u"ResolutionRequestDenial.Author",
                                             [&] { return ReturnText(event->GetAuthor(), value); });
}

STDMETHODIMP CResolutionRequestDenial::Cancel() {
  return RunMember<CResolutionRequestDenial>(u"ResolutionRequestDenial.Cancel", [&] {
    // A denial whose node type is SignatureRequestDisapprove gets a denial cancellation
    // attachment; any other node type would get a request cancellation.
    PostCancellation(context, *event);
    return S_OK;
  });
}

// The resolution status.

ATL::CComPtr<IResolutionStatus> CResolutionStatus::Wrap(
    std::shared_ptr<core::zendra::document::ResolutionStatus> status, const BoxContextPtr& context) {
  auto [itf, object] = CreateInstance();
  // Only the type and the looked-up wrappers are kept. The status itself is not stored, so later
  // changes to it are not seen.
  object->type = status->GetType();
  // Author and ByEmployee both come from the status author's id, through the employee lookup and
  // the user lookup respectively.
  object->author = OrganizationUserOf(context, status->GetAuthorUserId());
  object->byEmployee = EmployeeOf(context, status->GetAuthorUserId());
  // The status holds its target department first, then its target user.
  ResolveUsers(object->targets, context, status->GetTargetB());
  ResolveDepartments(object->targets, context, status->GetTargetA());
  object->context = context;
  return itf;
}

STDMETHODIMP CResolutionStatus::get_Type(BSTR* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.Type", [&] {
    // The stored integer type is cast to ResolutionStatusType before it is named.
    return ReturnText(EnumToString<ResolutionStatusType>(static_cast<ResolutionStatusType>(type)), value);
  });
}

STDMETHODIMP CResolutionStatus::get_ByEmployee(VARIANT* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.ByEmployee", [&] { return ReturnChild(byEmployee.p, value); });
}

STDMETHODIMP CResolutionStatus::get_TargetDepartment(VARIANT* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.TargetDepartment", [&] {
    return CountedChild("ResolutionStatus", "TargetDepartment", context, targets.department.p, value);
  });
}

STDMETHODIMP CResolutionStatus::get_ToEmployee(VARIANT* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.ToEmployee",
                                      [&] { return ReturnChild(targets.toEmployee.p, value); });
}

STDMETHODIMP CResolutionStatus::get_Author(VARIANT* value) {
  // Counted under "ResolutionStatus"/"Author"; ByEmployee, built from the same id, sends no event.
  return RunMember<CResolutionStatus>(
      u"ResolutionStatus.Author", [&] { return CountedChild("ResolutionStatus", "Author", context, author.p, value); });
}

STDMETHODIMP CResolutionStatus::get_TargetUser(VARIANT* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.TargetUser", [&] {
    return CountedChild("ResolutionStatus", "TargetUser", context, targets.user.p, value);
  });
}

STDMETHODIMP CResolutionStatus::get_TargetDepartment2(VARIANT* value) {
  return RunMember<CResolutionStatus>(u"ResolutionStatus.TargetDepartment2",
                                      [&] { return ReturnChild(targets.department2.p, value); });
}

/*
 * Shows one external status event to the host; names, type and description are read from the
 * event's status on each call. Wrap builds the details collection and looks up the author once, so
 * those two getters only return stored objects. The creation time comes from the status entity.
 * GetBase64Content fetches the entity's content anew on every call. MakeExternalStatusCollection
 * narrows a mixed event list to these objects.
 */
#include "objects/document/external_status.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/message/entity.h"
#include "core/domain/status_model/external_status.h"
#include "core/domain/user/employee.h"
#include "core/names/docflow_names.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/document/docflow_status.h"
#include "objects/session/employee_info.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

ATL::CComPtr<IExternalStatus> CExternalStatus::Wrap(
    std::shared_ptr<core::zendra::document::message::ExternalStatusEvent> event,
    const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, object] = CreateInstance();
  object->context = context;
  // Both the details and the author lookup read through the parameter, so moving the event into
  // the field has to come after them; after the move the parameter is empty.
  object->details = MakeErrorCodeCollection(event->GetStatus()->GetDetails());
  // When the context returns no user, author stays null and AuthorEmployee hands out a variant
  // built from a null dispatch.
  if (auto user = context->GetUser(event->GetAuthorUserId())) object->author = CEmployeeInfo::Wrap(user, context);
  object->event = std::move(event);
  return itf;
}

STDMETHODIMP CExternalStatus::get_SystemName(BSTR* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.SystemName",
                                    [&] { return ReturnText(event->GetStatus()->GetSystemName(), value); });
}

STDMETHODIMP CExternalStatus::get_Type(BSTR* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.Type", [&] {
    return ReturnText(EnumToString(static_cast<ExternalStatusType>(event->GetStatus()->GetType())), value);
  });
}

STDMETHODIMP CExternalStatus::get_Name(BSTR* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.Name",
                                    [&] { return ReturnText(event->GetStatus()->GetName(), value); });
}

STDMETHODIMP CExternalStatus::get_Description(BSTR* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.Description",
                                    [&] { return ReturnText(event->GetStatus()->GetDescription(), value); });
}

// Not run through RunMember: it only returns the collection that Wrap already built.
STDMETHODIMP CExternalStatus::get_Details(IValueCollection** value) { return ReturnObject(details.p, value); }

STDMETHODIMP CExternalStatus::get_CreationTime(DATE* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.CreationTime", [&] {
    // The entity's creation time is converted to local time before it becomes an OLE DATE.
    return ReturnValue(ToVariantTime(event->GetEntity()->GetCreationTime().ToLocalTime()), value);
  });
}

STDMETHODIMP CExternalStatus::get_AuthorEmployee(VARIANT* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.AuthorEmployee",
                                    [&] { return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(author.p)), value); });
}

STDMETHODIMP CExternalStatus::GetBase64Content(BSTR* result) {
  return RunMember<CExternalStatus>(u"ExternalStatus.GetBase64Content", [&] {
    // Made on the spot: the content comes with the message or is downloaded
    // on every call.
    core::zendra::document::DocumentOperations operations(context);
    // The content is encoded from its data pointer and size; zero bytes give an empty text.
    const auto content = operations.GetEntityContent(event->GetEntity());
    return ReturnText(core::utils::string::ToBase64(content.data(), content.size()), result);
  });
}

STDMETHODIMP CExternalStatus::get_Id(BSTR* value) {
  return RunMember<CExternalStatus>(u"ExternalStatus.Id",
                                    [&] { return ReturnText(event->GetEntityId().ToString(), value); });
}

ATL::CComPtr<IValueCollection> MakeExternalStatusCollection(
    const core::zendra::document::EventList& events, const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& event : events) {
    // dynamic_pointer_cast gives null for events of other kinds, which are skipped. For example, a
    // list of status, other, status yields two items in that order.
    auto status = std::dynamic_pointer_cast<core::zendra::document::message::ExternalStatusEvent>(event);
    if (!status) continue;
    ATL::CComPtr<IExternalStatus> object = CExternalStatus::Wrap(std::move(status), context);
    // Each object is stored as an IDispatch variant, so the collection holds a reference to it.
    collection->Add(ToVariant(ATL::CComPtr<IDispatch>(object.p)));
  }
  return itf;
}

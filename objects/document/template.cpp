/*
 * Exposes a stored message as a COM template. Wrap keeps the message and the box context. The
 * MessageInfo getters read the message afresh through Run on each call, so their values follow the
 * message. The entity list is built once, on first request, and kept in entities. The box context
 * is only passed on to the entity wrappers.
 */
#include "objects/document/template.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "core/domain/message/message_info.h"
#include "core/names/docflow_names.h"
#include "objects/document/entity.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::message::MessageInfo;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  // Fixes RunMember to CTemplate, so each getter names only its member and its work.
  return addin::details::RunMember<CTemplate>(context, std::forward<Work>(work));
}

// Box ids in the address form; an unset id reads empty.
HRESULT ReturnBoxId(const core::zendra::id::BoxId& id, BSTR* value) {
  // Needed here because BoxIdToBstr writes the out pointer directly instead of going through
  // ReturnText or ReturnValue.
  if (value == nullptr) return E_POINTER;
  *value = BoxIdToBstr(id, true);
  return S_OK;
}

}  // namespace

ATL::CComPtr<ITemplate> CTemplate::Wrap(std::shared_ptr<core::zendra::message::Message> message,
                                        std::shared_ptr<core::zendra::api::BoxContext> boxContext) {
  auto [itf, object] = CreateInstance();
  object->message = std::move(message);
  object->boxContext = std::move(boxContext);
  return itf;
}

STDMETHODIMP CTemplate::get_TemplateId(BSTR* value) {
  // The template's id is the message id from its MessageInfo.
  return Run(u"Template.TemplateId", [&] { return ReturnText(message->GetMessageInfo()->messageId, value); });
}

STDMETHODIMP CTemplate::get_FromBoxId(BSTR* value) {
  return Run(u"Template.FromBoxId", [&] { return ReturnBoxId(message->GetMessageInfo()->fromBoxId, value); });
}

STDMETHODIMP CTemplate::get_ToBoxId(BSTR* value) {
  return Run(u"Template.ToBoxId", [&] { return ReturnBoxId(message->GetMessageInfo()->toBoxId, value); });
}

STDMETHODIMP CTemplate::get_MessageFromBoxId(BSTR* value) {
  return Run(u"Template.MessageFromBoxId",
             [&] { return ReturnBoxId(message->GetMessageInfo()->messageFromBoxId, value); });
}

STDMETHODIMP CTemplate::get_MessageToBoxId(BSTR* value) {
  return Run(u"Template.MessageToBoxId", [&] { return ReturnBoxId(message->GetMessageInfo()->messageToBoxId, value); });
}

STDMETHODIMP CTemplate::get_MessageToDepartmentId(BSTR* value) {
  // The department id is returned as plain text, not converted like the box ids above.
  return Run(u"Template.MessageToDepartmentId",
             [&] { return ReturnText(message->GetMessageInfo()->messageToDepartmentId, value); });
}

STDMETHODIMP CTemplate::get_isDeleted(VARIANT_BOOL* value) {
  return Run(u"Template.IsDeleted",
             [&] { return ReturnValue(ToVariantBool(message->GetMessageInfo()->isDeleted), value); });
}

STDMETHODIMP CTemplate::get_LockMode(BSTR* value) {
  return Run(u"Template.LockMode", [&] {
    // The stored lock mode integer is cast to LockMode before it is named.
    return ReturnText(EnumToString(static_cast<LockMode>(message->GetMessageInfo()->lockMode)), value);
  });
}

// The service's time as it came, not moved to local time.
STDMETHODIMP CTemplate::get_TimestampTicks(DATE* value) {
  return Run(u"Template.TimestampTicks",
             [&] { return ReturnValue<DATE>(ToVariantTime(message->GetMessageInfo()->timestamp), value); });
}

STDMETHODIMP CTemplate::get_IsReusable(VARIANT_BOOL* value) {
  return Run(u"Template.IsReusable",
             [&] { return ReturnValue(ToVariantBool(message->GetMessageInfo()->isReusable), value); });
}

// Every entity of every tree, each before its children, a child's subtree
// before its next sibling. Kept once built, also for a null out pointer; a
// failure keeps nothing.
STDMETHODIMP CTemplate::get_Entities(IValueCollection** value) {
  return Run(u"Template.Entities", [&] {
    if (!entities) {
      auto [itf, collection] = CValueCollection::CreateInstance();
      for (const auto& tree : message->GetTrees())
        tree->ForEachEntity([&](std::shared_ptr<core::zendra::message::Entity> entity, auto) {
          ATL::CComPtr<IEntity> object = CEntity::Wrap(std::move(entity), boxContext);
          collection->Add(ToVariant(ATL::CComPtr<IDispatch>(object.p)));
        });
      // Once set, later changes to the message's trees are not reflected in the returned
      // collection.
      entities = itf;
    }
    // Every call after the first returns the same collection object.
    return ReturnObject(entities.p, value);
  });
}

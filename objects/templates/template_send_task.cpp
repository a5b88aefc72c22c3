/*
 * Builds and posts one template. Create makes the template for the context's box and an empty host
 * collection of documents. The properties read and write the template's addressing and options.
 * AddTemplate adds a new document to both the template and the collection. Send reports a usage
 * event, posts the template through PostTemplate and wraps what the service stored. The task holds
 * the collection both as its interface and as a raw pointer to the same object, so documents can
 * be appended without a query.
 */
#include "objects/templates/template_send_task.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/domain/message/message.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/template_attachment.h"
#include "core/posting/template_to_post.h"
#include "objects/document/template.h"
#include "objects/templates/template_to_send.h"
#include "telemetry/metrics/add_template_event.h"
#include "telemetry/metrics/post_template_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::id::BoxId;
using core::zendra::posting::TemplateToPost;

namespace {

// This is local shorthand that binds RunMember to this class, so each member passes only its
// context name and body.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CTemplateSendTask>(context, std::forward<Work>(work));
}

// This is the shared getter of the three box-id properties. A null out pointer returns E_POINTER
// and nothing is written.
HRESULT GetBoxId(const char16_t* context, const BoxId& id, BSTR* value) {
  return Run(context, [&] {
    if (value == nullptr) return E_POINTER;
    *value = BoxIdToBstr(id, false);
    return S_OK;
  });
}

// This is the shared setter of the three box-id properties, which differ only in the
// TemplateToPost setter passed as a member pointer. The text is turned into a BoxId before the
// setter runs.
HRESULT PutBoxId(const char16_t* context, TemplateToPost& templ, void (TemplateToPost::*set)(const BoxId&),
                 BSTR value) {
  return Run(context, [&] {
    (templ.*set)(BoxId(FromBstr(value)));
    return S_OK;
  });
}

}  // namespace

CTemplateSendTask::CTemplateSendTask() = default;
CTemplateSendTask::~CTemplateSendTask() = default;

ATL::CComPtr<ITemplateSendTask> CTemplateSendTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // The template is created from the context's box before the context is moved into the task.
  // Swapping these lines would call GetBox through a moved-from pointer.
  object->templ = std::make_shared<TemplateToPost>(context->GetBox());
  object->context = std::move(context);
  // CreateInstance yields both the interface and the object. The interface in `templates` keeps
  // the object alive for as long as `templateList` is used.
  auto [templates, templateList] = CValueCollection::CreateInstance();
  object->templates = std::move(templates);
  object->templateList = templateList;
  return itf;
}

STDMETHODIMP CTemplateSendTask::get_OperationId(BSTR* value) {
  return Run(u"TemplateSendTask.OperationId", [&] { return ReturnText(templ->GetOperationId(), value); });
}
STDMETHODIMP CTemplateSendTask::put_OperationId(BSTR value) {
  return Run(u"TemplateSendTask.OperationId", [&] {
    // The operation id is stored as given, with no check.
    templ->SetOperationId(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CTemplateSendTask::get_ToBoxId(BSTR* value) {
  // Each box id getter reads the template's current value, so an id never set is returned as the
  // template holds it.
  return GetBoxId(u"TemplateSendTask.ToBoxId", templ->GetToBoxId(), value);
}
STDMETHODIMP CTemplateSendTask::put_ToBoxId(BSTR value) {
  return PutBoxId(u"TemplateSendTask.ToBoxId", *templ, &TemplateToPost::SetToBoxId, value);
}
STDMETHODIMP CTemplateSendTask::get_MessageFromBoxId(BSTR* value) {
  return GetBoxId(u"TemplateSendTask.MessageFromBoxId", templ->GetMessageFromBoxId(), value);
}
STDMETHODIMP CTemplateSendTask::put_MessageFromBoxId(BSTR value) {
  return PutBoxId(u"TemplateSendTask.MessageFromBoxId", *templ, &TemplateToPost::SetMessageFromBoxId, value);
}
STDMETHODIMP CTemplateSendTask::get_MessageToBoxId(BSTR* value) {
  return GetBoxId(u"TemplateSendTask.MessageToBoxId", templ->GetMessageToBoxId(), value);
}
STDMETHODIMP CTemplateSendTask::put_MessageToBoxId(BSTR value) {
  return PutBoxId(u"TemplateSendTask.MessageToBoxId", *templ, &TemplateToPost::SetMessageToBoxId, value);
}

STDMETHODIMP CTemplateSendTask::get_MessageToDepartmentId(BSTR* value) {
  return Run(u"TemplateSendTask.MessageToDepartmentId",
             [&] { return ReturnText(templ->GetMessageToDepartmentId(), value); });
}
STDMETHODIMP CTemplateSendTask::put_MessageToDepartmentId(BSTR value) {
  return Run(u"TemplateSendTask.MessageToDepartmentId", [&] {
    templ->SetMessageToDepartmentId(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CTemplateSendTask::get_LockMode(BSTR* value) {
  // The name comes from the template's own lookup of its stored mode.
  return Run(u"TemplateSendTask.LockMode", [&] { return ReturnText(templ->GetLockModeName(), value); });
}
STDMETHODIMP CTemplateSendTask::put_LockMode(BSTR value) {
  return Run(u"TemplateSendTask.LockMode", [&] {
    // The name is parsed before SetLockMode, so an unknown name throws and the current mode is
    // kept.
    templ->SetLockMode(static_cast<int>(EnumFromStringOrThrow<LockMode>(FromBstr(value))));
    return S_OK;
  });
}

STDMETHODIMP CTemplateSendTask::get_IsReusable(BOOL* value) {
  return Run(u"TemplateSendTask.IsReusable",
             [&] { return ReturnValue<BOOL>(ToVariantBool(templ->IsReusable()), value); });
}
STDMETHODIMP CTemplateSendTask::put_IsReusable(BOOL value) {
  return Run(u"TemplateSendTask.IsReusable", [&] {
    // Any nonzero BOOL counts as true, so both TRUE (1) and VARIANT_TRUE (-1) set the flag.
    templ->SetIsReusable(value != 0);
    return S_OK;
  });
}

// This getter returns the collection that AddTemplate appends to, without going through RunMember.
STDMETHODIMP CTemplateSendTask::get_Templates(IValueCollection** value) { return ReturnObject(templates.p, value); }

STDMETHODIMP CTemplateSendTask::AddTemplate(BSTR Type, ITemplateToSend** result) {
  return Run(u"TemplateSendTask.AddTemplate", [&] {
    {
      // The usage event is built and sent in its own block before the document is created. If
      // sending the event throws, no document is added.
      const core::metrics::AddTemplateEvent event("TemplateSendTask", "AddTemplate", context->GetInfo(),
                                                  FromBstr(Type));
      core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
    }
    auto document =
        templ->AddTemplate(std::make_shared<core::zendra::posting::attachment::TemplateAttachment>(context));
    ATL::CComPtr<ITemplateToSend> wrapper = CTemplateToSend::Wrap(std::move(document));
    templateList->Add(ToVariant(ATL::CComPtr<IDispatch>(wrapper.p)));
    // The host receives the same wrapper that was appended, so edits through either reach the same
    // document.
    return ReturnObject(wrapper.p, result);
  });
}

STDMETHODIMP CTemplateSendTask::Send(ITemplate** result) {
  return Run(u"TemplateSendTask.Send", [&] {
    {
      // The post event is sent before posting, so a post that later fails has still been reported.
      const core::metrics::PostTemplateEvent event("TemplateSendTask", "Send", context->GetInfo(), *templ);
      core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
    }
    // PostTemplate blocks the calling thread. The task's shared template is passed as it stands,
    // and the stored result is wrapped with the task's context.
    ATL::CComPtr<ITemplate> stored = CTemplate::Wrap(core::zendra::posting::PostTemplate(context, templ), context);
    return ReturnObject(stored.p, result);
  });
}

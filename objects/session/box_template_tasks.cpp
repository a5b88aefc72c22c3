// The box's template task factories.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/posting/template_transformation.h"
#include "objects/session/box.h"
#include "objects/templates/template_send_task.h"
#include "objects/templates/transform_template_task.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// A new send task over the box's context on each call; the event goes out before creation.
STDMETHODIMP CBox::CreateTemplateSendTask(ITemplateSendTask** result) {
  return RunMember<CBox>(u"Box.CreateTemplateSendTask", [&] {
    SendUsageEvent("CreateTemplateSendTask");
    ATL::CComPtr<ITemplateSendTask> task = CTemplateSendTask::Create(context);
    return ReturnObject(task.p, result);
  });
}

// The request pairs the session's own box with the template the host names, so the transform
// always runs against this box.
STDMETHODIMP CBox::CreateTransformTemplateTask(BSTR template_id, ITransformTemplateTask** result) {
  return RunMember<CBox>(u"Box.CreateTransformTemplateTask", [&] {
    SendUsageEvent("CreateTransformTemplateTask");
    core::zendra::posting::TemplateTransformation request;
    // The box id comes from the context and not from any argument, so the host cannot point the
    // request at another box.
    request.SetBoxId(context->GetBox()->GetBoxId());
    // The template id is converted as it is, without any check here; an empty BSTR still becomes
    // the id.
    request.SetTemplateId(FromBstr(template_id));
    ATL::CComPtr<ITransformTemplateTask> task = CTransformTemplateTask::Create(request, context);
    return ReturnObject(task.p, result);
  });
}

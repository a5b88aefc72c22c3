// The box's templates.

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/domain/message/message.h"
#include "objects/document/template.h"
#include "objects/session/box.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// A letter or a draft is refused with E_ZENDRA_MESSAGE_IS_NOT_TEMPLATE.
STDMETHODIMP CBox::GetTemplate(BSTR TemplateId, ITemplate** result) {
  return RunMember<CBox>(u"Box.GetTemplate", [&] {
    ATL::CComPtr<ITemplate> object = CTemplate::Wrap(context->GetTemplate(FromBstr(TemplateId)), context);
    return ReturnObject(object.p, result);
  });
}

#include "objects/document/template_refusal.h"

#include <utility>

#include "addin/details/member_result.h"
#include "core/domain/document/template_refusal.h"
#include "core/names/docflow_names.h"

using addin::details::ReturnText;
using addin::details::RunMember;

ATL::CComPtr<ITemplateRefusal> CTemplateRefusal::Wrap(std::shared_ptr<core::zendra::posting::TemplateRefusal> refusal) {
  auto [itf, object] = CreateInstance();
  object->refusal = std::move(refusal);
  return itf;
}

STDMETHODIMP CTemplateRefusal::get_Type(BSTR* value) {
  return RunMember<CTemplateRefusal>(u"TemplateRefusal.Type", [&] {
    return ReturnText(EnumToString(static_cast<TemplateRefusalType>(refusal->GetType())), value);
  });
}

STDMETHODIMP CTemplateRefusal::get_Author(BSTR* value) {
  return RunMember<CTemplateRefusal>(u"TemplateRefusal.Author",
                                     [&] { return ReturnText(refusal->GetAuthor(), value); });
}

// The box id as the service wrote it: no address form here.
STDMETHODIMP CTemplateRefusal::get_AuthorBoxId(BSTR* value) {
  return RunMember<CTemplateRefusal>(u"TemplateRefusal.AuthorBoxId",
                                     [&] { return ReturnText(refusal->GetAuthorBoxId(), value); });
}

STDMETHODIMP CTemplateRefusal::get_comment(BSTR* value) {
  return RunMember<CTemplateRefusal>(u"TemplateRefusal.Comment",
                                     [&] { return ReturnText(refusal->GetComment(), value); });
}

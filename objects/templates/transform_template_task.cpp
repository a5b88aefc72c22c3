/*
 * Implements the COM task that turns a stored template into a message. The getter and setter read
 * and write the TemplateTransformation the object holds. AddDocumentTransformation adds an entry
 * to that transformation and puts a wrapper for it into the collection the host reads. Send passes
 * the transformation, with the shared box context, to BoxOperations and wraps the answer as a
 * package. Every member except get_DocumentTransformations runs through Run under a name of the
 * form "TransformTemplateTask.<member>".
 */
#include "objects/templates/transform_template_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "objects/document/document_package.h"
#include "objects/session/usage_event.h"
#include "objects/templates/document_transformation.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;

namespace {

// Fixes the class for RunMember, so each member passes only its name and its work.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CTransformTemplateTask>(context, std::forward<Work>(work));
}

}  // namespace

CTransformTemplateTask::CTransformTemplateTask() = default;
CTransformTemplateTask::~CTransformTemplateTask() = default;

// Objects must come from here: AddDocumentTransformation dereferences transformationList, which
// only this method sets.
ATL::CComPtr<ITransformTemplateTask> CTransformTemplateTask::Create(
    const core::zendra::posting::TemplateTransformation& request,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->transformation = request;
  // The raw pointer is kept beside the interface so that Add can be called on it; the interface
  // keeps it alive.
  auto [transformations, transformationList] = CValueCollection::CreateInstance();
  object->transformations = std::move(transformations);
  object->transformationList = transformationList;
  return itf;
}

STDMETHODIMP CTransformTemplateTask::get_TemplateId(BSTR* value) {
  return Run(u"TransformTemplateTask.TemplateId", [&] { return ReturnText(transformation.GetTemplateId(), value); });
}

STDMETHODIMP CTransformTemplateTask::put_TemplateId(BSTR value) {
  return Run(u"TransformTemplateTask.TemplateId", [&] {
    transformation.SetTemplateId(FromBstr(value));
    return S_OK;
  });
}

// Hands out the same collection on every call, so an earlier reference also shows entries added
// later.
STDMETHODIMP CTransformTemplateTask::get_DocumentTransformations(IValueCollection** value) {
  return ReturnObject(transformations.p, value);
}

STDMETHODIMP CTransformTemplateTask::AddDocumentTransformation(BSTR doc_id, IDocumentTransformation** result) {
  return Run(u"TransformTemplateTask.AddDocumentTransformation", [&] {
    SendBoxContextEvent("TransformTemplateTask", "AddDocumentTransformation", context);
    ATL::CComPtr<IDocumentTransformation> wrapper =
        CDocumentTransformation::Wrap(transformation.AddDocumentTransformation(FromBstr(doc_id)));
    // Entries are appended in call order, one for each AddDocumentTransformation.
    transformationList->Add(ToVariant(ATL::CComPtr<IDispatch>(wrapper.p)));
    return ReturnObject(wrapper.p, result);
  });
}

STDMETHODIMP CTransformTemplateTask::Send(IDocumentPackage** result) {
  return Run(u"TransformTemplateTask.Send", [&] {
    SendBoxContextEvent("TransformTemplateTask", "Send", context);
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(
        core::zendra::api::BoxOperations(context).TransformTemplateToMessage(transformation), context);
    return ReturnObject(package.p, result);
  });
}

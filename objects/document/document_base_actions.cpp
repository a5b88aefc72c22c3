// The document's actions: resolutions, routes, moving, deleting, marking as
// read, and the host's own ids of the document. Each acts on a list that
// holds this document alone and changes the service's data, not the object.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/posting/attachment/resolution_attachments.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/message_patch_to_post.h"
#include "objects/document/document_base.h"

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

constexpr int kApprove = 1;
constexpr int kDisapprove = 2;

// One patch with the document's resolution; every call posts a new one.
void PostResolution(const std::shared_ptr<core::zendra::api::BoxContext>& boxContext,
                    const core::zendra::document::Document& document, int resolutionType, BSTR comment) {
  const auto& id = document.GetDocumentId();
  auto patch = std::make_shared<core::zendra::posting::MessagePatchToPost>(id.messageId);
  patch->AddAttachment(id, resolutionType, FromBstr(comment));
  core::zendra::posting::PostMessagePatch(boxContext, patch);
}

}  // namespace

STDMETHODIMP CDocumentBase::Approve(BSTR comment) {
  return Run(u"DocumentBase.Approve", [&] {
    SendStatistic("Approve");
    PostResolution(boxContext, *Document(), kApprove, comment);
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::Disapprove(BSTR comment) {
  return Run(u"DocumentBase.Disapprove", [&] {
    SendStatistic("Disapprove");
    PostResolution(boxContext, *Document(), kDisapprove, comment);
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::AssignToResolutionRoute(BSTR route_id, BSTR comment) {
  return Run(u"DocumentBase.AssignToResolutionRoute", [&] {
    operations->AssignToResolutionRoute({Document()}, FromBstr(route_id), FromBstr(comment));
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::RemoveFromResolutionRoute(BSTR route_id, BSTR comment) {
  return Run(u"DocumentBase.RemoveFromResolutionRoute", [&] {
    operations->RemoveFromResolutionRoute({Document()}, FromBstr(route_id), FromBstr(comment));
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::Move(BSTR departmentId) {
  return Run(u"DocumentBase.Move", [&] {
    operations->Move({Document()}, FromBstr(departmentId));
    return S_OK;
  });
}

// A draft is recycled, a document of an unlocked package deleted alone, any
// other deletes its whole message.
STDMETHODIMP CDocumentBase::Delete() {
  return Run(u"DocumentBase.Delete", [&] {
    core::zendra::api::BoxOperations(boxContext).Delete({Document()});
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::MarkAsRead() {
  return Run(u"DocumentBase.MarkAsRead", [&] {
    operations->MarkAsRead(Document());
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::SetOneSDocumentId(BSTR external_code) {
  return Run(u"DocumentBase.SetOneSDocumentId", [&] {
    SendStatistic("SetOneSDocumentId");
    core::zendra::api::BoxOperations(boxContext).SetOneSDocumentIds({{Document(), FromBstr(external_code)}});
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::ReSetOneSDocumentId() {
  return Run(u"DocumentBase.ReSetOneSDocumentId", [&] {
    SendStatistic("ReSetOneSDocumentId");
    core::zendra::api::BoxOperations(boxContext).SetOneSDocumentIds({{Document(), std::string()}});
    return S_OK;
  });
}

// Counted and nothing else: the component keeps no subordinate ids.
STDMETHODIMP CDocumentBase::AddSubordinateOneSDocumentId(BSTR) {
  return Run(u"DocumentBase.AddSubordinateOneSDocumentId", [&] {
    SendStatistic("AddSubordinateOneSDocumentId");
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::RemoveSubordinateOneSDocumentId(BSTR) {
  return Run(u"DocumentBase.RemoveSubordinateOneSDocumentId", [&] {
    SendStatistic("RemoveSubordinateOneSDocumentId");
    return S_OK;
  });
}

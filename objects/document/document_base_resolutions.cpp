// The document's resolution side: its resolution status, and its lists of
// resolutions, requests and denials, each built once and kept until the
// cached children are reset.

#include <memory>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/document/document.h"
#include "core/domain/document/message/document_event.h"
#include "core/domain/document/message/resolution_request_denial_event.h"
#include "core/posting/document/document_operations.h"
#include "objects/document/document_base.h"
#include "objects/document/resolutions.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

// The list in the slot, made from the timeline on the first call: one
// object per event of the kind, in the timeline's order (events of the same
// time all kept, as the timeline gave them).
template <class Event, class Read, class Wrap>
HRESULT ReturnEvents(ATL::CComPtr<IValueCollection>& slot, Read&& read, Wrap&& wrap, IValueCollection** result) {
  if (!slot) {
    auto [itf, collection] = CValueCollection::CreateInstance();
    for (const auto& event : read())
      if (auto typed = std::dynamic_pointer_cast<Event>(event))
        collection->Add(ToVariant(ATL::CComPtr<IDispatch>(wrap(std::move(typed)).p)));
    slot = std::move(itf);
  }
  return ReturnObject(slot.p, result);
}

}  // namespace

STDMETHODIMP CDocumentBase::get_ResolutionStatus(VARIANT* value) {
  return Run(u"DocumentBase.ResolutionStatus", [&] {
    ATL::CComPtr<IResolutionStatus> status;
    const auto current = Document();
    if (const auto& record = current->GetResolutionStatus()) status = CResolutionStatus::Wrap(record, boxContext);
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(status.p)), value);
  });
}

STDMETHODIMP CDocumentBase::GetResolutions(IValueCollection** result) {
  return Run(u"DocumentBase.GetResolutions", [&] {
    return ReturnEvents<core::zendra::document::message::TimelineEvent>(
        Cached().resolutions, [&] { return operations->GetResolutions(Document()); },
        [&](auto event) { return CResolution::Wrap(std::move(event), boxContext); }, result);
  });
}

STDMETHODIMP CDocumentBase::GetResolutionRequests(IValueCollection** result) {
  return Run(u"DocumentBase.GetResolutionRequests", [&] {
    return ReturnEvents<core::zendra::document::message::ResolutionRequestEvent>(
        Cached().resolutionRequests, [&] { return operations->GetResolutionRequests(Document()); },
        [&](auto event) { return CResolutionRequest::Wrap(std::move(event), boxContext); }, result);
  });
}

STDMETHODIMP CDocumentBase::GetResolutionRequestDenials(IValueCollection** result) {
  return Run(u"DocumentBase.GetResolutionRequestDenials", [&] {
    return ReturnEvents<core::zendra::document::message::ResolutionRequestDenialEvent>(
        Cached().resolutionRequestDenials, [&] { return operations->GetResolutionRequestDenials(Document()); },
        [&](auto event) { return CResolutionRequestDenial::Wrap(std::move(event), boxContext); }, result);
  });
}

// The properties count their read, then ask the method through the virtual
// table; the method reports its own failures under its own name.

STDMETHODIMP CDocumentBase::get_Resolutions(IValueCollection** value) {
  const HRESULT counted = Run(u"DocumentBase.Resolutions", [&] {
    SendStatistic("Resolutions");
    return S_OK;
  });
  return FAILED(counted) ? counted : GetResolutions(value);
}

STDMETHODIMP CDocumentBase::get_ResolutionRequests(IValueCollection** value) {
  const HRESULT counted = Run(u"DocumentBase.ResolutionRequests", [&] {
    SendStatistic("ResolutionRequests");
    return S_OK;
  });
  return FAILED(counted) ? counted : GetResolutionRequests(value);
}

STDMETHODIMP CDocumentBase::get_ResolutionRequestDenials(IValueCollection** value) {
  const HRESULT counted = Run(u"DocumentBase.ResolutionRequestDenials", [&] {
    SendStatistic("ResolutionRequestDenials");
    return S_OK;
  });
  return FAILED(counted) ? counted : GetResolutionRequestDenials(value);
}

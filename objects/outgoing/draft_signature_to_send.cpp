/*
 * Gives the host a handle on a draft's signature attachment, which is shared with the posting
 * model rather than copied. Wrap builds the object and, from the attachment's own
 * power-of-attorney model, a cached power-of-attorney wrapper. The box id accessors read and write
 * the attachment directly. The power-of-attorney getter hands out the cached wrapper, which
 * SetPowerOfAttorneyToAttach replaces.
 */
#include "objects/outgoing/draft_signature_to_send.h"

#include <string_view>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/draft_signature_attachment.h"
#include "objects/poa/power_of_attorney_to_attach.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

CDraftSignatureToSend::CDraftSignatureToSend() = default;
CDraftSignatureToSend::~CDraftSignatureToSend() = default;

ATL::CComPtr<IDraftSignatureToSend> CDraftSignatureToSend::Wrap(
    std::shared_ptr<core::zendra::posting::attachment::DraftSignatureAttachment> attachment,
    std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // This reads the attachment before the next line moves it: after the move the shared_ptr is null
  // and GetPowerOfAttorneyToAttach could not be called.
  object->powerOfAttorney = CPowerOfAttorneyToAttach::Wrap(std::move(context), attachment->GetPowerOfAttorneyToAttach());
  object->attachment = std::move(attachment);
  return itf;
}

void CDraftSignatureToSend::SetPowerOfAttorneyToAttach(const ATL::CComPtr<IPowerOfAttorneyToAttach>& object) {
  if (auto* own = OwnObject<CPowerOfAttorneyToAttach>(object.p)) attachment->SetPowerOfAttorneyToAttach(own->GetModel());
  // The wrapper is stored whether or not the model was handed over, so the getter returns exactly
  // the object the host passed.
  powerOfAttorney = object;
}

STDMETHODIMP CDraftSignatureToSend::get_ToBoxId(BSTR* value) {
  return RunMember<CDraftSignatureToSend>(u"DraftSignatureToSend.ToBoxId", [&] {
    if (value == nullptr) return E_POINTER;
    const auto& id = attachment->GetToBoxId();
    *value = id ? BoxIdToBstr(*id, false) : ToBstr(std::string_view(), "UTF-8");
    // A null BSTR from either conversion is reported as E_OUTOFMEMORY, and *value is left null.
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CDraftSignatureToSend::put_ToBoxId(BSTR value) {
  return RunMember<CDraftSignatureToSend>(u"DraftSignatureToSend.ToBoxId", [&] {
    attachment->SetToBoxId(core::zendra::id::BoxId(FromBstr(value)));
    return S_OK;
  });
}

STDMETHODIMP CDraftSignatureToSend::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  // No RunMember wrapper is used: ReturnObject only hands out the cached pointer.
  return ReturnObject(powerOfAttorney.p, value);
}

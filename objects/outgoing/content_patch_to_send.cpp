/*
 * Implements the one body that both content-patch kinds share, and instantiates it for each. Wrap
 * builds the host-facing views from what the core patch holds, then keeps the patch. The getters
 * hand those stored views back. The Set members, called by the signing tasks, write the task's
 * objects into the core patch and replace the views. A view that Wrap left null marks a part the
 * title does not take: SetSigner, SetExtendedSigners and AddExtendedSigner then do nothing.
 */
#include "objects/outgoing/content_patch_to_send.h"

#include <algorithm>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/signer.h"
#include "core/domain/id/zendra_id.h"
#include "core/posting/attachment/content_patch_attachments.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "objects/content/content_conventions.h"
#include "objects/outgoing/content_objects.h"
#include "objects/poa/extended_signer.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/poa/signer.h"
#include "objects/session/invoke_com_getter.h"

using addin::details::ReturnObject;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::posting::attachment::DelayedDocumentContentPatch;
using core::zendra::posting::attachment::DraftContentPatchAttachment;

// Positional: the texts fill ContentPatchTexts in field order (to-box id, signer, extended
// signers, dynamic signers, add extended signer), so reordering them mislabels the members.
const ContentPatchTexts CDelayedDocumentContentPatchToSend::kTexts = {
    u"DelayedDocumentContentPatch.ToBoxId", u"DelayedDocumentContentPatch.Signer",
    u"DelayedDocumentContentPatch.ExtendedSigners", u"DelayedDocumentContentPatch.DynamicSigners",
    u"CDelayedDocumentContentPatch.AddExtendedSigner"};

const ContentPatchTexts CDraftContentPatchToSend::kTexts = {
    u"DraftContentPatchToSend.ToBoxId", u"DraftContentPatchToSend.Signer", u"DraftContentPatchToSend.ExtendedSigners",
    u"DraftContentPatchToSend.DynamicSigners", u"DraftContentPatchToSend.AddExtendedSigner"};

template <class CX, class IX, class A>
CContentPatchToSendKind<CX, IX, A>::CContentPatchToSendKind() = default;
template <class CX, class IX, class A>
CContentPatchToSendKind<CX, IX, A>::~CContentPatchToSendKind() = default;

template <class CX, class IX, class A>
ATL::CComPtr<IX> CContentPatchToSendKind<CX, IX, A>::Wrap(std::shared_ptr<A> patch,
                                                         std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CX::CreateInstance();
  // Without a core signer the view stays null, which later makes SetSigner ignore the task's push.
  if (patch->GetSigner()) object->signer = CSigner::Wrap(patch->GetSigner(), false);
  // Signers already in the core list are not shown.
  if (patch->GetExtendedSigners()) object->extendedSigners = CValueCollection::Create();
  if (patch->GetDynamicSigners()) {
    ATL::CComVariant form = objects::outgoing::WrapContent("CDynamicContent", patch->GetDynamicSigners());
    // Only a dispatch result is kept; assigning pdispVal gives the member its own reference before
    // the variant releases its one.
    if (form.vt == VT_DISPATCH) object->dynamicSigners = form.pdispVal;
  }
  // Unlike the signer views, this view is made for every patch, with the context moved in.
  object->powerOfAttorney = CPowerOfAttorneyToAttach::Wrap(std::move(context), patch->GetPowerOfAttorneyToAttach());
  // Moved last, because every line above reads the core patch through this pointer.
  object->patch = std::move(patch);
  return itf;
}

template <class CX, class IX, class A>
void CContentPatchToSendKind<CX, IX, A>::SetSigner(ISigner* given) {
  if (!signer) return;
  // Only a signer object of this add-in gives a model to write. A foreign ISigner leaves the core
  // signer as it was, but it still becomes the shown view.
  if (auto* own = OwnObject<CSigner>(given)) patch->SetSigner(own->GetModel());
  signer = given;
}

template <class CX, class IX, class A>
void CContentPatchToSendKind<CX, IX, A>::SetExtendedSigners(IValueCollection* given) {
  if (!extendedSigners) return;
  INT count = 0;
  const HRESULT hr = given->get_Count(&count);
  // A failed count throws before anything changes, leaving both the core list and the shown
  // collection as they were.
  if (FAILED(hr)) throw core::utils::exception::Win32Exception(addin::errors::E_COM_ERROR, static_cast<DWORD>(hr));
  for (INT i = 0; i < count; ++i) {
    const ATL::CComVariant item = DerefVariant(InvokeComGetter(given, &IValueCollection::GetItem, i));
    // Items that are not dispatch objects, or not extended signers of this add-in, are skipped
    // without error.
    if (item.vt != VT_DISPATCH) continue;
    ATL::CComQIPtr<IExtendedSigner> view(item.pdispVal);
    auto* own = OwnObject<CExtendedSigner>(view.p);
    if (own == nullptr) continue;
    // The task pushes at every send: a signer it pushed before is not added twice.
    const auto& present = *patch->GetExtendedSigners();
    // The core list is read again on each pass and matched by equality. For example, a collection
    // of one foreign item and two of ours, one already listed, appends one record.
    if (std::find(present.begin(), present.end(), own->Record()) == present.end())
      patch->AddExtendedSigner(own->Record());
  }
  // Stored only after the loop: a throw part way leaves the earlier appends in the core list but
  // keeps the old view.
  extendedSigners = given;
}

template <class CX, class IX, class A>
void CContentPatchToSendKind<CX, IX, A>::SetPowerOfAttorneyToAttach(IPowerOfAttorneyToAttach* given) {
  // Not gated: a push always replaces the view, and a foreign object leaves the core power of
  // attorney unchanged.
  if (auto* own = OwnObject<CPowerOfAttorneyToAttach>(given)) patch->SetPowerOfAttorneyToAttach(own->GetModel());
  powerOfAttorney = given;
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::get_ToBoxId(BSTR* value) {
  return RunMember<CX>(CX::kTexts.toBoxId, [&] {
    // A null out pointer gives E_POINTER. A patch without a recipient box reads as an empty text,
    // and a null text from either conversion is reported as E_OUTOFMEMORY.
    if (value == nullptr) return E_POINTER;
    const auto& id = patch->GetToBoxId();
    *value = id ? BoxIdToBstr(*id, false) : ToBstr(std::string_view(), "UTF-8");
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::put_ToBoxId(BSTR value) {
  return RunMember<CX>(CX::kTexts.toBoxId, [&] {
    patch->SetToBoxId(core::zendra::id::BoxId(FromBstr(value)));
    return S_OK;
  });
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::get_Signer(VARIANT* value) {
  // The getters return the stored views, either what Wrap made or the last push, not a fresh read
  // of the core patch.
  return RunMember<CX>(CX::kTexts.signer, [&] { return ReturnVariant(MakeDispatchVariant(signer), value); });
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::get_ExtendedSigners(VARIANT* value) {
  return RunMember<CX>(CX::kTexts.extendedSigners,
                       [&] { return ReturnVariant(MakeDispatchVariant(extendedSigners), value); });
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::get_DynamicSigners(VARIANT* value) {
  return RunMember<CX>(CX::kTexts.dynamicSigners,
                       [&] { return ReturnVariant(MakeDispatchVariant(dynamicSigners), value); });
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  // Not run under RunMember, unlike the other members; ReturnObject hands out the stored view
  // directly.
  return ReturnObject(powerOfAttorney.p, value);
}

template <class CX, class IX, class A>
STDMETHODIMP CContentPatchToSendKind<CX, IX, A>::AddExtendedSigner(IExtendedSigner** result) {
  return RunMember<CX>(CX::kTexts.addExtendedSigner, [&] {
    if (!extendedSigners) {
      if (result != nullptr) *result = nullptr;
      return S_OK;
    }
    ATL::CComPtr<IExtendedSigner> view =
        CExtendedSigner::WrapAndAppend(extendedSigners, patch->AddExtendedSigner(), false);
    return ReturnObject(view.p, result);
  });
}

// The members are defined only in this file, so these explicit instantiations make the code for
// both kinds; a third kind needs its own line here.
template class CContentPatchToSendKind<CDelayedDocumentContentPatchToSend, IDelayedDocumentContentPatchToSend,
                                       DelayedDocumentContentPatch>;
template class CContentPatchToSendKind<CDraftContentPatchToSend, IDraftContentPatchToSend,
                                       DraftContentPatchAttachment>;

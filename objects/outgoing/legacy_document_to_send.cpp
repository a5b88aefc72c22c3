/*
 * Implements the legacy document's three text members: TypeNamedId, Function and Version. Every
 * getter and setter runs through Run under one shared context. A setter converts the host's BSTR,
 * then calls the attachment's setter, chosen by member pointer, while holding the attachment's
 * lock. Wrap takes over the host's content VARIANT and clears it once Init has made its copy.
 */
#include "objects/outgoing/legacy_document_to_send.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/posting/attachment/title_attachment.h"

using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::posting::attachment::OldSellerTitleAttachment;

namespace {

// One context for the six accessors of the triple.
constexpr char16_t kContext[] = u"LegacyDocumentToSend.Type";

// Run pins the context, so a failure in any of the six accessors is reported as
// LegacyDocumentToSend.Type.
template <class Work>
HRESULT Run(Work&& work) noexcept {
  return RunMember<CLegacyDocumentToSend>(kContext, std::forward<Work>(work));
}

template <class Set>
HRESULT Store(OldSellerTitleAttachment& attachment, BSTR value, Set set) {
  // The conversion happens before the lock is taken, so the lock is never held while host text is
  // converted.
  std::string text = FromBstr(value);
  auto guard = attachment.Lock();
  (attachment.*set)(std::move(text));
  return S_OK;
}

}  // namespace

ATL::CComPtr<ILegacyDocumentToSend> CLegacyDocumentToSend::Wrap(
    VARIANT content, const std::shared_ptr<OldSellerTitleAttachment>& attachment) {
  // Init keeps a copy; the given value is cleared however the call ends.
  struct Cleared {
    VARIANT& value;
    // Clearing through the reference empties the caller's VARIANT, not a copy of it.
    ~Cleared() { VariantClear(&value); }
  } cleared{content};
  // Cleared is declared before these steps, so it is destroyed after them, once Init has taken its
  // copy.
  auto [itf, object] = CreateInstance();
  object->Init(content, attachment);
  return itf;
}

STDMETHODIMP CLegacyDocumentToSend::get_TypeNamedId(BSTR* value) {
  return Run([&] { return ReturnText(AttachmentAs<OldSellerTitleAttachment>()->GetTypeNamedId(), value); });
}

STDMETHODIMP CLegacyDocumentToSend::put_TypeNamedId(BSTR value) {
  return Run([&] {
    return Store(*AttachmentAs<OldSellerTitleAttachment>(), value, &OldSellerTitleAttachment::SetTypeNamedId);
  });
}

STDMETHODIMP CLegacyDocumentToSend::get_Function(BSTR* value) {
  return Run([&] { return ReturnText(AttachmentAs<OldSellerTitleAttachment>()->GetFunction(), value); });
}

STDMETHODIMP CLegacyDocumentToSend::put_Function(BSTR value) {
  return Run(
      [&] { return Store(*AttachmentAs<OldSellerTitleAttachment>(), value, &OldSellerTitleAttachment::SetFunction); });
}

STDMETHODIMP CLegacyDocumentToSend::get_Version(BSTR* value) {
  return Run([&] { return ReturnText(AttachmentAs<OldSellerTitleAttachment>()->GetVersion(), value); });
}

STDMETHODIMP CLegacyDocumentToSend::put_Version(BSTR value) {
  return Run(
      [&] { return Store(*AttachmentAs<OldSellerTitleAttachment>(), value, &OldSellerTitleAttachment::SetVersion); });
}

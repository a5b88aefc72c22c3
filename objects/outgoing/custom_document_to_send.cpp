/*
 * Builds the document to send over a universal seller title attachment. It adds a type description
 * and a save of the host's filled data to the shared document-to-send members. Wrap makes the
 * content object, the type info and the context before Init hands the attachment to the bridged
 * base.
 */
#include "objects/outgoing/custom_document_to_send.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/representation/xml_representation.h"
#include "core/posting/attachment/universal_seller_title_attachment.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/type_catalogue.h"
#include "objects/outgoing/content_objects.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::RunMember;
using core::zendra::posting::attachment::UniversalSellerTitleAttachment;

ATL::CComPtr<ICustomDocumentToSend> CCustomDocumentToSend::Wrap(
    std::shared_ptr<UniversalSellerTitleAttachment> attachment) {
  const ATL::CComVariant content =
      objects::outgoing::WrapContent("CDynamicContent", attachment->GetRepresentation());
  auto [itf, object] = CreateInstance();
  object->typeInfo = CFlatDocumentTypeInfo::Wrap(attachment->GetTypeInfo(), attachment->GetContext());
  object->context = attachment->GetContext();
  // Init comes last because it takes the attachment, which the lines above still read.
  object->Init(content, std::move(attachment));
  return itf;
}

STDMETHODIMP CCustomDocumentToSend::get_TypeInfo(IFlatDocumentTypeInfo** value) {
  return RunMember<CCustomDocumentToSend>(u"CCustomDocumentToSend.TypeInfo", [&] {
    SendBoxContextEvent("CustomDocumentToSend", "TypeInfo", context);
    return ReturnObject(typeInfo.p, value);
  });
}

STDMETHODIMP CCustomDocumentToSend::SaveUserData(BSTR path) {
  return RunMember<CCustomDocumentToSend>(u"CustomDocumentToSend.SaveUserData", [&] {
    // The path length is checked before the text is converted.
    core::utils::fs::CheckPathLength(path);
    const std::string target = FromBstr(path);
    const auto attachment = AttachmentAs<UniversalSellerTitleAttachment>();
    // The attachment lock is held across the save, as the base's setters hold it across their
    // writes.
    const auto guard = attachment->Lock();
    attachment->SaveUserData(target);
    return S_OK;
  });
}

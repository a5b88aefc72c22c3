/*
 * Gives the host a handle on one document of a template. Each text property forwards through a
 * getter and setter member-pointer pair to the shared TemplateAttachment. The workflow id and the
 * recipient-signature flag are read and written there too. Two loaders read whole files into the
 * document's content and into its recipient title. Metadata items are created in the document and
 * also appended to a host collection, held both as its interface and as a raw object pointer.
 * Every member except the Metadata getter runs through RunMember under its own context name.
 */
#include "objects/templates/template_to_send.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/document/metadata/metadata.h"
#include "core/posting/attachment/template_attachment.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/metadata_item.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::attachment::TemplateAttachment;

namespace {

// This is local shorthand that binds RunMember to this class, so each member passes only its
// context name and body.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CTemplateToSend>(context, std::forward<Work>(work));
}

// A getter and a setter of one text of the document, under one context.
using Getter = std::string_view (TemplateAttachment::*)() const;
using Setter = void (TemplateAttachment::*)(std::string);

// In this shared getter, the member pointer picks which text of the document is returned, so each
// text property takes one line.
HRESULT GetText(const char16_t* context, const TemplateAttachment& document, Getter getter, BSTR* value) {
  return Run(context, [&] { return ReturnText((document.*getter)(), value); });
}

// In this shared setter, the BSTR is converted and moved into the selected setter, replacing the
// previous text.
HRESULT PutText(const char16_t* context, TemplateAttachment& document, Setter setter, BSTR value) {
  return Run(context, [&] {
    (document.*setter)(FromBstr(value));
    return S_OK;
  });
}

// A null BSTR is read as an empty path. SysStringLen returns 0 for null, so the pointer and the
// length agree. The whole file is read into memory at once.
std::vector<std::byte> ReadFile(BSTR path) {
  return core::utils::fs::File(std::u16string(path == nullptr ? u"" : platform::as_u16(path), SysStringLen(path)))
      .Read();
}

}  // namespace

CTemplateToSend::CTemplateToSend() = default;
CTemplateToSend::~CTemplateToSend() = default;

// The metadata collection is created together with the wrapper, so get_Metadata and AddMetadata
// always find it.
ATL::CComPtr<ITemplateToSend> CTemplateToSend::Wrap(std::shared_ptr<TemplateAttachment> document) {
  auto [itf, object] = CreateInstance();
  object->document = std::move(document);
  auto [metadata, metadataList] = CValueCollection::CreateInstance();
  object->metadata = std::move(metadata);
  object->metadataList = metadataList;
  return itf;
}

STDMETHODIMP CTemplateToSend::get_comment(BSTR* value) {
  return GetText(u"CTemplateToSend.Comment", *document, &TemplateAttachment::GetComment, value);
}
STDMETHODIMP CTemplateToSend::put_comment(BSTR value) {
  return PutText(u"CTemplateToSend.Comment", *document, &TemplateAttachment::SetComment, value);
}
STDMETHODIMP CTemplateToSend::get_TypeNamedId(BSTR* value) {
  return GetText(u"CTemplateToSend.TypeNamedId", *document, &TemplateAttachment::GetTypeNamedId, value);
}
STDMETHODIMP CTemplateToSend::put_TypeNamedId(BSTR value) {
  return PutText(u"CTemplateToSend.TypeNamedId", *document, &TemplateAttachment::SetTypeNamedId, value);
}
STDMETHODIMP CTemplateToSend::get_Function(BSTR* value) {
  return GetText(u"CTemplateToSend.Function", *document, &TemplateAttachment::GetFunction, value);
}
STDMETHODIMP CTemplateToSend::put_Function(BSTR value) {
  return PutText(u"CTemplateToSend.Function", *document, &TemplateAttachment::SetFunction, value);
}
STDMETHODIMP CTemplateToSend::get_Version(BSTR* value) {
  return GetText(u"CTemplateToSend.Version", *document, &TemplateAttachment::GetVersion, value);
}
STDMETHODIMP CTemplateToSend::put_Version(BSTR value) {
  return PutText(u"CTemplateToSend.Version", *document, &TemplateAttachment::SetVersion, value);
}
STDMETHODIMP CTemplateToSend::get_CustomDocumentId(BSTR* value) {
  return GetText(u"CTemplateToSend.CustomDocumentId", *document, &TemplateAttachment::GetCustomDocumentId, value);
}
STDMETHODIMP CTemplateToSend::put_CustomDocumentId(BSTR value) {
  return PutText(u"CTemplateToSend.CustomDocumentId", *document, &TemplateAttachment::SetCustomDocumentId, value);
}
STDMETHODIMP CTemplateToSend::get_EditingSettingId(BSTR* value) {
  return GetText(u"CTemplateToSend.EditingSettingId", *document, &TemplateAttachment::GetEditingSettingId, value);
}
STDMETHODIMP CTemplateToSend::put_EditingSettingId(BSTR value) {
  return PutText(u"CTemplateToSend.EditingSettingId", *document, &TemplateAttachment::SetEditingSettingId, value);
}

STDMETHODIMP CTemplateToSend::get_Metadata(IValueCollection** value) { return ReturnObject(metadata.p, value); }

STDMETHODIMP CTemplateToSend::get_WorkflowId(INT* value) {
  // An unset workflow id reads as 0, so the host cannot tell an unset id from one set to 0.
  return Run(u"CTemplateToSend.WorkflowId",
             [&] { return ReturnValue<INT>(document->GetWorkflowId().value_or(0), value); });
}
STDMETHODIMP CTemplateToSend::put_WorkflowId(INT value) {
  return Run(u"CTemplateToSend.WorkflowId", [&] {
    // The value is passed as given, with no range check here.
    document->SetWorkflowId(value);
    return S_OK;
  });
}

STDMETHODIMP CTemplateToSend::get_NeedRecipientSignature(BOOL* value) {
  return Run(u"CTemplateToSend.NeedRecipientSignature",
             [&] { return ReturnValue<BOOL>(ToVariantBool(document->NeedRecipientSignature()), value); });
}
STDMETHODIMP CTemplateToSend::put_NeedRecipientSignature(BOOL value) {
  return Run(u"CTemplateToSend.NeedRecipientSignature", [&] {
    // Any nonzero BOOL counts as true, as with IsReusable on the send task.
    document->SetNeedRecipientSignature(value != 0);
    return S_OK;
  });
}

STDMETHODIMP CTemplateToSend::LoadSellerTitleFromFile(BSTR file_path) {
  return Run(u"CTemplateToSend.LoadSellerTitleFromFile", [&] {
    // The path length is checked first. ReadFile finishes before SetContent runs, so a failed read
    // leaves the previous content in place.
    core::utils::fs::CheckPathLength(file_path);
    document->SetContent(ReadFile(file_path));
    return S_OK;
  });
}

STDMETHODIMP CTemplateToSend::LoadBuyerTitleFromFile(BSTR file_path) {
  return Run(u"CTemplateToSend.LoadBuyerTitleFromFile", [&] {
    core::utils::fs::CheckPathLength(file_path);
    // The buyer title is the document's recipient title, whose content is replaced the same way as
    // the seller title's.
    document->GetRecipientTitle().SetContent(ReadFile(file_path));
    return S_OK;
  });
}

STDMETHODIMP CTemplateToSend::AddMetadata(IMetadataItem** result) {
  return Run(u"CTemplateToSend.AddMetadata", [&] {
    // The item is created in the document first and then appended to the host collection, so
    // Metadata lists items in the order they were added.
    ATL::CComPtr<IMetadataItem> item = CMetadataItem::Wrap(document->AddMetadata(), false);
    metadataList->Add(ToVariant(ATL::CComPtr<IDispatch>(item.p)));
    return ReturnObject(item.p, result);
  });
}

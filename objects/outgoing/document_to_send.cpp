/*
 * Implements the shared members of a document to send over its seller title attachment. Readers go
 * straight to the attachment, some sending a usage event first. Writers convert the host's value
 * first and then take the attachment's lock only for the write. Init, called once by each kind's
 * Wrap, stores the attachment, a copy of the content variant and a new metadata collection that
 * AddMetadata fills. Most members run through Run with their own context text.
 */
#include "objects/outgoing/document_to_send.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/domain/document/document_id.h"
#include "core/domain/document/metadata/metadata.h"
#include "core/posting/attachment/title_attachment.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/metadata_item.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;
using core::zendra::document::DocumentId;

namespace {

// Binds RunMember to CDocumentToSend once, so each member here passes only its context text and
// its work.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return RunMember<CDocumentToSend>(context, std::forward<Work>(work));
}

}  // namespace

CDocumentToSend::~CDocumentToSend() = default;

HRESULT CDocumentToSend::ReportError(std::exception_ptr error, const std::u16string& context) {
  // Every error is reported against IID_IDocumentToSend, whichever kind interface the host called
  // through.
  return addin::details::errors::HandleException(std::move(error), IID_IDocumentToSend, context);
}

void CDocumentToSend::Init(
    const VARIANT& contentValue,
    std::shared_ptr<core::zendra::posting::attachment::SellerTitleAttachment> documentAttachment) {
  attachment = std::move(documentAttachment);
  // The attachment is already set when the copy runs, so a failed copy throws and leaves no
  // metadata collection made.
  const HRESULT copied = content.Copy(&contentValue);
  if (FAILED(copied)) ATL::AtlThrow(copied);
  // The host's metadata view, filled here only by AddMetadata.
  metadata = CValueCollection::Create();
}

void CDocumentToSend::SendUsageEvent(std::string_view member) const {
  SendBoxContextEvent("DocumentToSend", member, attachment->GetContext());
}

STDMETHODIMP CDocumentToSend::get_Type(BSTR* value) {
  return Run(u"DocumentToSend.Type", [&] { return ReturnText(attachment->GetType(), value); });
}

STDMETHODIMP CDocumentToSend::get_TypeNamedId(BSTR* value) {
  return Run(u"DocumentToSend.TypeNamedId", [&] {
    // TypeNamedId, Function and Version each send a usage event, then read one part of the type
    // id.
    SendUsageEvent("TypeNamedId");
    return ReturnText(attachment->GetDocumentType().GetId().typeNamedId, value);
  });
}

STDMETHODIMP CDocumentToSend::get_Function(BSTR* value) {
  return Run(u"DocumentToSend.Function", [&] {
    SendUsageEvent("Function");
    return ReturnText(attachment->GetDocumentType().GetId().function, value);
  });
}

STDMETHODIMP CDocumentToSend::get_Version(BSTR* value) {
  return Run(u"DocumentToSend.Version", [&] {
    SendUsageEvent("Version");
    return ReturnText(attachment->GetDocumentType().GetId().version, value);
  });
}

STDMETHODIMP CDocumentToSend::get_NeedRecipientSignature(VARIANT_BOOL* value) {
  return Run(u"DocumentToSend.NeedRecipientSignature",
             [&] { return ReturnValue(ToVariantBool(attachment->NeedRecipientSignature()), value); });
}

STDMETHODIMP CDocumentToSend::put_NeedRecipientSignature(VARIANT_BOOL value) {
  return Run(u"DocumentToSend.NeedRecipientSignature", [&] {
    // Writers hold the attachment's lock only around the write.
    auto guard = attachment->Lock();
    attachment->SetNeedRecipientSignature(FromVariantBool(value));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::get_NeedReceipt(VARIANT_BOOL* value) {
  return Run(u"DocumentToSend.NeedReceipt",
             [&] { return ReturnValue(ToVariantBool(attachment->NeedReceipt()), value); });
}

STDMETHODIMP CDocumentToSend::put_NeedReceipt(VARIANT_BOOL value) {
  return Run(u"DocumentToSend.NeedReceipt", [&] {
    auto guard = attachment->Lock();
    attachment->SetNeedReceipt(FromVariantBool(value));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::get_comment(BSTR* value) {
  return Run(u"DocumentToSend.Comment", [&] { return ReturnText(attachment->GetComment(), value); });
}

STDMETHODIMP CDocumentToSend::put_comment(BSTR value) {
  return Run(u"DocumentToSend.Comment", [&] {
    // The text is converted before the lock, so the lock covers only the write itself.
    std::string text = FromBstr(value);
    auto guard = attachment->Lock();
    attachment->SetComment(std::move(text));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::get_CustomDocumentId(BSTR* value) {
  return Run(u"DocumentToSend.CustomDocumentId", [&] { return ReturnText(attachment->GetCustomDocumentId(), value); });
}

STDMETHODIMP CDocumentToSend::put_CustomDocumentId(BSTR value) {
  return Run(u"DocumentToSend.CustomDocumentId", [&] {
    std::string text = FromBstr(value);
    auto guard = attachment->Lock();
    attachment->SetCustomDocumentId(std::move(text));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::get_FileName(BSTR* value) {
  return Run(u"DocumentToSend.FileName", [&] { return ReturnText(attachment->GetFileName(), value); });
}

STDMETHODIMP CDocumentToSend::put_FileName(BSTR value) {
  return Run(u"DocumentToSend.FileName", [&] {
    std::string text = FromBstr(value);
    auto guard = attachment->Lock();
    attachment->SetFileName(std::move(text));
    return S_OK;
  });
}

// Returned without Run: the same stored collection on every read.
STDMETHODIMP CDocumentToSend::get_Metadata(IValueCollection** value) { return ReturnObject(metadata.p, value); }

STDMETHODIMP CDocumentToSend::AddMetadata(IMetadataItem** result) {
  return Run(u"DocumentToSend.AddMetadata", [&] {
    std::shared_ptr<core::zendra::document::metadata::Metadata> item;
    {
      // The lock covers only adding the item; its scope ends before the wrapper is made.
      auto guard = attachment->Lock();
      item = core::zendra::posting::attachment::AddMetadataItem(attachment->GetMetadata());
    }
    ATL::CComPtr<IMetadataItem> object =
        CMetadataItem::Wrap(std::move(item), false, [attachment = attachment] { return attachment->Lock(); });
    ATL::CComVariant entry(static_cast<IDispatch*>(object.p));
    // The item is also appended to the host's collection, so Metadata lists it.
    OwnObject<CValueCollection>(metadata.p)->Add(entry);
    return ReturnObject(object.p, result);
  });
}

STDMETHODIMP CDocumentToSend::get_WorkflowId(INT* value) {
  // A document without a workflow reads as 0.
  return Run(u"DocumentToSend.WorkflowId",
             [&] { return ReturnValue<INT>(attachment->GetWorkflowId().value_or(0), value); });
}

STDMETHODIMP CDocumentToSend::put_WorkflowId(INT value) {
  return Run(u"DocumentToSend.WorkflowId", [&] {
    auto guard = attachment->Lock();
    attachment->SetWorkflowId(value);
    return S_OK;
  });
}

// Encryption is never offered: the flag reads false and a put changes nothing.
STDMETHODIMP CDocumentToSend::get_IsEncrypted(VARIANT_BOOL* value) {
  return Run(u"DocumentToSend.IsEncrypted", [&] {
    SendUsageEvent("IsEncrypted");
    return ReturnValue(ToVariantBool(false), value);
  });
}

STDMETHODIMP CDocumentToSend::put_IsEncrypted(VARIANT_BOOL) { return S_OK; }

STDMETHODIMP CDocumentToSend::get_EditingSettingId(BSTR* value) {
  return Run(u"DocumentToSend.EditingSettingId", [&] { return ReturnText(attachment->GetEditingSettingId(), value); });
}

STDMETHODIMP CDocumentToSend::put_EditingSettingId(BSTR value) {
  return Run(u"DocumentToSend.EditingSettingId", [&] {
    std::string text = FromBstr(value);
    auto guard = attachment->Lock();
    attachment->SetEditingSettingId(std::move(text));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::get_Content(VARIANT* value) {
  // Returns the variant Init copied, not a fresh read of the attachment.
  return Run(u"DocumentToSend.Content", [&] { return ReturnVariant(content, value); });
}

// The file holds what a send would post now: a kind with a title model
// renders it first. The box id is not needed.
STDMETHODIMP CDocumentToSend::SaveContent(BSTR, BSTR path) {
  return Run(u"DocumentToSend.SaveContent", [&] {
    core::utils::fs::CheckPathLength(path);
    // A null path becomes an empty text before the file is made.
    const core::utils::fs::File file(path == nullptr ? std::u16string() : std::u16string(platform::as_u16(path)));
    // The lock covers both generating and writing, so the file matches one state of the
    // attachment.
    auto guard = attachment->Lock();
    const auto bytes = attachment->GetGeneratedContent();
    file.Write(bytes.size(), bytes.data());
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::AddInitialDocument(BSTR doc_id) {
  return Run(u"DocumentToSend.AddInitialDocument", [&] {
    // The id is built from the host's single text before the lock is taken.
    DocumentId id(FromBstr(doc_id));
    auto guard = attachment->Lock();
    attachment->AddInitialDocument(std::move(id));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::AddSubordinateDocument(BSTR doc_id) {
  return Run(u"DocumentToSend.AddSubordinateDocument", [&] {
    DocumentId id(FromBstr(doc_id));
    auto guard = attachment->Lock();
    attachment->AddSubordinateDocument(std::move(id));
    return S_OK;
  });
}

// A document of the package being sent has no message id yet.
STDMETHODIMP CDocumentToSend::AddInitialDocumentFromPackage(BSTR doc_id) {
  return Run(u"DocumentToSend.AddInitialDocumentFromPackage", [&] {
    // The first part of the id is left empty and the second holds the host's text.
    DocumentId id(std::string(), FromBstr(doc_id));
    auto guard = attachment->Lock();
    attachment->AddInitialDocument(std::move(id));
    return S_OK;
  });
}

STDMETHODIMP CDocumentToSend::AddSubordinateDocumentFromPackage(BSTR doc_id) {
  return Run(u"DocumentToSend.AddSubordinateDocumentFromPackage", [&] {
    // The same two-part id as above, recorded as a subordinate document.
    DocumentId id(std::string(), FromBstr(doc_id));
    auto guard = attachment->Lock();
    attachment->AddSubordinateDocument(std::move(id));
    return S_OK;
  });
}

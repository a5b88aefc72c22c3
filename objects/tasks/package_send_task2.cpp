/*
 * Implements the second package send task. Each add looks up a document type in the box context by
 * its type, function and version texts. It then builds a UniversalSellerTitleAttachment from that
 * type alone, from a file's bytes, or from decoded Base64, and hands both the host object and the
 * attachment to the base's Append. The flag setters go through ChangeMessage, so they change the
 * message only under its lock, and LockMode is read and written by enum name. Addressing, the
 * document collection and sending all come from CPackageSendTaskBase.
 */
#include "objects/tasks/package_send_task2.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/universal_seller_title_attachment.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/outgoing/custom_document_to_send.h"
#include "telemetry/metrics/add_document_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::MessageToPost;
using core::zendra::posting::attachment::UniversalSellerTitleAttachment;

namespace {

// Runs the work through RunMember for this class. LockMode and the adds use it with full context
// texts such as u"PackageSendTask2.LockMode", whereas the base's Run prefixes kName itself.
template <class Work>
HRESULT Member(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CPackageSendTask2>(context, std::forward<Work>(work));
}

}  // namespace

// Init must run before the interface is handed out, because every member dereferences message or
// context, which stay empty until then.
ATL::CComPtr<IPackageSendTask2> CPackageSendTask2::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->Init(std::move(context));
  return itf;
}

// Flags.

STDMETHODIMP CPackageSendTask2::get_LockDraft(VARIANT_BOOL* value) {
  return ReturnFlag(u"LockDraft", message->GetLockDraft(), value);
}

STDMETHODIMP CPackageSendTask2::put_LockDraft(VARIANT_BOOL value) {
  return ChangeMessage(u"LockDraft", [&](MessageToPost& m) { m.SetLockDraft(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_StrictDraftValidation(VARIANT_BOOL* value) {
  return ReturnFlag(u"StrictDraftValidation", message->GetStrictDraftValidation(), value);
}

STDMETHODIMP CPackageSendTask2::put_StrictDraftValidation(VARIANT_BOOL value) {
  return ChangeMessage(u"StrictDraftValidation",
                       [&](MessageToPost& m) { m.SetStrictDraftValidation(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_LockMode(BSTR* value) {
  return Member(u"PackageSendTask2.LockMode",
                [&] { return ReturnText(EnumToString<LockMode>(message->GetLockMode()), value); });
}

STDMETHODIMP CPackageSendTask2::put_LockMode(BSTR value) {
  return Member(u"PackageSendTask2.LockMode", [&] {
    // The name is parsed before the lock is taken, so an unknown name throws out of the lambda and
    // the message keeps its old mode. The enum is then stored as an int.
    const auto mode = EnumFromStringOrThrow<LockMode>(FromBstr(value));
    const auto guard = message->Lock();
    message->SetLockMode(static_cast<int>(mode));
    return S_OK;
  });
}

// Documents.

HRESULT CPackageSendTask2::Add(const char* action, const char16_t* memberContext, BSTR type, BSTR function,
                               BSTR version, Source source, BSTR argument, ICustomDocumentToSend** result) {
  return Member(memberContext, [&] {
    // For files the path length is checked before anything else, so a path that is too long fails
    // before the usage event is sent and before the type lookup.
    if (source == Source::File) core::utils::fs::CheckPathLength(argument);
    const std::string typeNamedId = FromBstr(type);
    const std::string functionText = FromBstr(function);
    const std::string versionText = FromBstr(version);
    // The usage event goes out before the type lookup and before any content is read, so an add
    // that fails later is still counted.
    const core::metrics::AddDocumentEvent event("PackageSendTask2", action, context->GetInfo(), typeNamedId,
                                                functionText, versionText);
    core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());

    // The lookup comes before the file is read or the Base64 text is decoded, so a failing lookup
    // stops the add before any content is touched.
    auto typeInfo = context->GetDocumentType({typeNamedId, functionText, versionText});
    std::shared_ptr<UniversalSellerTitleAttachment> attachment;
    // Representation passes only the context and the type, File adds the file's bytes and its
    // name, and Base64 adds the decoded bytes with an empty name.
    switch (source) {
      case Source::Representation:
        attachment = std::make_shared<UniversalSellerTitleAttachment>(context, std::move(typeInfo));
        break;
      case Source::File: {
        // A null BSTR gives an empty path here, so the null pointer is never turned into a string.
        const core::utils::fs::File file(argument ? std::u16string(platform::as_u16(argument)) : std::u16string());
        attachment = std::make_shared<UniversalSellerTitleAttachment>(context, file.Read(), file.GetName(true),
                                                                      std::move(typeInfo));
        break;
      }
      case Source::Base64: {
        const std::string text = FromBstr(argument);
        attachment = std::make_shared<UniversalSellerTitleAttachment>(
            context, core::utils::string::FromBase64(text.data(), text.size()), std::string(), std::move(typeInfo));
        break;
      }
    }
    // The document joins the message only once its object exists, so an add
    // that fails leaves nothing in the message the host never got.
    ATL::CComPtr<ICustomDocumentToSend> document = CCustomDocumentToSend::Wrap(attachment);
    // Append takes the message's lock and puts the object into the collection before it puts the
    // attachment into the message. The attachment is moved only after Wrap has used it.
    Append(document.p, std::move(attachment));
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask2::AddDocument(BSTR Type, BSTR Function, BSTR doc_version,
                                            ICustomDocumentToSend** result) {
  // The argument is null here; the Representation case never reads it.
  return Add("AddDocument", u"PackageSendTask2.AddDocument", Type, Function, doc_version, Source::Representation,
             nullptr, result);
}

STDMETHODIMP CPackageSendTask2::AddDocumentFromFile(BSTR Type, BSTR Function, BSTR doc_version, BSTR file_path,
                                                    ICustomDocumentToSend** result) {
  return Add("AddDocumentFromFile", u"PackageSendTask2.AddDocumentFromFile", Type, Function, doc_version, Source::File,
             file_path, result);
}

STDMETHODIMP CPackageSendTask2::AddDocumentFromBase64(BSTR Type, BSTR Function, BSTR doc_version, BSTR base64,
                                                      ICustomDocumentToSend** result) {
  return Add("AddDocumentFromBase64", u"PackageSendTask2.AddDocumentFromBase64", Type, Function, doc_version,
             Source::Base64, base64, result);
}

#include "objects/tasks/package_send_task2.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/names/docflow_names.h"
#include "core/posting/attachment/universal_seller_title_attachment.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/string/conversions.h"
#include "objects/document/document_package.h"
#include "objects/outgoing/custom_document_to_send.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/session/box_id_text.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/add_document_event.h"
#include "telemetry/metrics/post_message_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::MessageToPost;
using core::zendra::posting::attachment::UniversalSellerTitleAttachment;

namespace {

template <class Work>
HRESULT Member(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CPackageSendTask2>(context, std::forward<Work>(work));
}

// A change of the message, made under its lock.
template <class Change>
HRESULT Put(const char16_t* context, const std::shared_ptr<MessageToPost>& message, Change&& change) noexcept {
  return Member(context, [&] {
    const auto guard = message->Lock();
    change(*message);
    return S_OK;
  });
}

HRESULT GetBool(const char16_t* context, bool flag, VARIANT_BOOL* value) {
  return Member(context, [&] { return ReturnValue(ToVariantBool(flag), value); });
}

}  // namespace

CPackageSendTask2::CPackageSendTask2() = default;
CPackageSendTask2::~CPackageSendTask2() = default;

ATL::CComPtr<IPackageSendTask2> CPackageSendTask2::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->poster = core::zendra::posting::MessagePoster::Create(context);
  object->message = std::make_shared<MessageToPost>(context);
  object->context = std::move(context);
  auto [documents, documentList] = CValueCollection::CreateInstance();
  object->documents = std::move(documents);
  object->documentList = documentList;
  return itf;
}

void CPackageSendTask2::SendPostEvent(const char* action) const {
  const auto guard = message->Lock();
  const core::metrics::PostMessageEvent event("PackageSendTask2", action, context->GetInfo(), *message);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// Addressing.

STDMETHODIMP CPackageSendTask2::get_CounteragentId(BSTR* value) {
  return Member(u"PackageSendTask2.CounteragentId", [&] { return ReturnBoxId(message->GetToBoxId(), false, value); });
}

STDMETHODIMP CPackageSendTask2::put_CounteragentId(BSTR value) {
  return Put(u"PackageSendTask2.CounteragentId", message,
             [&](MessageToPost& m) { m.SetToBoxId(core::zendra::id::BoxId(FromBstr(value))); });
}

STDMETHODIMP CPackageSendTask2::get_ToDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask2.ToDepartmentId", [&] { return ReturnText(message->GetToDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask2::put_ToDepartmentId(BSTR value) {
  return Put(u"PackageSendTask2.ToDepartmentId", message,
             [&](MessageToPost& m) { m.SetToDepartmentId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask2::get_FromDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask2.FromDepartmentId",
                [&] { return ReturnText(message->GetFromDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask2::put_FromDepartmentId(BSTR value) {
  return Put(u"PackageSendTask2.FromDepartmentId", message,
             [&](MessageToPost& m) { m.SetFromDepartmentId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask2::get_ProxyBoxId(BSTR* value) {
  return Member(u"PackageSendTask2.ProxyBoxId", [&] { return ReturnBoxId(message->GetProxyBoxId(), false, value); });
}

STDMETHODIMP CPackageSendTask2::put_ProxyBoxId(BSTR value) {
  return Put(u"PackageSendTask2.ProxyBoxId", message,
             [&](MessageToPost& m) { m.SetProxyBoxId(core::zendra::id::BoxId(FromBstr(value))); });
}

STDMETHODIMP CPackageSendTask2::get_ProxyDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask2.ProxyDepartmentId",
                [&] { return ReturnText(message->GetProxyDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask2::put_ProxyDepartmentId(BSTR value) {
  return Put(u"PackageSendTask2.ProxyDepartmentId", message,
             [&](MessageToPost& m) { m.SetProxyDepartmentId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask2::get_OperationId(BSTR* value) {
  return Member(u"PackageSendTask2.OperationId", [&] { return ReturnText(message->GetOperationId(), value); });
}

STDMETHODIMP CPackageSendTask2::put_OperationId(BSTR value) {
  return Put(u"PackageSendTask2.OperationId", message, [&](MessageToPost& m) { m.SetOperationId(FromBstr(value)); });
}

// Flags.

STDMETHODIMP CPackageSendTask2::get_IsDraft(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask2.IsDraft", message->GetIsDraft(), value);
}

STDMETHODIMP CPackageSendTask2::put_IsDraft(VARIANT_BOOL value) {
  return Put(u"PackageSendTask2.IsDraft", message, [&](MessageToPost& m) { m.SetIsDraft(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_LockDraft(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask2.LockDraft", message->GetLockDraft(), value);
}

STDMETHODIMP CPackageSendTask2::put_LockDraft(VARIANT_BOOL value) {
  return Put(u"PackageSendTask2.LockDraft", message,
             [&](MessageToPost& m) { m.SetLockDraft(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_StrictDraftValidation(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask2.StrictDraftValidation", message->GetStrictDraftValidation(), value);
}

STDMETHODIMP CPackageSendTask2::put_StrictDraftValidation(VARIANT_BOOL value) {
  return Put(u"PackageSendTask2.StrictDraftValidation", message,
             [&](MessageToPost& m) { m.SetStrictDraftValidation(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_LockMode(BSTR* value) {
  return Member(u"PackageSendTask2.LockMode",
                [&] { return ReturnText(EnumToString<LockMode>(message->GetLockMode()), value); });
}

STDMETHODIMP CPackageSendTask2::put_LockMode(BSTR value) {
  return Member(u"PackageSendTask2.LockMode", [&] {
    const auto mode = EnumFromStringOrThrow<LockMode>(FromBstr(value));
    const auto guard = message->Lock();
    message->SetLockMode(static_cast<int>(mode));
    return S_OK;
  });
}

STDMETHODIMP CPackageSendTask2::get_DelaySend(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask2.DelaySend", message->GetDelaySend(), value);
}

STDMETHODIMP CPackageSendTask2::put_DelaySend(VARIANT_BOOL value) {
  return Put(u"PackageSendTask2.DelaySend", message,
             [&](MessageToPost& m) { m.SetDelaySend(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask2::get_UseShelf(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask2.UseShelf", false, value);
}

STDMETHODIMP CPackageSendTask2::put_UseShelf(VARIANT_BOOL) { return S_OK; }

STDMETHODIMP CPackageSendTask2::get_DocumentsToSend(IValueCollection** value) {
  return Member(u"PackageSendTask2.DocumentsToSend", [&] { return ReturnObject(documents.p, value); });
}

STDMETHODIMP CPackageSendTask2::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return Member(u"PackageSendTask2.PowerOfAttorneyToAttach", [&] {
    ATL::CComPtr<IPowerOfAttorneyToAttach> wrapper =
        CPowerOfAttorneyToAttach::Wrap(context, message->GetPowerOfAttorneyToAttach());
    return ReturnObject(wrapper.p, value);
  });
}

// Documents.

HRESULT CPackageSendTask2::Add(const char* action, const char16_t* memberContext, BSTR type, BSTR function,
                               BSTR version, Source source, BSTR argument, ICustomDocumentToSend** result) {
  return Member(memberContext, [&] {
    const std::string typeNamedId = FromBstr(type);
    const std::string functionText = FromBstr(function);
    const std::string versionText = FromBstr(version);
    const core::metrics::AddDocumentEvent event("PackageSendTask2", action, context->GetInfo(), typeNamedId,
                                                functionText, versionText);
    core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());

    auto typeInfo = context->GetDocumentType({typeNamedId, functionText, versionText});
    std::shared_ptr<UniversalSellerTitleAttachment> attachment;
    switch (source) {
      case Source::Representation:
        attachment = std::make_shared<UniversalSellerTitleAttachment>(context, std::move(typeInfo));
        break;
      case Source::File: {
        const core::utils::fs::File file(argument ? std::u16string(argument) : std::u16string());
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
    const auto guard = message->Lock();
    documentList->Add(ToVariant(ATL::CComPtr<IDispatch>(document.p)));
    message->AddAttachment(std::move(attachment));
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask2::AddDocument(BSTR Type, BSTR Function, BSTR doc_version,
                                            ICustomDocumentToSend** result) {
  return Add("AddDocument", u"PackageSendTask2.AddDocument", Type, Function, doc_version, Source::Representation,
             nullptr, result);
}

STDMETHODIMP CPackageSendTask2::AddDocumentFromFile(BSTR Type, BSTR Function, BSTR doc_version, BSTR file_path,
                                                    ICustomDocumentToSend** result) {
  return Add("AddDocumentFromFile", u"PackageSendTask2.AddDocumentFromFile", Type, Function, doc_version,
             Source::File, file_path, result);
}

STDMETHODIMP CPackageSendTask2::AddDocumentFromBase64(BSTR Type, BSTR Function, BSTR doc_version, BSTR base64,
                                                      ICustomDocumentToSend** result) {
  return Add("AddDocumentFromBase64", u"PackageSendTask2.AddDocumentFromBase64", Type, Function, doc_version,
             Source::Base64, base64, result);
}

// Sending.

STDMETHODIMP CPackageSendTask2::Send(IDocumentPackage** result) {
  return Member(u"PackageSendTask2.Send", [&] {
    SendPostEvent("Send");
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(poster->Post(message), context);
    return ReturnObject(package.p, result);
  });
}

STDMETHODIMP CPackageSendTask2::SendAsync(IAsyncResult** result) {
  return Member(u"PackageSendTask2.SendAsync", [&] {
    SendPostEvent("SendAsync");
    ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
        CompleteWithObject,
        [context = context](core::zendra::posting::MessagePoster::Documents documents) {
          return ATL::CComPtr<IDispatch>(CDocumentPackage::Wrap(std::move(documents), context).p);
        },
        [&](auto completion) { poster->PostAsync(message, std::move(completion)); });
    return ReturnObject(pending.p, result);
  });
}

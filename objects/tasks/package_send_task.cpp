#include "objects/tasks/package_send_task.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/fs/file.h"
#include "objects/document/document_package.h"
#include "objects/outgoing/document_to_send.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "objects/session/box_id_text.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/add_document_legacy_event.h"
#include "telemetry/metrics/post_message_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using core::zendra::posting::MessageToPost;

namespace {

template <class Work>
HRESULT Member(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CPackageSendTask>(context, std::forward<Work>(work));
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

// A path is the host's text up to its first NUL, used as given.
std::u16string PathArgument(BSTR path) { return path ? std::u16string(path) : std::u16string(); }

HRESULT GetBool(const char16_t* context, bool flag, VARIANT_BOOL* value) {
  return Member(context, [&] { return ReturnValue(ToVariantBool(flag), value); });
}

}  // namespace

CPackageSendTask::CPackageSendTask() = default;
CPackageSendTask::~CPackageSendTask() = default;

ATL::CComPtr<IPackageSendTask> CPackageSendTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->message = std::make_shared<MessageToPost>(context);
  object->poster = core::zendra::posting::MessagePoster::Create(context);
  object->context = std::move(context);
  auto [documents, documentList] = CValueCollection::CreateInstance();
  object->documents = std::move(documents);
  object->documentList = documentList;
  return itf;
}

void CPackageSendTask::SendAddEvent(const char* action, const std::string& type) const {
  const core::metrics::AddDocumentLegacyEvent event("PackageSendTask", action, context->GetInfo(), type);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

void CPackageSendTask::SendPostEvent(const char* action) const {
  const auto guard = message->Lock();
  const core::metrics::PostMessageEvent event("PackageSendTask", action, context->GetInfo(), *message);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// Addressing.

STDMETHODIMP CPackageSendTask::get_OperationId(BSTR* value) {
  return Member(u"PackageSendTask.OperationId", [&] { return ReturnText(message->GetOperationId(), value); });
}

STDMETHODIMP CPackageSendTask::put_OperationId(BSTR value) {
  return Put(u"PackageSendTask.OperationId", message, [&](MessageToPost& m) { m.SetOperationId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask::get_CounteragentId(BSTR* value) {
  return Member(u"PackageSendTask.CounteragentId", [&] { return ReturnBoxId(message->GetToBoxId(), false, value); });
}

STDMETHODIMP CPackageSendTask::put_CounteragentId(BSTR value) {
  return Put(u"PackageSendTask.CounteragentId", message, [&](MessageToPost& m) {
    m.SetToBoxId(core::zendra::id::BoxId(FromBstr(value)));
  });
}

STDMETHODIMP CPackageSendTask::get_FromDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask.FromDepartmentId",
                [&] { return ReturnText(message->GetFromDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask::put_FromDepartmentId(BSTR value) {
  return Put(u"PackageSendTask.FromDepartmentId", message,
             [&](MessageToPost& m) { m.SetFromDepartmentId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask::get_ToDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask.ToDepartmentId", [&] { return ReturnText(message->GetToDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask::put_ToDepartmentId(BSTR value) {
  return Put(u"PackageSendTask.ToDepartmentId", message,
             [&](MessageToPost& m) { m.SetToDepartmentId(FromBstr(value)); });
}

STDMETHODIMP CPackageSendTask::get_ProxyBoxId(BSTR* value) {
  return Member(u"PackageSendTask.ProxyBoxId", [&] { return ReturnBoxId(message->GetProxyBoxId(), false, value); });
}

STDMETHODIMP CPackageSendTask::put_ProxyBoxId(BSTR value) {
  return Put(u"PackageSendTask.ProxyBoxId", message,
             [&](MessageToPost& m) { m.SetProxyBoxId(core::zendra::id::BoxId(FromBstr(value))); });
}

STDMETHODIMP CPackageSendTask::get_ProxyDepartmentId(BSTR* value) {
  return Member(u"PackageSendTask.ProxyDepartmentId",
                [&] { return ReturnText(message->GetProxyDepartmentId(), value); });
}

STDMETHODIMP CPackageSendTask::put_ProxyDepartmentId(BSTR value) {
  return Put(u"PackageSendTask.ProxyDepartmentId", message,
             [&](MessageToPost& m) { m.SetProxyDepartmentId(FromBstr(value)); });
}

// Flags.

STDMETHODIMP CPackageSendTask::get_IsDraft(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask.IsDraft", message->GetIsDraft(), value);
}

STDMETHODIMP CPackageSendTask::put_IsDraft(VARIANT_BOOL value) {
  return Put(u"PackageSendTask.IsDraft", message, [&](MessageToPost& m) { m.SetIsDraft(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask::get_IsInternal(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask.IsInternal", message->GetIsInternal(), value);
}

STDMETHODIMP CPackageSendTask::put_IsInternal(VARIANT_BOOL value) {
  return Put(u"PackageSendTask.IsInternal", message,
             [&](MessageToPost& m) { m.SetIsInternal(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask::get_LockPackage(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask.LockPackage", message->GetLockMode() == MessageToPost::kLockFull, value);
}

STDMETHODIMP CPackageSendTask::put_LockPackage(VARIANT_BOOL value) {
  return Put(u"PackageSendTask.LockPackage", message, [&](MessageToPost& m) {
    m.SetLockMode(FromVariantBool(value) ? MessageToPost::kLockFull : MessageToPost::kLockNone);
  });
}

STDMETHODIMP CPackageSendTask::get_DelaySend(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask.DelaySend", message->GetDelaySend(), value);
}

STDMETHODIMP CPackageSendTask::put_DelaySend(VARIANT_BOOL value) {
  return Put(u"PackageSendTask.DelaySend", message,
             [&](MessageToPost& m) { m.SetDelaySend(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask::get_DocumentsToSend(IValueCollection** value) {
  return Member(u"PackageSendTask.DocumentsToSend", [&] { return ReturnObject(documents.p, value); });
}

STDMETHODIMP CPackageSendTask::get_SaveContentPath(BSTR* value) {
  return Member(u"PackageSendTask.SaveContentPath", [&] { return ReturnText("", value); });
}

STDMETHODIMP CPackageSendTask::put_SaveContentPath(BSTR) { return S_OK; }

STDMETHODIMP CPackageSendTask::get_UseShelf(VARIANT_BOOL* value) {
  return GetBool(u"PackageSendTask.UseShelf", false, value);
}

STDMETHODIMP CPackageSendTask::put_UseShelf(VARIANT_BOOL) { return S_OK; }

STDMETHODIMP CPackageSendTask::get_PowerOfAttorneyToAttach(IPowerOfAttorneyToAttach** value) {
  return Member(u"PackageSendTask.PowerOfAttorneyToAttach", [&] {
    ATL::CComPtr<IPowerOfAttorneyToAttach> wrapper =
        CPowerOfAttorneyToAttach::Wrap(context, message->GetPowerOfAttorneyToAttach());
    return ReturnObject(wrapper.p, value);
  });
}

// Documents.

ATL::CComPtr<IDocumentToSend> CPackageSendTask::Add(const std::string& type, bool readContent,
                                                    const std::optional<std::u16string>& path) {
  std::optional<std::vector<std::byte>> content;
  std::string fileName;
  if (path) {
    const core::utils::fs::File file(*path);
    content = file.Read();
    fileName = file.GetName(true);
  }
  auto created = CDocumentToSend::CreateDocumentToSend(context, type, readContent, content);
  if (path) created.attachment->SetFileName(std::move(fileName));

  const auto guard = message->Lock();
  // The object joins the collection first: a failing append leaves no
  // document in the message that the host cannot see.
  documentList->Add(ToVariant(ATL::CComPtr<IDispatch>(created.object.p)));
  message->AddAttachment(std::move(created.attachment));
  return std::move(created.object);
}

STDMETHODIMP CPackageSendTask::AddDocument(BSTR Type, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocument", [&] {
    const std::string type = FromBstr(Type);
    SendAddEvent("AddDocument", type);
    auto document = Add(type, true, std::nullopt);
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask::AddDocumentFromFile(BSTR Type, BSTR filePath, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocumentFromFile", [&] {
    const std::string type = FromBstr(Type);
    SendAddEvent("AddDocumentFromFile", type);
    auto document = Add(type, true, PathArgument(filePath));
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask::AddDocumentFromFileRaw(BSTR Type, BSTR filePath, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocumentFromFileRaw", [&] {
    const std::string type = FromBstr(Type);
    SendAddEvent("AddDocumentFromFileRaw", type);
    auto document = Add(type, false, PathArgument(filePath));
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask::AddEncryptCertificate(ICertificateInfo*) { return S_OK; }

// Sending.

STDMETHODIMP CPackageSendTask::Send(IDocumentPackage** result) {
  return Member(u"PackageSendTask.Send", [&] {
    SendPostEvent("Send");
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(poster->Post(message), context);
    return ReturnObject(package.p, result);
  });
}

STDMETHODIMP CPackageSendTask::SendAsync(IAsyncResult** result) {
  return Member(u"PackageSendTask.SendAsync", [&] {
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

/*
 * Builds a package message to send. The flag properties go through ReturnFlag and ChangeMessage on
 * the message. The AddDocument members report a telemetry event and then call Add, which reads
 * optional file content, creates a document to send together with its attachment, and appends
 * both. Create hands the context to Init. SaveContentPath and AddEncryptCertificate accept their
 * input and do nothing.
 */
#include "objects/tasks/package_send_task.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_context.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/outgoing/document_to_send.h"
#include "telemetry/metrics/add_document_legacy_event.h"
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

// A path is the host's text up to its first NUL, used as given.
std::u16string PathArgument(BSTR path) { return path ? std::u16string(platform::as_u16(path)) : std::u16string(); }

}  // namespace

ATL::CComPtr<IPackageSendTask> CPackageSendTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->Init(std::move(context));
  return itf;
}

void CPackageSendTask::SendAddEvent(const char* action, const std::string& type) const {
  // The event carries this class's name, the member's action, the box's info and the document
  // type.
  const core::metrics::AddDocumentLegacyEvent event("PackageSendTask", action, context->GetInfo(), type);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// Flags of this task.

STDMETHODIMP CPackageSendTask::get_IsInternal(VARIANT_BOOL* value) {
  return ReturnFlag(u"IsInternal", message->GetIsInternal(), value);
}

STDMETHODIMP CPackageSendTask::put_IsInternal(VARIANT_BOOL value) {
  return ChangeMessage(u"IsInternal", [&](MessageToPost& m) { m.SetIsInternal(FromVariantBool(value)); });
}

STDMETHODIMP CPackageSendTask::get_LockPackage(VARIANT_BOOL* value) {
  // Only kLockFull reads as true, and any other lock mode reads as false. Writing false always
  // sets kLockNone.
  return ReturnFlag(u"LockPackage", message->GetLockMode() == MessageToPost::kLockFull, value);
}

STDMETHODIMP CPackageSendTask::put_LockPackage(VARIANT_BOOL value) {
  return ChangeMessage(u"LockPackage", [&](MessageToPost& m) {
    m.SetLockMode(FromVariantBool(value) ? MessageToPost::kLockFull : MessageToPost::kLockNone);
  });
}

STDMETHODIMP CPackageSendTask::get_SaveContentPath(BSTR* value) {
  // Always an empty string, whatever was written.
  return Member(u"PackageSendTask.SaveContentPath", [&] { return ReturnText("", value); });
}

STDMETHODIMP CPackageSendTask::put_SaveContentPath(BSTR) { return S_OK; }

// Documents.

ATL::CComPtr<IDocumentToSend> CPackageSendTask::Add(const std::string& type, bool readContent,
                                                    const std::optional<std::u16string>& path) {
  // With no path, content stays unset and CreateDocumentToSend gets no bytes.
  std::optional<std::vector<std::byte>> content;
  std::string fileName;
  if (path) {
    // The file is read before anything is created, so a file that cannot be read fails the member
    // before anything is appended.
    const core::utils::fs::File file(*path);
    content = file.Read();
    fileName = file.GetName(true);
  }
  auto created = CDocumentToSend::CreateDocumentToSend(context, type, readContent, content);
  // A file name is set only for documents read from a path.
  if (path) created.attachment->SetFileName(std::move(fileName));

  // The object and its attachment are appended together, then the object is returned to the
  // caller.
  Append(created.object.p, std::move(created.attachment));
  return std::move(created.object);
}

STDMETHODIMP CPackageSendTask::AddDocument(BSTR Type, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocument", [&] {
    const std::string type = FromBstr(Type);
    // The event is sent before Add, so it is reported even when the add then fails.
    SendAddEvent("AddDocument", type);
    auto document = Add(type, true, std::nullopt);
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask::AddDocumentFromFile(BSTR Type, BSTR filePath, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocumentFromFile", [&] {
    // The length check comes first, so a path that is too long fails before any type conversion or
    // telemetry event.
    core::utils::fs::CheckPathLength(filePath);
    const std::string type = FromBstr(Type);
    SendAddEvent("AddDocumentFromFile", type);
    auto document = Add(type, true, PathArgument(filePath));
    return ReturnObject(document.p, result);
  });
}

STDMETHODIMP CPackageSendTask::AddDocumentFromFileRaw(BSTR Type, BSTR filePath, IDocumentToSend** result) {
  return Member(u"PackageSendTask.AddDocumentFromFileRaw", [&] {
    core::utils::fs::CheckPathLength(filePath);
    const std::string type = FromBstr(Type);
    SendAddEvent("AddDocumentFromFileRaw", type);
    // The only difference from AddDocumentFromFile is that readContent is false.
    auto document = Add(type, false, PathArgument(filePath));
    return ReturnObject(document.p, result);
  });
}

// Accepted and ignored; the certificate is never read.
STDMETHODIMP CPackageSendTask::AddEncryptCertificate(ICertificateInfo*) { return S_OK; }

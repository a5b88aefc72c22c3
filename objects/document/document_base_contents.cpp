// The members that read a document's contents, signatures and comments, and
// that save its contents, all its files or its archive to paths the host
// names.

#include <memory>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "core/api/document/document.h"
#include "core/names/enum_names.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/document/save_all_content.h"
#include "foundation/core/utils/fs/directory.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/document_base.h"
#include "objects/document/document_lookups.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;

namespace {

// Run is noexcept, so each member here depends on RunMember to turn whatever its body throws, such
// as a failed path check or an unknown title name, into the returned HRESULT, with the context
// text naming the member.
template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

// A path argument is the host's text up to its first NUL, used as given.
std::u16string PathArgument(BSTR path) { return path ? std::u16string(platform::as_u16(path)) : std::u16string(); }

// Content kinds of DocumentOperations::GetContent.
constexpr int kSellerContent = 0;
// These two values go straight to SaveContent as the content kind; SaveContent and
// SaveBuyerContent differ only in which one they pass, and SaveSenderContent ends up with the
// seller's kind.
constexpr int kBuyerContent = 1;

// No content for the kind writes nothing: an existing file is not touched.
void SaveOneContent(core::zendra::document::DocumentOperations& operations,
                    const std::shared_ptr<core::zendra::document::Document>& document, int kind, BSTR path) {
  // A null BSTR reaches the operations as an empty path, because PathArgument maps null to an
  // empty string rather than failing.
  operations.SaveContent(document, kind, PathArgument(path));
}

}  // namespace

// Contents as Base64.

STDMETHODIMP CDocumentBase::GetBase64Content(BSTR title_index, BSTR* result) {
  return Run(u"DocumentBase.GetBase64Content", [&] {
    // The host names the title as text; the index looked up from that name is what the operations
    // use to pick the title.
    const int title = TitleIndexFromString(FromBstr(title_index));
    return ReturnText(operations->GetBase64Content(Document(), title), result);
  });
}

STDMETHODIMP CDocumentBase::GetBase64ContentAsync(BSTR title_index, IAsyncResult** result) {
  return Run(u"DocumentBase.GetBase64ContentAsync", [&] {
    // The completer is moved into the completion handed to the worker, and pending is what the
    // host gets; if anything below throws, pending is dropped and never handed out.
    auto [completer, pending] = MakeAsyncResult();
    auto completion = CompleteWithText(std::move(completer));
    // A name outside the table fails here, before any worker starts.
    const int title = TitleIndexFromString(FromBstr(title_index));
    operations->GetBase64ContentAsync(Document(), title, std::move(completion));
    // The host receives the pending result at once; the Base64 text arrives later through the
    // completion, when the worker finishes.
    return ReturnObject(pending.p, result);
  });
}

// Saving one content.

STDMETHODIMP CDocumentBase::SaveContent(BSTR FileName) {
  return Run(u"DocumentBase.SaveContent", [&] {
    // The length check runs before the event and the save, so an over-long path fails the member
    // with no statistic sent and nothing written.
    core::utils::fs::CheckPathLength(FileName);
    SendStatistic("SaveContent");
    SaveOneContent(*operations, Document(), kSellerContent, FileName);
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::SaveBuyerContent(BSTR FileName) {
  return Run(u"DocumentBase.SaveBuyerContent", [&] {
    core::utils::fs::CheckPathLength(FileName);
    SendStatistic("SaveBuyerContent");
    SaveOneContent(*operations, Document(), kBuyerContent, FileName);
    return S_OK;
  });
}

// No handler of its own: after its event, what the object's SaveContent
// gives, reported as SaveContent's.
STDMETHODIMP CDocumentBase::SaveSenderContent(BSTR FileName) {
  // This member is not wrapped in Run, so this try block has to report failures of the check and
  // the event itself before delegating.
  try {
    core::utils::fs::CheckPathLength(FileName);
    SendStatistic("SaveSenderContent");
  } catch (...) {
    return ReportError(std::current_exception(), u"DocumentBase.SaveContent");
  }
  // SaveContent checks the path again and sends its own SaveContent event, so a successful call
  // counts under both names.
  return SaveContent(FileName);
}

// All files into a directory, and the archive.

STDMETHODIMP CDocumentBase::SaveAllContent(BSTR path, BOOL with_protocol) {
  return Run(u"DocumentBase.SaveAllContent", [&] {
    core::utils::fs::CheckPathLength(path);
    SendStatistic("SaveAllContent");
    core::zendra::api::SaveAllContent saver(boxContext);
    const core::utils::fs::Directory directory(PathArgument(path));
    // Any nonzero BOOL, not only TRUE, asks for the protocol, since the flag is compared with
    // FALSE.
    saver.Save(*Document(), directory, with_protocol != FALSE);
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::SaveAllContentAsync(BSTR path, BOOL with_protocol, IAsyncResult** result) {
  return Run(u"DocumentBase.SaveAllContentAsync", [&] {
    core::utils::fs::CheckPathLength(path);
    SendStatistic("SaveAllContentAsync");
    auto [completer, pending] = MakeAsyncResult();
    core::zendra::api::SaveAllContent saver(boxContext);
    core::utils::fs::Directory directory(PathArgument(path));
    // Here the document goes in as its shared pointer and the directory by move, rather than as a
    // reference like in SaveAllContent; the bool completion settles the pending result returned
    // below.
    saver.SaveAsync(Document(), std::move(directory), CompleteWithBool(std::move(completer)), with_protocol != FALSE);
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP CDocumentBase::SaveAllContentZip(BSTR file_path) {
  return Run(u"DocumentBase.SaveAllContentZip", [&] {
    core::utils::fs::CheckPathLength(file_path);
    // Unlike the other save members, the two archive members send no statistic event.
    operations->SaveAllContentZip(Document(), core::utils::fs::File(PathArgument(file_path)));
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::SaveAllContentZipAsync(BSTR file_path, IAsyncResult** result) {
  return Run(u"DocumentBase.SaveAllContentZipAsync", [&] {
    core::utils::fs::CheckPathLength(file_path);
    auto [completer, pending] = MakeAsyncResult();
    auto completion = CompleteWithBool(std::move(completer));
    operations->SaveAllContentZipAsync(Document(), core::utils::fs::File(PathArgument(file_path)),
                                       std::move(completion));
    return ReturnObject(pending.p, result);
  });
}

// Signatures as Base64.

STDMETHODIMP CDocumentBase::GetBase64Signature(BSTR title_index, BSTR* result) {
  return Run(u"DocumentBase.GetBase64Signature", [&] {
    const int title = TitleIndexFromString(FromBstr(title_index));
    // The third argument, false here and true in GetBase64OriginalSignature, is the only
    // difference between the two members.
    return ReturnText(operations->GetBase64Signature(Document(), title, false), result);
  });
}

// The message read anew with "&originalSignature".
STDMETHODIMP CDocumentBase::GetBase64OriginalSignature(BSTR title_index, BSTR* result) {
  return Run(u"DocumentBase.GetBase64OriginalSignature", [&] {
    const int title = TitleIndexFromString(FromBstr(title_index));
    return ReturnText(operations->GetBase64Signature(Document(), title, true), result);
  });
}

// Comments.

STDMETHODIMP CDocumentBase::GetAnyComment(BSTR comment_type, BSTR* result) {
  return Run(u"DocumentBase.GetAnyComment", [&] {
    const std::string name = FromBstr(comment_type);
    const auto kind = FindCommentType(name);
    // FindCommentType gives nothing for an unknown name, and the member then fails through
    // ThrowUnsupportedEnumValue with that name instead of returning empty text.
    if (!kind) ThrowUnsupportedEnumValue(name);
    return ReturnText(operations->GetComment(Document(), *kind), result);
  });
}

// The three named getters each fix one comment kind and send a statistic event, which
// GetAnyComment does not.
STDMETHODIMP CDocumentBase::GetComment(BSTR* result) {
  return Run(u"DocumentBase.GetComment", [&] {
    SendStatistic("GetComment");
    return ReturnText(operations->GetComment(Document(), core::zendra::document::AttachmentComment), result);
  });
}

STDMETHODIMP CDocumentBase::GetRejectionComment(BSTR* result) {
  return Run(u"DocumentBase.GetRejectionComment", [&] {
    SendStatistic("GetRejectionComment");
    return ReturnText(operations->GetComment(Document(), core::zendra::document::SignatureRejectionComment), result);
  });
}

STDMETHODIMP CDocumentBase::GetAmendmentRequestedComment(BSTR* result) {
  return Run(u"DocumentBase.GetAmendmentRequestedComment", [&] {
    SendStatistic("GetAmendmentRequestedComment");
    return ReturnText(operations->GetComment(Document(), core::zendra::document::AmendmentComment), result);
  });
}

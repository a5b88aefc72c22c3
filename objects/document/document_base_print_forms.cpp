// The members of a document's print form: writing it to a file, and whether
// the document has a print form of its own.

#include <cstdint>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/posting/document/document_operations.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "objects/document/document_base.h"

using addin::details::ReturnValue;

namespace {

template <class Work>
HRESULT Run(const char16_t* context, Work&& work) noexcept {
  return addin::details::RunMember<CDocumentBase>(context, std::forward<Work>(work));
}

}  // namespace

// The file gets ".pdf" as its extension. A print form the service refuses
// (409) fails the member and writes nothing: S_OK would tell the host that
// the file is there.
STDMETHODIMP CDocumentBase::GetPrintForm(BSTR FileName, INT timeout) {
  return Run(u"DocumentBase.GetPrintForm", [&] {
    core::utils::fs::CheckPathLength(FileName);
    SendStatistic("GetPrintForm");
    core::utils::fs::File file(FileName ? std::u16string(platform::as_u16(FileName)) : std::u16string());
    operations->GetPrintForm(Document(), std::move(file), static_cast<std::int64_t>(timeout));
    return S_OK;
  });
}

STDMETHODIMP CDocumentBase::DetectCustomPrintForm(BOOL* result) {
  return Run(u"DocumentBase.DetectCustomPrintForm",
             [&] { return ReturnValue<BOOL>(ToVariantBool(operations->DetectCustomPrintForm(Document())), result); });
}

STDMETHODIMP CDocumentBase::get_HasCustomPrintForm(BOOL* value) {
  return Run(u"DocumentBase.HasCustomPrintForm", [&] {
    SendStatistic("HasCustomPrintForm");
    return DetectCustomPrintForm(value);
  });
}

/*
 * Builds E_NOTIMPL answers that also set the thread's error information, with source and
 * description taken from the context.
 */
#include "addin/details/errors/not_implemented.h"

#include <string>

#include "platform/atl/atlcomcli.h"
#include "platform/oleauto.h"

namespace addin {

// Every step that can throw sits inside the try, so the function stays noexcept. Any failure only
// drops the error information, and E_NOTIMPL is returned either way.
HRESULT NotImplemented(REFIID iid, const char16_t* context) noexcept {
  try {
    ATL::CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
      std::u16string description = std::u16string(context) + u" is not implemented";
      create->SetGUID(iid);
      create->SetSource(const_cast<LPOLESTR>(context));
      create->SetDescription(description.data());
      ATL::CComQIPtr<IErrorInfo> info(create);
      SetErrorInfo(0, info);
    }
  } catch (...) {
  }
  return E_NOTIMPL;
}

}  // namespace addin

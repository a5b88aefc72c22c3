// Per-thread error information and the standard error object that
// CreateErrorInfo makes (ICreateErrorInfo to fill it, IErrorInfo to read it).

#include <atomic>
#include <new>
#include <string>

#include "platform/oleauto.h"

namespace {

// Both interfaces live on one heap object whose count starts at 1, the reference CreateErrorInfo
// hands out; the last Release deletes it.
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo {
 public:
  // IUnknown (the identity is the ICreateErrorInfo base).
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // IUnknown and ICreateErrorInfo give the same pointer, so identity checks through IUnknown
    // agree whichever interface they start from.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICreateErrorInfo)) {
      *ppv = static_cast<ICreateErrorInfo*>(this);
    } else if (IsEqualIID(riid, IID_IErrorInfo)) {
      *ppv = static_cast<IErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count comes from the atomic decrement itself, so exactly one of several racing
    // Release calls sees 0 and deletes, and no member is read after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ICreateErrorInfo
  STDMETHODIMP SetGUID(REFGUID rguid) override {
    guid_ = rguid;
    return S_OK;
  }
  STDMETHODIMP SetSource(LPOLESTR szSource) override { return Assign(&source_, szSource); }
  STDMETHODIMP SetDescription(LPOLESTR szDescription) override { return Assign(&description_, szDescription); }
  STDMETHODIMP SetHelpFile(LPOLESTR szHelpFile) override { return Assign(&help_file_, szHelpFile); }
  STDMETHODIMP SetHelpContext(DWORD dwHelpContext) override {
    help_context_ = dwHelpContext;
    return S_OK;
  }

  // IErrorInfo
  STDMETHODIMP GetGUID(GUID* pGUID) override {
    if (pGUID == nullptr) return E_INVALIDARG;
    *pGUID = guid_;
    return S_OK;
  }
  STDMETHODIMP GetSource(BSTR* pBstrSource) override { return Read(source_, pBstrSource); }
  STDMETHODIMP GetDescription(BSTR* pBstrDescription) override { return Read(description_, pBstrDescription); }
  STDMETHODIMP GetHelpFile(BSTR* pBstrHelpFile) override { return Read(help_file_, pBstrHelpFile); }
  STDMETHODIMP GetHelpContext(DWORD* pdwHelpContext) override {
    if (pdwHelpContext == nullptr) return E_INVALIDARG;
    *pdwHelpContext = help_context_;
    return S_OK;
  }

 private:
  struct Text {
    bool set = false;
    std::u16string value;
  };

  // A null value marks the text unset, so it reads back as a null BSTR; an empty string is set and
  // reads back as an empty BSTR.
  static HRESULT Assign(Text* text, LPCOLESTR value) {
    try {
      text->set = value != nullptr;
      text->value = value != nullptr ? value : u"";
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // A text never set reads as a null BSTR.
  static HRESULT Read(const Text& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (!text.set) return S_OK;
    *out = SysAllocStringLen(text.value.data(), static_cast<UINT>(text.value.size()));
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
  }

  std::atomic<ULONG> references_{1};
  GUID guid_ = GUID_NULL;
  Text source_;
  Text description_;
  Text help_file_;
  DWORD help_context_ = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorInfo {
  IErrorInfo* info = nullptr;
  ~ThreadErrorInfo() {
    if (info != nullptr) info->Release();
  }
};

// Each thread has its own slot; its destructor drops the held reference when the thread ends.
thread_local ThreadErrorInfo t_error_info;

}  // namespace

// Allocates with nothrow, so a memory failure becomes E_OUTOFMEMORY instead of an exception
// crossing the API.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
  if (pperrinfo == nullptr) return E_INVALIDARG;
  *pperrinfo = new (std::nothrow) ErrorObject();
  return *pperrinfo == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
  if (dwReserved != 0) return E_INVALIDARG;
  // The new object is referenced before the old one is released, so setting the object the thread
  // already holds does not destroy it; null just clears the slot.
  if (perrinfo != nullptr) perrinfo->AddRef();
  IErrorInfo* old = t_error_info.info;
  t_error_info.info = perrinfo;
  if (old != nullptr) old->Release();
  return S_OK;
}

// Hands the thread's error object to the caller and clears it: the error
// information is read once.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
  if (dwReserved != 0 || pperrinfo == nullptr) return E_INVALIDARG;
  *pperrinfo = t_error_info.info;
  // The caller now owns the reference and must Release it; a second call before another
  // SetErrorInfo returns null with S_FALSE.
  t_error_info.info = nullptr;
  return *pperrinfo == nullptr ? S_FALSE : S_OK;
}

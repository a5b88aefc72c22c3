/*
 * Implements the members of the test objects that ATL's IDispatchImpl calls once it has converted
 * the host's arguments. WidgetBase keeps one name string behind the Name and Count properties for
 * both IWidget and IGadget. Fail leaves an error object on the thread for the caller to collect.
 * Most of CGadget's Take members return their argument unchanged, so a test sees exactly the value
 * the conversion produced. GadgetRegistration makes the class object reachable by ProgID for the
 * registration's lifetime.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/objbase.h"

namespace typeinfo_test {
namespace {

// The one module object. ATL's module base makes _pAtlModule point at it, and the tests read that
// object's lock count.
CTestModule TestModule;

// A null BSTR becomes an empty string. The length comes from SysStringLen, so embedded nulls are
// kept.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Returns null if allocation fails, which get_Name and MakeWidget's callers turn into
// E_OUTOFMEMORY.
BSTR Bstr(const std::u16string& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// std::to_string gives ASCII digits, which are widened one character at a time.
std::u16string Number(long long value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::put_Name(BSTR value) {
  name_ = Text(value);
  return S_OK;
}

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::get_Name(BSTR* value) {
  *value = Bstr(name_);
  return *value ? S_OK : E_OUTOFMEMORY;
}

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::get_Count(LONG* value) {
  *value = static_cast<LONG>(name_.size());
  return S_OK;
}

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::Fail(BSTR description) {
  // Builds the error object with this interface's IID and a fixed source, then sets it on the
  // thread. SetErrorInfo takes its own reference, so both local references are released afterward.
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return E_FAIL;
  create->SetGUID(*piid);
  create->SetSource(const_cast<LPOLESTR>(u"Widget.Fail"));
  create->SetDescription(description);
  IErrorInfo* info = nullptr;
  create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
  SetErrorInfo(0, info);
  info->Release();
  create->Release();
  return kWidgetFailure;
}

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::FailSilently(LONG code) {
  return static_cast<HRESULT>(code);
}

template <class Itf, const IID* piid>
STDMETHODIMP WidgetBase<Itf, piid>::Explicit(LONG* value) {
  *value = 42;
  return S_OK;
}

template class WidgetBase<IWidget, &IID_IWidget>;
template class WidgetBase<IGadget, &IID_IGadget>;

ATL::CComPtr<IWidget> CWidget::Make(const std::u16string& name) {
  ATL::CComObject<CWidget>* object = nullptr;
  if (FAILED(ATL::CComObject<CWidget>::CreateInstance(&object))) return nullptr;
  object->name_ = name;
  return ATL::CComPtr<IWidget>(object);
}

// Records the type before dereferencing, so a by-reference argument still shows its VT_BYREF bit.
// VariantCopyInd copies the value it points to.
STDMETHODIMP CGadget::Echo(VARIANT value, VARIANT* result) {
  lastEchoVt_ = value.vt;
  VariantInit(result);
  return VariantCopyInd(result, &value);
}

STDMETHODIMP CGadget::TakeBstr(BSTR value, BSTR* result) {
  *result = value ? SysAllocStringLen(value, SysStringLen(value)) : nullptr;
  return S_OK;
}

STDMETHODIMP CGadget::TakeLong(LONG value, LONG* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeInt(INT value, INT* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeShort(SHORT value, SHORT* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeByte(BYTE value, BYTE* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeDouble(DOUBLE value, DOUBLE* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeFloat(FLOAT value, FLOAT* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeBool(VARIANT_BOOL value, VARIANT_BOOL* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeDate(DATE value, DATE* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeCurrency(CY value, CY* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeHyper(LONGLONG value, LONGLONG* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeDecimal(DECIMAL value, DECIMAL* result) {
  *result = value;
  return S_OK;
}

STDMETHODIMP CGadget::TakeDispatch(IDispatch* value, IDispatch** result) {
  *result = value;
  // The caller gets an owned reference in the out parameter, hence the AddRef.
  if (value) value->AddRef();
  return S_OK;
}

STDMETHODIMP CGadget::TakeWidget(IWidget* value, BSTR* name) {
  if (value == nullptr) {
    *name = Bstr(u"null");
    return S_OK;
  }
  return value->get_Name(name);
}

// Frees the caller's old string and stores a newly allocated reversed one, so the caller must free
// the new string. The number is doubled in place.
STDMETHODIMP CGadget::Swap(BSTR* text, LONG* number) {
  std::u16string reversed = Text(*text);
  std::reverse(reversed.begin(), reversed.end());
  SysFreeString(*text);
  *text = Bstr(reversed);
  *number *= 2;
  return S_OK;
}

STDMETHODIMP CGadget::Describe(LONG a, LONG b, BSTR c, VARIANT d, BSTR* result) {
  std::u16string text = u"a=" + Number(a) + u" b=" + Number(b) + u" c=" + Text(c) + u" d=";
  VARIANT value;
  VariantInit(&value);
  // Copying through any reference lets a by-reference d be inspected like a plain one.
  VariantCopyInd(&value, &d);
  // An absent optional VARIANT arrives as VT_ERROR with DISP_E_PARAMNOTFOUND. Anything else is
  // converted to text, so 3.5 gives "3.5".
  if (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND) {
    text += u"missing";
  } else if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR))) {
    text += Text(value.bstrVal);
  } else {
    text += u"?";
  }
  VariantClear(&value);
  *result = Bstr(text);
  return S_OK;
}

STDMETHODIMP CGadget::get_Item(LONG index, BSTR* value) {
  auto it = items_.find(index);
  *value = Bstr(it == items_.end() ? u"" : it->second);
  return S_OK;
}

STDMETHODIMP CGadget::put_Item(LONG index, BSTR value) {
  items_[index] = Text(value);
  return S_OK;
}

STDMETHODIMP CGadget::MakeWidget(BSTR name, IWidget** result) {
  *result = CWidget::Make(Text(name)).Detach();
  return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CGadget::Mixed(DOUBLE a, FLOAT b, LONG c, DOUBLE d, LONGLONG e, VARIANT f, SHORT g, DOUBLE h, FLOAT i,
                            DOUBLE j, BSTR k, DOUBLE l, DOUBLE m, DOUBLE n, LONG o, DOUBLE* sum) {
  VARIANT fd;
  VariantInit(&fd);
  // f may be text or any convertible type. k contributes only its length.
  if (FAILED(VariantChangeType(&fd, &f, 0, VT_R8))) return DISP_E_TYPEMISMATCH;
  *sum = a + b + c + d + static_cast<double>(e) + fd.dblVal + g + h + i + j + SysStringLen(k) + l + m + n + o;
  return S_OK;
}

// A failure is reported through the test assertion and leaves cookie_ at 0.
GadgetRegistration::GadgetRegistration() {
  ATL::CComPtr<IClassFactory> factory;
  HRESULT hr = ATL::AtlCreateClassObject<CGadget>(IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(hr)) {
    hr = ZPlatformRegisterClassObject(CLSID_Gadget, u"ZTest.Gadget", factory, CLSCTX_INPROC_SERVER,
                                      REGCLS_MULTIPLEUSE, &cookie_);
  }
  EXPECT_EQ(hr, S_OK) << "registering Gadget";
}

GadgetRegistration::~GadgetRegistration() {
  // Revokes only a registration that succeeded.
  if (cookie_ != 0) CoRevokeClassObject(cookie_);
}

}  // namespace typeinfo_test

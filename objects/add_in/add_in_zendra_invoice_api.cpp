/*
 * The add-in object the host loads as a language extension. It registers one extension name,
 * exposes no properties and a single method, CreateObject, which returns a new root API object.
 * Before that method runs, the host is probed once through the connection kept by Init: the probe
 * reads AppDispatch, asks it for a new SystemInfo object and raises the host level from 1 to 2 if
 * that object's AppVersion can be read. Failures inside CallAsFunc go to the host's IErrorLog when
 * it offers one, and otherwise to the shared error handler.
 */
#include "objects/add_in/add_in_zendra_invoice_api.h"

#include <mutex>

#include "addin/details/conversions.h"
#include "addin/details/errors/error_handler.h"
#include "addin/details/host_level.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"

namespace {
// The one method's name, matched by FindMethod and returned by GetMethodName. Its index is 0.
constexpr char16_t kMethodName[] = u"CreateObject";
}  // namespace

namespace addin::details {
namespace {

// Reads a property or calls a method by name; false when the host has no
// such member or the call fails.
bool InvokeByName(IDispatch* object, const char16_t* name, WORD flags, DISPPARAMS& params, VARIANT* result) {
  LPOLESTR names[] = {platform::as_wide(const_cast<char16_t*>(name))};
  DISPID id = DISPID_UNKNOWN;
  // A name the host does not know fails here, so callers see false rather than an HRESULT.
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr));
}

bool GetProperty(IDispatch* object, const char16_t* name, ATL::CComVariant& result) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return InvokeByName(object, name, DISPATCH_PROPERTYGET, none, &result);
}

// The object a result holds, or null.
ATL::CComPtr<IDispatch> ObjectIn(const ATL::CComVariant& value) {
  ATL::CComVariant plain = DerefVariant(value);
  if (plain.vt != VT_DISPATCH || plain.pdispVal == nullptr) return nullptr;
  // The CComPtr adds its own reference, so the object outlives `plain`.
  return ATL::CComPtr<IDispatch>(plain.pdispVal);
}

// One probe at a time; `probed` is set only by a probe that ended normally.
std::mutex probe_lock;
bool probed = false;

}  // namespace

void ProbeHost(IDispatch* connection) {
  // The level is set before any check, so a null connection or any failed step leaves the host at
  // level 1.
  SetHostLevel(1);
  if (connection == nullptr) return;
  ATL::CComVariant application;
  if (!GetProperty(connection, u"AppDispatch", application)) return;
  ATL::CComPtr<IDispatch> app = ObjectIn(application);
  if (!app) return;

  ATL::CComVariant argument(platform::as_wide(u"SystemInfo"));
  // A null BSTR means allocation failed. The bad_alloc it throws leaves `probed` false in
  // ProbeHostOnce.
  if (argument.vt != VT_BSTR || argument.bstrVal == nullptr) throw std::bad_alloc();
  DISPPARAMS params{&argument, nullptr, 1, 0};
  ATL::CComVariant system_info;
  if (!InvokeByName(app, u"NewObject", DISPATCH_METHOD, params, &system_info)) return;
  ATL::CComPtr<IDispatch> info = ObjectIn(system_info);
  if (!info) return;

  // Only that the version can be read counts.
  ATL::CComVariant version;
  if (GetProperty(info, u"AppVersion", version)) SetHostLevel(2);
}

void ProbeHostOnce(IDispatch* connection) {
  // The lock also makes concurrent first calls wait until one probe has finished, so the host is
  // never probed twice at once.
  std::lock_guard lock(probe_lock);
  if (probed) return;
  ProbeHost(connection);  // a throw leaves `probed` false: the next call probes again
  probed = true;
}

}  // namespace addin::details

// Errors are reported against IAddInZendraInvoiceApi, with `context` naming where they arose.
HRESULT CAddInZendraInvoiceApi::ReportError(std::exception_ptr error, const std::u16string& context) {
  return addin::details::errors::HandleException(std::move(error), IID_IAddInZendraInvoiceApi, context);
}

// --- IInitDone ---

STDMETHODIMP CAddInZendraInvoiceApi::Init(IDispatch* pConnection) {
  // The connection is held until Done. ProbeHostOnce and the error path in CallAsFunc both read
  // it.
  connection = pConnection;
  return S_OK;
}

STDMETHODIMP CAddInZendraInvoiceApi::Done() {
  // After this, a first probe finds a null connection and stays at level 1, and CallAsFunc's error
  // path finds no log.
  connection.Release();
  return S_OK;
}

STDMETHODIMP CAddInZendraInvoiceApi::GetInfo(SAFEARRAY** pInfo) {
  // A null array pointer, or no array, is not an error: the call succeeds and writes nothing.
  if (pInfo == nullptr || *pInfo == nullptr) return S_OK;
  VARIANT version;
  VariantInit(&version);
  version.vt = VT_I4;
  version.lVal = 2000;
  LONG index = 0;
  SafeArrayPutElement(*pInfo, &index, &version);  // S_OK whatever the array says
  return S_OK;
}

// --- ILanguageExtender ---

STDMETHODIMP CAddInZendraInvoiceApi::RegisterExtensionAs(BSTR* bstrExtensionName) {
  if (bstrExtensionName == nullptr) return E_POINTER;
  *bstrExtensionName = SysAllocString(platform::as_wide(u"ZendraInvoiceAPI"));
  return *bstrExtensionName != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CAddInZendraInvoiceApi::GetNProps(LONG* plProps) {
  if (plProps == nullptr) return E_POINTER;
  *plProps = 0;
  return S_OK;
}

// Every property lookup answers S_FALSE, matching the count of 0 from GetNProps.
STDMETHODIMP CAddInZendraInvoiceApi::FindProp(BSTR, LONG*) { return S_FALSE; }
STDMETHODIMP CAddInZendraInvoiceApi::GetPropName(LONG, LONG, BSTR*) { return S_FALSE; }
STDMETHODIMP CAddInZendraInvoiceApi::GetPropVal(LONG, VARIANT*) { return S_FALSE; }
STDMETHODIMP CAddInZendraInvoiceApi::SetPropVal(LONG, VARIANT*) { return S_FALSE; }
STDMETHODIMP CAddInZendraInvoiceApi::IsPropReadable(LONG, BOOL*) { return S_FALSE; }
STDMETHODIMP CAddInZendraInvoiceApi::IsPropWritable(LONG, BOOL*) { return S_FALSE; }

STDMETHODIMP CAddInZendraInvoiceApi::GetNMethods(LONG* plMethods) {
  if (plMethods == nullptr) return E_POINTER;
  *plMethods = 1;
  return S_OK;
}

STDMETHODIMP CAddInZendraInvoiceApi::FindMethod(BSTR bstrMethodName, LONG* plMethodNum) {
  if (plMethodNum == nullptr) return E_POINTER;
  ATL::CComBSTR method(platform::as_wide(kMethodName));
  if (!method) return E_OUTOFMEMORY;
  // Linguistic and case-sensitive; a null name is the empty text.
  const HRESULT order = VarBstrCmp(bstrMethodName, method, LOCALE_USER_DEFAULT, 0);
  *plMethodNum = order == VARCMP_EQ ? 0 : -1;
  return S_OK;
}

STDMETHODIMP CAddInZendraInvoiceApi::GetMethodName(LONG lMethodNum, LONG, BSTR* pbstrMethodName) {
  if (pbstrMethodName == nullptr) return E_POINTER;
  // Only method 0 exists. Any other index gets a null name and S_FALSE.
  if (lMethodNum != 0) {
    *pbstrMethodName = nullptr;
    return S_FALSE;
  }
  *pbstrMethodName = SysAllocString(platform::as_wide(kMethodName));
  return *pbstrMethodName != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CAddInZendraInvoiceApi::GetNParams(LONG lMethodNum, LONG* plParams) {
  if (plParams == nullptr) return E_POINTER;
  *plParams = 0;
  // The count is set to 0 even for an unknown method, so the out value is always defined.
  return lMethodNum == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CAddInZendraInvoiceApi::GetParamDefValue(LONG, LONG, VARIANT* pvarParamDefValue) {
  if (pvarParamDefValue != nullptr) VariantInit(pvarParamDefValue);
  return S_FALSE;
}

STDMETHODIMP CAddInZendraInvoiceApi::HasRetVal(LONG lMethodNum, BOOL* pboolRetValue) {
  if (pboolRetValue == nullptr) return E_POINTER;
  *pboolRetValue = lMethodNum == 0 ? TRUE : FALSE;
  return lMethodNum == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CAddInZendraInvoiceApi::CallAsProc(LONG, SAFEARRAY**) { return S_FALSE; }

STDMETHODIMP CAddInZendraInvoiceApi::CallAsFunc(LONG lMethodNum, VARIANT* pvarRetValue, SAFEARRAY**) {
  try {
    try {
      // The probe runs before the index check, so even a call for an unknown method probes the
      // host.
      addin::details::ProbeHostOnce(connection);
      if (lMethodNum != 0) return S_FALSE;
      auto root = CZendraApiInvoiceApi::CreateInstance().first;
      ATL::CComVariant result = ToVariant(ATL::CComPtr<IDispatch>(root));
      // With a null pointer, `result` releases the new object as it goes out of scope.
      if (pvarRetValue == nullptr) return E_POINTER;
      // Clearing first releases whatever the host's VARIANT held, so overwriting it leaks nothing.
      const HRESULT hr = VariantClear(pvarRetValue);
      if (FAILED(hr)) return hr;
      *pvarRetValue = result;  // the reference moves to the host's VARIANT
      // Emptying `result` keeps its destructor from releasing the reference the host now owns.
      result.vt = VT_EMPTY;
      return S_OK;
    } catch (const std::exception& error) {
      ATL::CComPtr<IErrorLog> log;
      if (connection) connection->QueryInterface(IID_IErrorLog, reinterpret_cast<void**>(&log));
      // Without an error log, the exception goes on to the outer handler, which reports it through
      // HandleException.
      if (!log) throw;
      EXCEPINFO info{};
      info.wCode = 1006;
      info.bstrSource = SysAllocString(platform::as_wide(u"CreateObject"));
      const std::u16string text = zn1cutils::utf8_to_utf16(error.what());
      // The UTF-8 text of the exception becomes the UTF-16 description. Its explicit length keeps
      // any embedded null characters.
      info.bstrDescription = SysAllocStringLen(platform::as_wide(text.data()), static_cast<UINT>(text.size()));
      BSTR property = SysAllocString(platform::as_wide(u""));
      log->AddError(property, &info);
      SysFreeString(property);
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrDescription);
      // The call still fails after logging, so the host sees the error both in its log and in the
      // HRESULT.
      return E_FAIL;
    }
  } catch (...) {
    // This catches what the inner handler rethrew and any exception not derived from
    // std::exception.
    return ReportError(std::current_exception(), u"AddInZendraInvoiceApi.CreateObject");
  }
}

/*
 * Lets the host read and change the proxy URL, login and password of a shared HTTP settings
 * object. Setters write straight into the settings, and getters read the current value back
 * through GetProxySettings, so nothing is cached here. Every member catches any exception and
 * returns ReportError's result under its property name.
 */
#include "objects/session/proxy_settings.h"

#include <string>

#include "addin/details/conversions.h"
#include "foundation/core/utils/http_transport/http_settings.h"

namespace {

// A new BSTR for a result; a failed allocation is the member's failure.
HRESULT Return(BSTR text, BSTR* value) {
  // On failure the out pointer is left unchanged.
  if (text == nullptr) return E_OUTOFMEMORY;
  *value = text;
  return S_OK;
}

}  // namespace

ATL::CComPtr<IProxySettings> CProxySettings::Wrap(std::shared_ptr<core::utils::http_transport::HttpSettings> settings) {
  auto [itf, object] = CreateInstance();
  object->settings = std::move(settings);
  return itf;
}

STDMETHODIMP CProxySettings::put_Url(BSTR value) {
  try {
    // The text up to its first NUL; a null BSTR is the empty URL.
    settings->SetProxy(value == nullptr ? std::u16string() : std::u16string(platform::as_u16(value)));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Url");
  }
}

STDMETHODIMP CProxySettings::get_Url(BSTR* value) {
  try {
    // A null out pointer fails before the settings are read.
    if (value == nullptr) return E_POINTER;
    const std::u16string url = settings->GetProxySettings().proxy;
    // Copied by length, so NUL characters inside the stored URL stay in the result.
    return Return(SysAllocStringLen(platform::as_wide(url.data()), static_cast<UINT>(url.size())), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Url");
  }
}

STDMETHODIMP CProxySettings::put_Login(BSTR value) {
  try {
    // Login and password go through FromBstr, and their stored text is read back as UTF-8 by
    // ToBstr.
    settings->SetProxyUser(FromBstr(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Login");
  }
}

STDMETHODIMP CProxySettings::get_Login(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return Return(ToBstr(settings->GetProxySettings().user, "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Login");
  }
}

STDMETHODIMP CProxySettings::put_Password(BSTR value) {
  try {
    settings->SetProxyPassword(FromBstr(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Password");
  }
}

STDMETHODIMP CProxySettings::get_Password(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return Return(ToBstr(settings->GetProxySettings().password, "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ProxySettings.Password");
  }
}

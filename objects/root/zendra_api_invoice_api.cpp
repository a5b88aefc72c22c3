#include "objects/root/zendra_api_invoice_api.h"

#include <string>

#include "addin/details/conversions.h"
#include "addin/details/errors/not_implemented.h"
#include "core/names/settings_names.h"
#include "objects/root/connection_settings.h"
#include "objects/session/proxy_settings.h"

namespace {

// What a member not built yet answers: E_NOTIMPL, with error information naming it.
#define ZENDRA_LATER(member) return addin::NotImplemented(IID_IZendraApiInvoiceApi, u"ZendraApiInvoiceApi." member)

HRESULT ReturnText(BSTR text, BSTR* value) {
  if (text == nullptr) return E_OUTOFMEMORY;
  *value = text;
  return S_OK;
}

}  // namespace

STDMETHODIMP CZendraApiInvoiceApi::put_ApiClientId(BSTR value) {
  try {
    context.SetApiClientId(FromBstr(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ApiClientId");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ApiClientId(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return ReturnText(ToBstr(context.GetApiClientId(), "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ApiClientId");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_ServerUrl(BSTR value) {
  try {
    context.SetServerUrl(FromBstr(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ServerUrl");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ServerUrl(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return ReturnText(ToBstr(context.GetServerUrl(), "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ServerUrl");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_ProxyMode(BSTR value) {
  try {
    // The lookup comes first: an unknown name changes nothing.
    const ProxyMode mode = EnumFromStringOrThrow<ProxyMode>(FromBstr(value));
    context.GetSettings()->SetProxyAccessType(static_cast<std::int32_t>(mode));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ProxyMode");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ProxyMode(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    const std::int32_t mode = context.GetSettings()->GetProxySettings().access_type;
    return ReturnText(ToBstr(EnumToString<ProxyMode>(mode), "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ProxyMode");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ProxySettings(IProxySettings** value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = CProxySettings::Wrap(context.GetSettings()).Detach();
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ProxySettings");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_AutoLogonPolicy(BSTR value) {
  try {
    const AutoLogonPolicy policy = EnumFromStringOrThrow<AutoLogonPolicy>(FromBstr(value));
    context.GetSettings()->SetAutoLogonPolicy(static_cast<std::int32_t>(policy));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.AutoLogonPolicy");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_AutoLogonPolicy(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    const std::int32_t policy = context.GetSettings()->GetAutoLogonPolicy();
    return ReturnText(ToBstr(EnumToString<AutoLogonPolicy>(policy), "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.AutoLogonPolicy");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_VerifySslCertificate(VARIANT_BOOL value) {
  try {
    context.GetSettings()->SetVerifySslCertificate(FromVariantBool(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.VerifySslCertificate");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_VerifySslCertificate(VARIANT_BOOL* value) {
  try {
    if (value == nullptr) return E_POINTER;
    *value = ToVariantBool(context.GetSettings()->GetVerifySslCertificate());
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.VerifySslCertificate");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_OneSConfiguration(BSTR value) {
  try {
    // The characters up to the first NUL; the settings keep their transliteration.
    context.GetSettings()->SetOneSConfiguration(value == nullptr ? std::u16string() : std::u16string(value));
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.OneSConfiguration");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_OneSConfiguration(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return ReturnText(ToBstr(context.GetSettings()->GetOneSConfiguration(), "UTF-8"), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.OneSConfiguration");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::UpdateProxySettings(IZendraConnection* in_interface) {
  try {
    if (in_interface == nullptr) return E_POINTER;
    // Only a connection of this component can take the settings.
    ATL::CComPtr<IZendraConnectionSettings> connection;
    if (FAILED(in_interface->QueryInterface(IID_IZendraConnectionSettings, reinterpret_cast<void**>(&connection))) ||
        !connection)
      return E_INVALIDARG;
    connection->UpdateHttpSettings(*context.GetSettings());
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.UpdateProxySettings");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByLogin(BSTR, BSTR, IZendraConnection**) {
  ZENDRA_LATER(u"CreateConnectionByLogin");
}

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByCertificate2(VARIANT, IZendraConnection**) {
  ZENDRA_LATER(u"CreateConnectionByCertificate2");
}

STDMETHODIMP CZendraApiInvoiceApi::VerifyThatUserHasAccessToAnyBox(BSTR, VARIANT_BOOL*) {
  ZENDRA_LATER(u"VerifyThatUserHasAccessToAnyBox");
}

STDMETHODIMP CZendraApiInvoiceApi::GetPersonalCertificates(VARIANT_BOOL, IValueCollection**) {
  ZENDRA_LATER(u"GetPersonalCertificates");
}

STDMETHODIMP CZendraApiInvoiceApi::GetPersonalCertificate(BSTR, ICertificateInfo**) {
  ZENDRA_LATER(u"GetPersonalCertificate");
}

STDMETHODIMP CZendraApiInvoiceApi::TestConnection2(ITestConnectionResult**) { ZENDRA_LATER(u"TestConnection2"); }

STDMETHODIMP CZendraApiInvoiceApi::GetFullVersion(BSTR*) { ZENDRA_LATER(u"GetFullVersion"); }

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByCertificate(BSTR, BSTR, IZendraConnection**) {
  ZENDRA_LATER(u"CreateConnectionByCertificate");
}

STDMETHODIMP CZendraApiInvoiceApi::TestConnection(VARIANT_BOOL*) { ZENDRA_LATER(u"TestConnection"); }

STDMETHODIMP CZendraApiInvoiceApi::GetVersion(BSTR*) { ZENDRA_LATER(u"GetVersion"); }

STDMETHODIMP CZendraApiInvoiceApi::HashData(BSTR, VARIANT, BSTR*) { ZENDRA_LATER(u"HashData"); }

STDMETHODIMP CZendraApiInvoiceApi::HashFile(BSTR, BSTR, BSTR*) { ZENDRA_LATER(u"HashFile"); }

/*
 * Implements the root object the host creates first. Property puts pass the host's values into the
 * pre-login context and its settings, and the gets read them back. ApiClientId and ServerUrl also
 * keep the host's own text so it can be returned unchanged. The sign-in methods authenticate
 * through the context, send a connection event, and hand the host a wrapped connection. Other
 * methods read the personal certificate stores, probe the service, hash data or files, and return
 * constant version text. Every member reports failures under its script name, either through
 * RunMember or through its own try/catch with ReportError.
 */
#include "objects/root/zendra_api_invoice_api.h"

#include <bit>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/authorized_context.h"
#include "core/names/settings_names.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "crypto/hash.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/root/connection_settings.h"
#include "objects/session/certificate_info.h"
#include "objects/session/proxy_settings.h"
#include "objects/session/zendra_connection.h"
#include "objects/tasks/test_connection_result.h"
#include "telemetry/metrics/connection_event.h"
#include "telemetry/metrics/telemetry.h"

namespace {

using addin::details::ReturnObject;
using addin::details::ReturnValue;
using addin::details::RunMember;

// The characters of a BSTR, embedded NULs included; none for null.
std::u16string HostText(BSTR value) {
  // A null BSTR gives empty text. The length comes from SysStringLen, so any characters after an
  // embedded NUL are kept.
  return value == nullptr ? std::u16string() : std::u16string(platform::as_u16(value), SysStringLen(value));
}

// Hands a freshly allocated string to the caller. A null text here means the allocation failed, so
// the out pointer is left untouched and E_OUTOFMEMORY comes back. Callers check the out pointer
// for null before they allocate.
HRESULT ReturnText(BSTR text, BSTR* value) {
  if (text == nullptr) return E_OUTOFMEMORY;
  *value = text;
  return S_OK;
}

// Returned exactly as written by GetVersion and GetFullVersion, the same on every call.
constexpr char kVersion[] = "5.52.4.991";
constexpr char kFullVersion[] = "AddIn x86 5.52.4.991";

// Certificate store locations.
constexpr int kLocalMachine = 1;
constexpr int kCurrentUser = 2;

// A sign-in's connection event, sent once the sign-in succeeded.
void SendConnectionEvent(std::string_view action, const core::zendra::api::info::AuthorizedContextInfo& info) {
  // The event is built from the authorized context's info, so it can only be sent after the
  // sign-in returned. A sign-in that throws sends nothing.
  const core::metrics::ConnectionEvent event("ZendraAPI", action, info, "AddIn");
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

// A new connection handed to the host; E_POINTER after the sign-in for a
// null out pointer.
HRESULT ReturnConnection(const ATL::CComPtr<IZendraConnection>& connection, IZendraConnection** result) {
  return ReturnObject(connection.p, result);
}

// Exact, case-sensitive names; E_UNSUPPORTED_ENUM_VALUE with the name otherwise.
core::utils::crypto::HashType ParseHashType(const std::string& name) {
  // The name is looked up in the names enumeration, and its value is cast to the crypto library's
  // hash type. The two enumerations must therefore keep the same numbering.
  const std::optional<HashType> type = EnumFromString<HashType>(name);
  if (!type) {
    throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_ENUM_VALUE, zn1cutils::utf8_to_utf16(name));
  }
  return static_cast<core::utils::crypto::HashType>(*type);
}

std::string HashBytesToHex(const void* data, std::size_t size, core::utils::crypto::HashType type) {
  // ComputeHash returns the raw digest bytes, and ToHex turns them into text. An input of size
  // zero is still hashed here; the empty-file case is settled by HashFile.
  const std::vector<std::byte> digest = core::utils::crypto::ComputeHash(data, size, type);
  return core::utils::string::ToHex(digest.data(), digest.size());
}

ATL::CComPtr<IValueCollection> MakeCertificateCollection(
    const std::vector<std::shared_ptr<core::utils::crypto::Certificate>>& certificates) {
  // Each certificate becomes its own info object. It is added as an IDispatch variant, in the
  // order the store listed the certificates.
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& certificate : certificates) {
    collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CCertificateInfo::Wrap(certificate).p)));
  }
  return itf;
}

}  // namespace

STDMETHODIMP CZendraApiInvoiceApi::put_ApiClientId(BSTR value) {
  try {
    // The host's text is copied before the context sees it, and it is stored only after
    // SetApiClientId has returned. A value the context rejects, or a failed copy, leaves both the
    // context and the stored text as they were.
    std::u16string text = HostText(value);
    context.SetApiClientId(FromBstr(value));
    apiClientIdText = std::move(text);
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ApiClientId");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ApiClientId(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    // Hands back the stored UTF-16 text, so the host gets exactly what it put, embedded NULs
    // included. Before any put, this is an empty string.
    return ReturnText(SysAllocStringLen(platform::as_wide(apiClientIdText.data()), static_cast<UINT>(apiClientIdText.size())), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ApiClientId");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_ServerUrl(BSTR value) {
  try {
    std::u16string text = HostText(value);
    // Same order as ApiClientId: the stored text changes only once the context has accepted the
    // URL.
    context.SetServerUrl(FromBstr(value));
    serverUrlText = std::move(text);
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ServerUrl");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::get_ServerUrl(BSTR* value) {
  try {
    if (value == nullptr) return E_POINTER;
    return ReturnText(SysAllocStringLen(platform::as_wide(serverUrlText.data()), static_cast<UINT>(serverUrlText.size())), value);
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.ServerUrl");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::put_ProxyMode(BSTR value) {
  try {
    // The lookup comes first: an unknown name changes nothing.
    const ProxyMode mode = EnumFromStringOrThrow<ProxyMode>(FromBstr(value));
    // The settings keep the mode as its numeric value; get_ProxyMode turns the number back into
    // its name.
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
    // The stored number is turned back into its name and converted from UTF-8. A failed allocation
    // gives E_OUTOFMEMORY.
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
    // As with ProxyMode, the name is checked before anything is stored, and the settings hold its
    // number.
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
    context.GetSettings()->SetOneSConfiguration(value == nullptr ? std::u16string()
                                                                 : std::u16string(platform::as_u16(value)));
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
    // A QueryInterface that succeeds but yields a null pointer is treated like a refusal.
    if (FAILED(in_interface->QueryInterface(IID_IZendraConnectionSettings, reinterpret_cast<void**>(&connection))) ||
        !connection)
      return E_INVALIDARG;
    // The connection gets the settings as they stand at this moment. Later puts on this object
    // reach it only through another call.
    connection->UpdateHttpSettings(*context.GetSettings());
    return S_OK;
  } catch (...) {
    return ReportError(std::current_exception(), u"ZendraApiInvoiceApi.UpdateProxySettings");
  }
}

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByLogin(BSTR Login, BSTR Password, IZendraConnection** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.CreateConnectionByLogin", [&] {
    // The event is sent after authentication returned, but before the out pointer is checked. A
    // null result pointer therefore still signs in and reports the connection before E_POINTER
    // comes back.
    auto connection = context.AuthenticateByLogin(FromBstr(Login), FromBstr(Password));
    SendConnectionEvent("CreateConnectionByLogin", connection->GetInfo());
    return ReturnConnection(CZendraConnection::Wrap(std::move(connection)), result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByCertificate(BSTR Thumbprint, BSTR pin,
                                                                 IZendraConnection** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.CreateConnectionByCertificate", [&] {
    // The certificate is found in the personal stores and given the PIN before authentication uses
    // it.
    auto certificate = core::utils::crypto::FindPersonalCertificate(FromBstr(Thumbprint));
    certificate->SetPin(FromBstr(pin));
    auto connection = context.AuthenticateByCertificate(std::move(certificate));
    SendConnectionEvent("CreateConnectionByCertificate", connection->GetInfo());
    return ReturnConnection(CZendraConnection::Wrap(std::move(connection)), result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::CreateConnectionByCertificate2(VARIANT in_variant, IZendraConnection** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.CreateConnectionByCertificate2", [&] {
    // The host passes a certificate info object inside a VARIANT, and FromVariant turns it back
    // into the certificate record.
    auto connection = context.AuthenticateByCertificate(CCertificateInfo::FromVariant(in_variant));
    SendConnectionEvent("CreateConnectionByCertificate2", connection->GetInfo());
    return ReturnConnection(CZendraConnection::Wrap(std::move(connection)), result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::VerifyThatUserHasAccessToAnyBox(BSTR Thumbprint, VARIANT_BOOL* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.VerifyThatUserHasAccessToAnyBox", [&] {
    auto certificate = core::utils::crypto::FindPersonalCertificate(FromBstr(Thumbprint));
    return ReturnValue(ToVariantBool(context.VerifyThatUserHasAccessToAnyBox(std::move(certificate))), result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::GetPersonalCertificates(VARIANT_BOOL user_store, IValueCollection** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.GetPersonalCertificates", [&] {
    // Any nonzero user_store, VARIANT_TRUE's -1 included, picks the current user's store; zero
    // picks the local machine's.
    const int location = user_store != 0 ? kCurrentUser : kLocalMachine;
    // Every certificate the MY store returns goes into the collection.
    const auto storage = core::utils::crypto::OpenCertificateStorage(location, u"MY", true);
    ATL::CComPtr<IValueCollection> collection = MakeCertificateCollection(storage->GetCertificates());
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::GetPersonalCertificate(BSTR Thumbprint, ICertificateInfo** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.GetPersonalCertificate", [&] {
    ATL::CComPtr<ICertificateInfo> certificate =
        CCertificateInfo::Wrap(core::utils::crypto::FindPersonalCertificate(FromBstr(Thumbprint)));
    return ReturnObject(certificate.p, result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::TestConnection(VARIANT_BOOL* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.TestConnection",
                                         [&] { return ReturnValue(ToVariantBool(context.TestConnection()), result); });
}

STDMETHODIMP CZendraApiInvoiceApi::TestConnection2(ITestConnectionResult** result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.TestConnection2", [&] {
    // Where TestConnection returns a single boolean, this member returns the context's detailed
    // result wrapped as an object.
    ATL::CComPtr<ITestConnectionResult> answer = CTestConnectionResult::Wrap(context.TestConnection2());
    return ReturnObject(answer.p, result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::GetVersion(BSTR* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.GetVersion",
                                         [&] { return addin::details::ReturnText(kVersion, result); });
}

STDMETHODIMP CZendraApiInvoiceApi::GetFullVersion(BSTR* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.GetFullVersion",
                                         [&] { return addin::details::ReturnText(kFullVersion, result); });
}

STDMETHODIMP CZendraApiInvoiceApi::HashData(BSTR hash_type, VARIANT in_variant, BSTR* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.HashData", [&] {
    const core::utils::crypto::HashType type = ParseHashType(FromBstr(hash_type));
    // DerefVariant resolves a by-reference VARIANT, so a value passed by reference hashes the same
    // as the value itself.
    const ATL::CComVariant value = DerefVariant(in_variant);
    std::string bytes;
    if (value.vt == VT_BSTR) {
      // Text is hashed as the bytes VariantToString returns for it.
      bytes = VariantToString(value);
    } else {
      // The stored double's 8 bytes, little-endian, as the platform lays them out.
      static_assert(std::endian::native == std::endian::little);
      // Dates are read directly from the VARIANT; every other type goes through VariantToDouble.
      // For example, the number 1 becomes 1.0, whose bytes 00 00 00 00 00 00 F0 3F are hashed.
      const double number = value.vt == VT_DATE ? value.date : VariantToDouble(value);
      bytes.assign(reinterpret_cast<const char*>(&number), sizeof number);
    }
    return addin::details::ReturnText(HashBytesToHex(bytes.data(), bytes.size(), type), result);
  });
}

STDMETHODIMP CZendraApiInvoiceApi::HashFile(BSTR hash_type, BSTR file_path, BSTR* result) {
  return RunMember<CZendraApiInvoiceApi>(u"ZendraApiInvoiceApi.HashFile", [&]() -> HRESULT {
    // The path length is checked before the hash name is parsed or the file is touched. The file
    // is read before the out pointer is checked.
    core::utils::fs::CheckPathLength(file_path);
    const core::utils::crypto::HashType type = ParseHashType(FromBstr(hash_type));
    const std::vector<std::byte> content =
        core::utils::fs::File(file_path == nullptr ? std::u16string() : std::u16string(platform::as_u16(file_path)))
            .Read();
    if (result == nullptr) return E_POINTER;
    // An empty file gives a null BSTR with S_OK, not the digest of zero bytes.
    if (content.empty()) {
      *result = nullptr;
      return S_OK;
    }
    return addin::details::ReturnText(HashBytesToHex(content.data(), content.size(), type), result);
  });
}

#pragma once

// The root object (ProgID "Zendra.Api.InvoiceApi"): the host's way in. The
// host sets the connection settings through its properties; they live in a
// pre-login context that belongs to this object alone; its methods sign in,
// list certificates, probe the service, hash data and report the version.

#include <string>

#include "addin/details/com_class_base.h"
#include "addin/details/resource_ids.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/unauthorized_context.h"

class CZendraApiInvoiceApi : public ComCoClassBase<CZendraApiInvoiceApi, IZendraApiInvoiceApi,
                                                   &CLSID_ZendraApiInvoiceApi, addin::resources::kRootObjectScript> {
 public:
  STDMETHOD(put_ApiClientId)(BSTR value) override;
  STDMETHOD(get_ApiClientId)(BSTR* value) override;
  STDMETHOD(put_ServerUrl)(BSTR value) override;
  STDMETHOD(get_ServerUrl)(BSTR* value) override;
  STDMETHOD(put_ProxyMode)(BSTR value) override;
  STDMETHOD(get_ProxyMode)(BSTR* value) override;
  STDMETHOD(get_ProxySettings)(IProxySettings** value) override;
  STDMETHOD(put_AutoLogonPolicy)(BSTR value) override;
  STDMETHOD(get_AutoLogonPolicy)(BSTR* value) override;
  STDMETHOD(put_VerifySslCertificate)(VARIANT_BOOL value) override;
  STDMETHOD(get_VerifySslCertificate)(VARIANT_BOOL* value) override;
  STDMETHOD(put_OneSConfiguration)(BSTR value) override;
  STDMETHOD(get_OneSConfiguration)(BSTR* value) override;
  STDMETHOD(CreateConnectionByLogin)(BSTR Login, BSTR Password, IZendraConnection** result) override;
  STDMETHOD(CreateConnectionByCertificate2)(VARIANT in_variant, IZendraConnection** result) override;
  STDMETHOD(VerifyThatUserHasAccessToAnyBox)(BSTR Thumbprint, VARIANT_BOOL* result) override;
  STDMETHOD(GetPersonalCertificates)(VARIANT_BOOL user_store, IValueCollection** result) override;
  STDMETHOD(GetPersonalCertificate)(BSTR Thumbprint, ICertificateInfo** result) override;
  STDMETHOD(TestConnection2)(ITestConnectionResult** result) override;
  STDMETHOD(GetFullVersion)(BSTR* result) override;
  STDMETHOD(UpdateProxySettings)(IZendraConnection* in_interface) override;
  STDMETHOD(CreateConnectionByCertificate)(BSTR Thumbprint, BSTR pin, IZendraConnection** result) override;
  STDMETHOD(TestConnection)(VARIANT_BOOL* result) override;
  STDMETHOD(GetVersion)(BSTR* result) override;
  STDMETHOD(HashData)(BSTR hash_type, VARIANT in_variant, BSTR* result) override;
  STDMETHOD(HashFile)(BSTR hash_type, BSTR file_path, BSTR* result) override;

 private:
  core::zendra::api::UnauthorizedContext context;
  // The host's own text of ApiClientId and ServerUrl as last put, which the
  // context holds as UTF-8: a get hands it back without converting again.
  std::u16string apiClientIdText;
  std::u16string serverUrlText;
};

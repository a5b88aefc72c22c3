/*
 * Declares the root coclass of the add-in. ComCoClassBase ties it to IZendraApiInvoiceApi and
 * CLSID_ZendraApiInvoiceApi. Every member below overrides an interface method, and the matching
 * .cpp answers each one through a single macro.
 */
#pragma once

// The root object (ProgID "Zendra.Api.InvoiceApi"): the host's way in. Its
// settings, connections, certificates, hashing and versions come with their
// own work; until then each member fails with E_NOTIMPL naming it.

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

class CZendraApiInvoiceApi
    : public ComCoClassBase<CZendraApiInvoiceApi, IZendraApiInvoiceApi, &CLSID_ZendraApiInvoiceApi, 103> {
 public:
  // Properties come as put_/get_ pairs; each pair takes a BSTR or a VARIANT_BOOL and has a
  // matching out pointer.
  STDMETHOD(put_ApiClientId)(BSTR value) override;
  STDMETHOD(get_ApiClientId)(BSTR* value) override;
  STDMETHOD(put_ServerUrl)(BSTR value) override;
  STDMETHOD(get_ServerUrl)(BSTR* value) override;
  STDMETHOD(put_ProxyMode)(BSTR value) override;
  STDMETHOD(get_ProxyMode)(BSTR* value) override;
  // ProxySettings is read-only here and returns an IDispatch, and UpdateProxySettings takes such
  // an object.
  STDMETHOD(get_ProxySettings)(IDispatch** value) override;
  STDMETHOD(put_AutoLogonPolicy)(BSTR value) override;
  STDMETHOD(get_AutoLogonPolicy)(BSTR* value) override;
  STDMETHOD(put_VerifySslCertificate)(VARIANT_BOOL value) override;
  STDMETHOD(get_VerifySslCertificate)(VARIANT_BOOL* value) override;
  STDMETHOD(put_OneSConfiguration)(BSTR value) override;
  STDMETHOD(get_OneSConfiguration)(BSTR* value) override;
  STDMETHOD(CreateConnectionByLogin)(BSTR Login, BSTR Password, IDispatch** result) override;
  STDMETHOD(CreateConnectionByCertificate2)(VARIANT in_variant, IDispatch** result) override;
  STDMETHOD(VerifyThatUserHasAccessToAnyBox)(BSTR Thumbprint, VARIANT_BOOL* result) override;
  // GetPersonalCertificates returns an IValueCollection, while the other members with a result
  // return an IDispatch, a VARIANT_BOOL or a BSTR through their last parameter.
  STDMETHOD(GetPersonalCertificates)(VARIANT_BOOL user_store, IValueCollection** result) override;
  STDMETHOD(GetPersonalCertificate)(BSTR Thumbprint, IDispatch** result) override;
  STDMETHOD(TestConnection2)(IDispatch** result) override;
  STDMETHOD(GetFullVersion)(BSTR* result) override;
  STDMETHOD(UpdateProxySettings)(IDispatch* in_interface) override;
  STDMETHOD(CreateConnectionByCertificate)(BSTR Thumbprint, BSTR pin, IDispatch** result) override;
  STDMETHOD(TestConnection)(VARIANT_BOOL* result) override;
  STDMETHOD(GetVersion)(BSTR* result) override;
  STDMETHOD(HashData)(BSTR hash_type, VARIANT in_variant, BSTR* result) override;
  STDMETHOD(HashFile)(BSTR hash_type, BSTR file_path, BSTR* result) override;
};

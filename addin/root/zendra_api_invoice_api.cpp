/*
 * Gives every member of the root interface the same one-line body, which returns what
 * addin::NotImplemented reports for that member. Each call passes the interface IID and a
 * qualified member name. No member stores or reads any state, and the parameters are left unnamed
 * because none of them is used.
 */
#include "addin/root/zendra_api_invoice_api.h"

#include "addin/module/not_implemented.h"

// Adjacent string literals concatenate, so member must be a u"" literal; for example,
// u"ApiClientId" gives u"ZendraApiInvoiceApi.ApiClientId". The macro ends in a return, so it is
// the whole body of each member.
#define ZENDRA_LATER(member) return addin::NotImplemented(IID_IZendraApiInvoiceApi, u"ZendraApiInvoiceApi." member)

// A property's put and get pass the same name, so the host sees one member name for both
// directions.
HRESULT CZendraApiInvoiceApi::put_ApiClientId(BSTR) { ZENDRA_LATER(u"ApiClientId"); }
HRESULT CZendraApiInvoiceApi::get_ApiClientId(BSTR*) { ZENDRA_LATER(u"ApiClientId"); }
HRESULT CZendraApiInvoiceApi::put_ServerUrl(BSTR) { ZENDRA_LATER(u"ServerUrl"); }
HRESULT CZendraApiInvoiceApi::get_ServerUrl(BSTR*) { ZENDRA_LATER(u"ServerUrl"); }
HRESULT CZendraApiInvoiceApi::put_ProxyMode(BSTR) { ZENDRA_LATER(u"ProxyMode"); }
HRESULT CZendraApiInvoiceApi::get_ProxyMode(BSTR*) { ZENDRA_LATER(u"ProxyMode"); }
// ProxySettings has only a getter here, and it reports a different name from UpdateProxySettings.
HRESULT CZendraApiInvoiceApi::get_ProxySettings(IDispatch**) { ZENDRA_LATER(u"ProxySettings"); }
HRESULT CZendraApiInvoiceApi::put_AutoLogonPolicy(BSTR) { ZENDRA_LATER(u"AutoLogonPolicy"); }
HRESULT CZendraApiInvoiceApi::get_AutoLogonPolicy(BSTR*) { ZENDRA_LATER(u"AutoLogonPolicy"); }
HRESULT CZendraApiInvoiceApi::put_VerifySslCertificate(VARIANT_BOOL) { ZENDRA_LATER(u"VerifySslCertificate"); }
HRESULT CZendraApiInvoiceApi::get_VerifySslCertificate(VARIANT_BOOL*) { ZENDRA_LATER(u"VerifySslCertificate"); }
HRESULT CZendraApiInvoiceApi::put_OneSConfiguration(BSTR) { ZENDRA_LATER(u"OneSConfiguration"); }
HRESULT CZendraApiInvoiceApi::get_OneSConfiguration(BSTR*) { ZENDRA_LATER(u"OneSConfiguration"); }
// Each name passed is the member's own name, so a new member follows this pattern with its own
// name as the literal.
HRESULT CZendraApiInvoiceApi::CreateConnectionByLogin(BSTR, BSTR, IDispatch**) {
  ZENDRA_LATER(u"CreateConnectionByLogin");
}
HRESULT CZendraApiInvoiceApi::CreateConnectionByCertificate2(VARIANT, IDispatch**) {
  ZENDRA_LATER(u"CreateConnectionByCertificate2");
}
HRESULT CZendraApiInvoiceApi::VerifyThatUserHasAccessToAnyBox(BSTR, VARIANT_BOOL*) {
  ZENDRA_LATER(u"VerifyThatUserHasAccessToAnyBox");
}
HRESULT CZendraApiInvoiceApi::GetPersonalCertificates(VARIANT_BOOL, IValueCollection**) {
  ZENDRA_LATER(u"GetPersonalCertificates");
}
HRESULT CZendraApiInvoiceApi::GetPersonalCertificate(BSTR, IDispatch**) { ZENDRA_LATER(u"GetPersonalCertificate"); }
HRESULT CZendraApiInvoiceApi::TestConnection2(IDispatch**) { ZENDRA_LATER(u"TestConnection2"); }
HRESULT CZendraApiInvoiceApi::GetFullVersion(BSTR*) { ZENDRA_LATER(u"GetFullVersion"); }
HRESULT CZendraApiInvoiceApi::UpdateProxySettings(IDispatch*) { ZENDRA_LATER(u"UpdateProxySettings"); }
HRESULT CZendraApiInvoiceApi::CreateConnectionByCertificate(BSTR, BSTR, IDispatch**) {
  ZENDRA_LATER(u"CreateConnectionByCertificate");
}
HRESULT CZendraApiInvoiceApi::TestConnection(VARIANT_BOOL*) { ZENDRA_LATER(u"TestConnection"); }
HRESULT CZendraApiInvoiceApi::GetVersion(BSTR*) { ZENDRA_LATER(u"GetVersion"); }
HRESULT CZendraApiInvoiceApi::HashData(BSTR, VARIANT, BSTR*) { ZENDRA_LATER(u"HashData"); }
HRESULT CZendraApiInvoiceApi::HashFile(BSTR, BSTR, BSTR*) { ZENDRA_LATER(u"HashFile"); }

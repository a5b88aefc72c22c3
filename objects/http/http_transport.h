#pragma once

// The host's own HTTP client: a transport over a connection's settings (proxy,
// proxy credentials, certificate checking, autologon policy), the requests the
// host fills and the responses it reads. Nothing of the document exchange
// service goes with these requests: no base address, no Authorization, only
// the client's User-Agent. Requests run synchronously on the calling thread.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "foundation/libhttp/http_client.h"

namespace core::utils::http_transport {
class HttpSettings;
class UpdatableHttpClient;
}  // namespace core::utils::http_transport

class CHttpTransport : public ComClassBase<CHttpTransport, IHttpTransport> {
 public:
  // A transport with a client of its own, subscribed to `settings`, so that a
  // later update of the settings reaches it. The connection's
  // CreateHttpTransport calls this.
  static ATL::CComPtr<IHttpTransport> Wrap(std::shared_ptr<core::utils::http_transport::HttpSettings> settings);

  STDMETHOD(CreateRequest)(IHttpRequest** result) override;
  // The process-wide factory, made on the first call of any transport.
  STDMETHOD(CreateContentFactory)(IHttpContentFactory** result) override;
  // Reads the request anew, sends it, stores the response body in the
  // request's response content and returns a new response. Any HTTP status
  // is a response, not an error.
  STDMETHOD(Send)(IHttpRequest* request, IHttpResponse** result) override;

 private:
  std::shared_ptr<core::utils::http_transport::UpdatableHttpClient> client;
};

class CHttpRequest : public ComClassBase<CHttpRequest, IHttpRequest> {
 public:
  static ATL::CComPtr<IHttpRequest> Create();

  STDMETHOD(get_Uri)(BSTR* value) override;
  STDMETHOD(put_Uri)(BSTR value) override;
  STDMETHOD(get_Method)(BSTR* value) override;
  STDMETHOD(put_Method)(BSTR value) override;
  STDMETHOD(get_RequestContent)(VARIANT* value) override;
  STDMETHOD(put_RequestContent)(VARIANT value) override;
  STDMETHOD(get_ResponseContent)(VARIANT* value) override;
  STDMETHOD(put_ResponseContent)(VARIANT value) override;
  STDMETHOD(get_Headers)(IValueCollection** value) override;
  // A header name or value holding CR, LF or NUL is refused.
  STDMETHOD(AddHeader)(BSTR name, BSTR value) override;

 private:
  ATL::CComBSTR method{platform::as_wide(u"GET")};
  ATL::CComBSTR uri;
  ATL::CComPtr<IHttpContent> requestContent;
  ATL::CComPtr<IHttpContent> responseContent;
  ATL::CComPtr<IValueCollection> headers;
};

class CHttpResponse : public ComClassBase<CHttpResponse, IHttpResponse> {
 public:
  static ATL::CComPtr<IHttpResponse> Wrap(libhttp::HttpResponse&& response);

  // A new collection of new header objects on every read.
  STDMETHOD(get_Headers)(IValueCollection** value) override;
  STDMETHOD(get_StatusCode)(INT* value) override;

 private:
  libhttp::HttpResponse response;
};

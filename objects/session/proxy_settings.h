#pragma once

// The host's view of the proxy block of the root object's HTTP settings: its
// URL, login and password. Changing them reaches connections made afterwards,
// and an existing connection through the root object's UpdateProxySettings.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::utils::http_transport {
class HttpSettings;
}

class CProxySettings : public ComClassBase<CProxySettings, IProxySettings> {
 public:
  // A new object over the settings (shared with their owner).
  static ATL::CComPtr<IProxySettings> Wrap(std::shared_ptr<core::utils::http_transport::HttpSettings> settings);

  STDMETHOD(put_Url)(BSTR value) override;
  STDMETHOD(get_Url)(BSTR* value) override;
  STDMETHOD(put_Login)(BSTR value) override;
  STDMETHOD(get_Login)(BSTR* value) override;
  STDMETHOD(put_Password)(BSTR value) override;
  STDMETHOD(get_Password)(BSTR* value) override;

 private:
  std::shared_ptr<core::utils::http_transport::HttpSettings> settings;
};

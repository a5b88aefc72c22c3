#pragma once

// How the root object reaches a connection of this component: every
// connection object answers QueryInterface for this private interface (in no
// type library), through which the root object's UpdateProxySettings hands
// over its HTTP settings. An object that does not answer it is not ours.

#include "platform/unknwn.h"

namespace core::utils::http_transport {
class HttpSettings;
}

// {63149CE4-F57A-4F21-895F-38993CBBE25B}
inline constexpr IID IID_IZendraConnectionSettings = {
    0x63149ce4u, 0xf57a, 0x4f21, {0x89, 0x5f, 0x38, 0x99, 0x3c, 0xbb, 0xe2, 0x5b}};

class IZendraConnectionSettings : public IUnknown {
 public:
  // Copies the settings into the connection's own and has its HTTP clients
  // follow them; the connection's client id, server URL and token stay. May throw.
  virtual void STDMETHODCALLTYPE UpdateHttpSettings(const core::utils::http_transport::HttpSettings& settings) = 0;
};
ZPLATFORM_INTERFACE_ID(IZendraConnectionSettings, IID_IZendraConnectionSettings)

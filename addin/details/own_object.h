#pragma once

// "Is this one of ours?" An interface pointer that the host passes in may come
// from any server. Every object of this component answers QueryInterface for
// the private IZendraOwnObject (in no type library), which hands out the C++
// object behind it; code that needs the object asks through OwnObject<CX>()
// and never casts a foreign pointer.

#include "platform/atl/atlcomcli.h"
#include "platform/unknwn.h"

// {969083A0-024A-4AAF-9DBA-3153A84944A4}
inline constexpr IID IID_IZendraOwnObject = {
    0x969083a0u, 0x024a, 0x4aaf, {0x9d, 0xba, 0x31, 0x53, 0xa8, 0x49, 0x44, 0xa4}};

class IZendraOwnObject : public IUnknown {
 public:
  // The object itself, without a new reference, when its class's primary
  // interface is `classIid`; null otherwise.
  virtual void* STDMETHODCALLTYPE ObjectOf(REFIID classIid) = 0;
};
ZPLATFORM_INTERFACE_ID(IZendraOwnObject, IID_IZendraOwnObject)

// The CX object behind `unknown`, or null when `unknown` is null, foreign, or
// another class of ours. Valid while the caller holds `unknown`.
template <class CX>
CX* OwnObject(IUnknown* unknown) {
  if (unknown == nullptr) return nullptr;
  ATL::CComPtr<IZendraOwnObject> own;
  if (FAILED(unknown->QueryInterface(IID_IZendraOwnObject, reinterpret_cast<void**>(&own))) || !own) return nullptr;
  return static_cast<CX*>(own->ObjectOf(CX::PrimaryIid()));
}

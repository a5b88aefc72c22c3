#pragma once

// The host's view of one address of the content model: Russian (structured
// parts), foreign (country code and text) or free text, with an address code
// beside any of them. Puts change exactly their own field, and a read-only
// object refuses them all.

#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::common {
struct Address;
}

class CContentAddress : public ComClassBase<CContentAddress, IContentAddress> {
 public:
  // A new object over the address, shared with its owner.
  static ATL::CComPtr<IContentAddress> Wrap(std::shared_ptr<core::zendra::content::common::Address> address,
                                            bool readOnly);

  STDMETHOD(put_isForeign)(VARIANT_BOOL value) override;
  STDMETHOD(get_isForeign)(VARIANT_BOOL* value) override;
  STDMETHOD(put_zipCode)(BSTR value) override;
  STDMETHOD(get_zipCode)(BSTR* value) override;
  STDMETHOD(put_regionCode)(BSTR value) override;
  STDMETHOD(get_regionCode)(BSTR* value) override;
  STDMETHOD(put_territory)(BSTR value) override;
  STDMETHOD(get_territory)(BSTR* value) override;
  STDMETHOD(put_city)(BSTR value) override;
  STDMETHOD(get_city)(BSTR* value) override;
  STDMETHOD(put_locality)(BSTR value) override;
  STDMETHOD(get_locality)(BSTR* value) override;
  STDMETHOD(put_street)(BSTR value) override;
  STDMETHOD(get_street)(BSTR* value) override;
  STDMETHOD(put_building)(BSTR value) override;
  STDMETHOD(get_building)(BSTR* value) override;
  STDMETHOD(put_block)(BSTR value) override;
  STDMETHOD(get_block)(BSTR* value) override;
  STDMETHOD(put_apartment)(BSTR value) override;
  STDMETHOD(get_apartment)(BSTR* value) override;
  STDMETHOD(put_CountryCode)(BSTR value) override;
  STDMETHOD(get_CountryCode)(BSTR* value) override;
  STDMETHOD(put_AddressText)(BSTR value) override;
  STDMETHOD(get_AddressText)(BSTR* value) override;
  STDMETHOD(put_AddressCode)(BSTR value) override;
  STDMETHOD(get_AddressCode)(BSTR* value) override;
  STDMETHOD(GetAddressString)(BSTR* result) override;

 private:
  using Field = std::string core::zendra::content::common::Address::*;
  HRESULT PutText(Field field, BSTR value, const char16_t* context);
  HRESULT GetText(Field field, BSTR* value, const char16_t* context);

  bool readOnly = false;
  std::shared_ptr<core::zendra::content::common::Address> address;
};

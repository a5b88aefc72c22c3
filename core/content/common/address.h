#pragma once

#include <memory>
#include <string>

namespace Zendra::Api::Proto {
class Address;
}

namespace core::zendra::content::common {

// One address: Russian, foreign or free text. An empty text is an absent one.
struct Address {
  // Foreign: every foreign field and the code empty. Otherwise the code, the
  // nine Russian fields and the free text empty.
  bool IsEmpty() const;
  // The code when not empty; a foreign address's country code and text, or
  // else a Russian address (made even when all of it is empty) with its
  // non-empty fields. The free text is not sent.
  void ToProto(Zendra::Api::Proto::Address& message) const;
  // The foreign form wins over the Russian one; with neither only the code.
  static std::shared_ptr<Address> FromProto(const Zendra::Api::Proto::Address& message);
  // The address as one line: a foreign one as its country's name (when the
  // code is known) and its text; otherwise the free text alone when there
  // is one, else the Russian parts. The code is never shown.
  std::string GetAddressString() const;

  bool isForeign = false;
  std::string CountryCode;
  std::string AddressText;
  std::string zipCode;
  std::string regionCode;
  std::string territory;
  std::string city;
  std::string locality;
  std::string street;
  std::string building;
  std::string block;
  std::string apartment;
  std::string AddressCode;
  std::string FreeAddressText;
};

}  // namespace core::zendra::content::common

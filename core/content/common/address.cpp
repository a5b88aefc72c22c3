#include "core/content/common/address.h"

#include "zendra/api/proto/common.pb.h"

namespace core::zendra::content::common {

bool Address::IsEmpty() const {
  if (isForeign) return AddressCode.empty() && AddressText.empty() && CountryCode.empty();
  return AddressCode.empty() && zipCode.empty() && regionCode.empty() && territory.empty() && city.empty() &&
         locality.empty() && street.empty() && building.empty() && block.empty() && apartment.empty() &&
         FreeAddressText.empty();
}

void Address::ToProto(Zendra::Api::Proto::Address& message) const {
  if (!AddressCode.empty()) message.set_addresscode(AddressCode);
  if (isForeign) {
    auto& foreign = *message.mutable_foreignaddress();
    if (!CountryCode.empty()) foreign.set_countrycode(CountryCode);
    if (!AddressText.empty()) foreign.set_addresstext(AddressText);
    return;
  }
  auto& russian = *message.mutable_russianaddress();
  if (!zipCode.empty()) russian.set_zipcode(zipCode);
  if (!regionCode.empty()) russian.set_regioncode(regionCode);
  if (!territory.empty()) russian.set_territory(territory);
  if (!city.empty()) russian.set_city(city);
  if (!locality.empty()) russian.set_locality(locality);
  if (!street.empty()) russian.set_street(street);
  if (!building.empty()) russian.set_building(building);
  if (!block.empty()) russian.set_block(block);
  if (!apartment.empty()) russian.set_apartment(apartment);
}

std::shared_ptr<Address> Address::FromProto(const Zendra::Api::Proto::Address& message) {
  auto address = std::make_shared<Address>();
  address->AddressCode = message.addresscode();
  if (message.has_foreignaddress()) {
    const auto& foreign = message.foreignaddress();
    address->isForeign = true;
    address->CountryCode = foreign.countrycode();
    address->AddressText = foreign.addresstext();
  } else if (message.has_russianaddress()) {
    const auto& russian = message.russianaddress();
    address->zipCode = russian.zipcode();
    address->regionCode = russian.regioncode();
    address->territory = russian.territory();
    address->city = russian.city();
    address->locality = russian.locality();
    address->street = russian.street();
    address->building = russian.building();
    address->block = russian.block();
    address->apartment = russian.apartment();
  }
  return address;
}

}  // namespace core::zendra::content::common

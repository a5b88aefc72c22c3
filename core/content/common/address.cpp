/*
 * Maps an address to and from its message and formats it as one line. The foreign flag decides
 * which half every method reads; the other half's fields are ignored even when filled. Formatting
 * joins non-empty parts with ", " and turns country and region codes into names through lookup
 * tables.
 */
#include "core/content/common/address.h"

#include "core/content/common/countries_and_regions.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::content::common {

namespace {

// Appends a non-empty part, after ", " when something is there already and
// after its label and a blank when it has one.
void AppendPart(std::string& result, const std::string& part, const char* label = nullptr) {
  if (part.empty()) return;
  if (!result.empty()) result += ", ";
  if (label) {
    result += label;
    result += ' ';
  }
  result += part;
}

void AppendFound(std::string& result, const std::string* name) {
  // A null lookup result skips the part entirely, so a code without a known name never appears as
  // raw text.
  if (name) AppendPart(result, *name);
}

}  // namespace

bool Address::IsEmpty() const {
  // A foreign address counts as empty even when its Russian fields or free text hold text.
  if (isForeign) return AddressCode.empty() && AddressText.empty() && CountryCode.empty();
  return AddressCode.empty() && zipCode.empty() && regionCode.empty() && territory.empty() && city.empty() &&
         locality.empty() && street.empty() && building.empty() && block.empty() && apartment.empty() &&
         FreeAddressText.empty();
}

void Address::ToProto(Zendra::Api::Proto::Address& message) const {
  if (!AddressCode.empty()) message.set_addresscode(AddressCode);
  // The foreign branch returns before the Russian part, so a message never carries both forms.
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

std::string Address::GetAddressString() const {
  std::string result;
  if (isForeign) {
    AppendFound(result, FindCountryName(CountryCode));
    AppendPart(result, AddressText);
    return result;
  }
  // Free text replaces every Russian part. Without it, zip "101000", a known region code, street
  // "Тверская" and building "1" give "101000, <region name>, Тверская, дом № 1".
  if (!FreeAddressText.empty()) return FreeAddressText;
  AppendPart(result, zipCode);
  AppendFound(result, FindRegionName(regionCode));
  AppendPart(result, territory);
  AppendPart(result, city);
  AppendPart(result, locality);
  AppendPart(result, street);
  // AppendPart returns before writing the label, so an empty building, block or apartment leaves
  // out its label too.
  AppendPart(result, building, "дом №");
  AppendPart(result, block, "корпус");
  AppendPart(result, apartment, "кв");
  return result;
}

}  // namespace core::zendra::content::common

// Counteragent postal addresses in the box's key-value storage.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/content/common/address.h"

namespace core::zendra::api {

namespace {

using content::common::Address;

// Pairs a storage field name with a pointer to the Address member it fills, so writing and reading
// go through the same table.
struct AddressField {
  const char* name;
  std::string Address::*member;
};

// In the order of the storage's field names; a read assigns each key to the
// first field whose key it equals.
constexpr std::array<AddressField, 9> kAddressFields{{
    {"ZipCode", &Address::zipCode},
    {"RegionCode", &Address::regionCode},
    {"Territory", &Address::territory},
    {"City", &Address::city},
    {"Locality", &Address::locality},
    {"Street", &Address::street},
    {"Building", &Address::building},
    {"Block", &Address::block},
    {"Apartment", &Address::apartment},
}};

}  // namespace

std::string BoxOperations::MakeAddressKey(const std::string& key1S, const std::string& addressTypeKey,
                                          const std::string& fieldName) {
  // No separator follows the prefix: key1S "K1", type "Legal" and field "City" give
  // "AddressKeyK1.Legal.City". Keys that differ only in where the dot falls can therefore collide.
  return "AddressKey" + key1S + "." + addressTypeKey + "." + fieldName;
}

std::map<std::string, std::string> BoxOperations::MakeAddressEntries(
    const std::string& key1S, const std::string& addressTypeKey, const std::string& zipCode,
    const std::string& regionCode, const std::string& territory, const std::string& city, const std::string& locality,
    const std::string& street, const std::string& building, const std::string& block, const std::string& apartment) {
  // Listed in the same order as kAddressFields, so index i pairs each value with its field name.
  const std::array<const std::string*, 9> values{&zipCode,  &regionCode, &territory, &city,     &locality,
                                                 &street,   &building,   &block,     &apartment};
  std::map<std::string, std::string> entries;
  for (std::size_t i = 0; i < kAddressFields.size(); ++i)
    entries[MakeAddressKey(key1S, addressTypeKey, kAddressFields[i].name)] = *values[i];
  return entries;
}

void BoxOperations::SetAddressForCounteragent(const std::string& key1S, const std::string& addressTypeKey,
                                              const std::string& zipCode, const std::string& regionCode,
                                              const std::string& territory, const std::string& city,
                                              const std::string& locality, const std::string& street,
                                              const std::string& building, const std::string& block,
                                              const std::string& apartment) const {
  context->KeyValueStoragePut(MakeAddressEntries(key1S, addressTypeKey, zipCode, regionCode, territory, city,
                                                 locality, street, building, block, apartment));
}

std::shared_ptr<Address> BoxOperations::GetAddressForCounteragent(const std::string& key1S,
                                                                  const std::string& addressTypeKey) const {
  const std::string none;
  // The map is built with all nine keys and empty values, so one storage request covers every
  // field and entries the storage does not fill stay empty.
  auto entries = MakeAddressEntries(key1S, addressTypeKey, none, none, none, none, none, none, none, none, none);
  context->KeyValueStorageGet(entries);

  auto address = std::make_shared<Address>();
  // Each returned key is compared with the key rebuilt for every field, at most nine comparisons
  // per entry. A key that matches no field is skipped, and the first match ends the search.
  for (const auto& [key, value] : entries) {
    for (const auto& field : kAddressFields) {
      if (key == MakeAddressKey(key1S, addressTypeKey, field.name)) {
        (*address).*field.member = value;
        break;
      }
    }
  }
  return address;
}

}  // namespace core::zendra::api

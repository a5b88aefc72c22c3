// The keys under which a counteragent's postal address is kept.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/api/box_operations.h"

namespace {

using core::zendra::api::BoxOperations;

// The key is "AddressKey", then key1S, a dot, typeKey, a dot and the field, with no trimming or
// escaping. Empty parts leave adjacent dots, and spaces, dots and non-ASCII text pass through
// unchanged.
TEST(AddressKeys, HostKeysAreJoinedUnchanged) {
  struct Case {
    const char* key1S;
    const char* typeKey;
    const char* field;
    const char* key;
  };
  const Case cases[] = {
      {"A12", "Legal", "City", "AddressKeyA12.Legal.City"},
      {"K", "T", "ZipCode", "AddressKeyK.T.ZipCode"},
      {"", "", "ZipCode", "AddressKey..ZipCode"},
      {" a.b ", "Факт", "Apartment", "AddressKey a.b .Факт.Apartment"},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxOperations::MakeAddressKey(c.key1S, c.typeKey, c.field), c.key);
}

TEST(AddressKeys, EntriesHoldTheNineFieldsEachWithItsValue) {
  // The values map in order to ZipCode, RegionCode, Territory, City, Locality, Street, Building,
  // Block and Apartment, and an empty Apartment value still yields an entry.
  const auto entries = BoxOperations::MakeAddressEntries("K", "T", "1", "2", "3", "4", "5", "6", "7", "8", "");
  const std::map<std::string, std::string> expected{
      {"AddressKeyK.T.ZipCode", "1"},  {"AddressKeyK.T.RegionCode", "2"}, {"AddressKeyK.T.Territory", "3"},
      {"AddressKeyK.T.City", "4"},     {"AddressKeyK.T.Locality", "5"},   {"AddressKeyK.T.Street", "6"},
      {"AddressKeyK.T.Building", "7"}, {"AddressKeyK.T.Block", "8"},      {"AddressKeyK.T.Apartment", ""},
  };
  EXPECT_EQ(entries, expected);
}

}  // namespace

// An address as the one line of text that the host is shown.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/content/common/address.h"

namespace {

using core::zendra::content::common::Address;

// Builds a domestic address from its six main parts. Every other field keeps the value a
// default-constructed Address has.
Address Russian(std::string zip, std::string region, std::string city, std::string street, std::string building,
                std::string apartment) {
  Address address;
  address.zipCode = std::move(zip);
  address.regionCode = std::move(region);
  address.city = std::move(city);
  address.street = std::move(street);
  address.building = std::move(building);
  address.apartment = std::move(apartment);
  return address;
}

// Builds a foreign address by setting only the flag, the country code and the foreign text, so the
// domestic parts stay empty.
Address Foreign(std::string country, std::string text) {
  Address address;
  address.isForeign = true;
  address.CountryCode = std::move(country);
  address.AddressText = std::move(text);
  return address;
}

TEST(AddressString, RussianPartsInOrderWithTheirLabels) {
  struct Case {
    Address address;
    const char* expected;
  };
  // Fills every domestic part, so the expected text shows their full order: zip, region name,
  // territory, city, locality, street, building with its label, block, then apartment.
  Address every = Russian("622000", "66", "Нижний Тагил", "Садовая", "5", "12");
  every.territory = "Пригородный район";
  every.locality = "посёлок";
  every.block = "2";
  Address block;
  block.block = "2";
  Address district;
  district.territory = "Район";
  district.apartment = "7";
  // An address code alone produces no text, while a block or a territory alone does.
  Address codeAlone;
  codeAlone.AddressCode = "a1b2";
  const Case cases[] = {
      {Russian("622000", "66", "Нижний Тагил", "Садовая", "5", "12"),
       "622000, Свердловская область, Нижний Тагил, Садовая, дом № 5, кв 12"},
      {every,
       "622000, Свердловская область, Пригородный район, Нижний Тагил, посёлок, Садовая, дом № 5, корпус 2, кв 12"},
      {Russian("", "77", "", "Тверская", "", ""), "Москва, Тверская"},
      {Russian("101000", "80", "", "", "", ""), "101000, НЕИЗВЕСТНЫЙ РЕГИОН"},
      // A region the table lacks is left out, code and all.
      {Russian("101000", "90", "Город", "", "", ""), "101000, Город"},
      {Russian("", "6", "Город", "", "", ""), "Город"},
      {block, "корпус 2"},
      {district, "Район, кв 7"},
      {codeAlone, ""},
      {Address{}, ""},
  };
  // Streaming the expected text names the failing case, since the loop has no index.
  for (const Case& c : cases) EXPECT_EQ(c.address.GetAddressString(), c.expected) << c.expected;
}

// Once free text is set, none of the domestic parts is shown.
TEST(AddressString, FreeTextWinsOverTheRussianParts) {
  Address address = Russian("622000", "66", "Нижний Тагил", "Садовая", "5", "12");
  address.FreeAddressText = "г. Нижний Тагил, где-то";
  EXPECT_EQ(address.GetAddressString(), "г. Нижний Тагил, где-то");
  // but not over the foreign form
  address.isForeign = true;
  address.CountryCode = "398";
  address.AddressText = "Алматы";
  EXPECT_EQ(address.GetAddressString(), "КАЗАХСТАН, Алматы");
}

TEST(AddressString, ForeignIsTheCountrysNameAndItsText) {
  struct Case {
    Address address;
    const char* expected;
  };
  // On the foreign path the city and the address code are ignored, so only the country name
  // remains.
  Address russianPartsToo = Foreign("643", "");
  russianPartsToo.city = "Москва";
  russianPartsToo.AddressCode = "a1b2";
  // A country code the table does not match adds nothing at all, not even a separator.
  const Case cases[] = {
      {Foreign("498", "Кишинев"), "МОЛДОВА, РЕСПУБЛИКА, Кишинев"},
      {Foreign("336", "Ватикан"), "ПАПСКИЙ ПРЕСТОЛ (ГОСУДАРСТВО \xE2\x80\x94 ГОРОД ВАТИКАН), Ватикан"},
      {Foreign("999", "Somewhere 5"), "Somewhere 5"},  // an unknown code adds nothing, not even itself
      {Foreign("43", "Вена"), "Вена"},
      {Foreign("020", ""), "АНДОРРА"},
      {Foreign("", ""), ""},
      {russianPartsToo, "РОССИЯ"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.address.GetAddressString(), c.expected) << c.expected;
}

// Clearing isForeign on an address built by Foreign sends it down the domestic path, where the
// country code and the foreign text are not used.
TEST(AddressString, ForeignPartsOfARussianAddressAreIgnored) {
  Address address = Foreign("498", "Кишинев");
  address.isForeign = false;
  address.city = "Тула";
  EXPECT_EQ(address.GetAddressString(), "Тула");
}

}  // namespace

// The one-line text of the addresses that a box and its departments hand
// out, read late-bound as the host's scripts read it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/session/department.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;

// Wraps the box fixture's Sales department; its address text is built without the service, as the
// request count of zero shows.
TEST(DepartmentAddress, ReadOnlyAddressIsShownAsText) {
  views_test::BoxFixture box;
  const LateBoundObject department(CDepartment::Wrap(box.department(views_test::kSales), box.context(), true).p);
  const LateBoundObject address = department.Get(u"Address").Object();
  ASSERT_TRUE(address);
  const CallResult text = address.Call(u"GetAddressString");
  ASSERT_TRUE(text.ok()) << text;
  EXPECT_EQ(text.Text(), u"Свердловская область, Нижний Тагил");
  EXPECT_EQ(box.requests(), 0u);
}

// A box of a login session over a service whose key-value storage holds one
// counteragent's legal address.
class CounteragentAddress : public ::testing::Test {
 protected:
  // The routes are scripted before the box is opened, so login and every later storage read find
  // them.
  CounteragentAddress() {
    views_test::ScriptLoginSession(service);
    service.Handle("POST", "/V2/KeyValueStorageGet", [](const Received& request, std::size_t) {
      // Each key joins "AddressKey", the counteragent, the address kind and the field, separated
      // by dots. The map is static, so every request sees the same six entries.
      static const std::map<std::string, std::string> stored{
          {"AddressKeyA12.Legal.ZipCode", "622000"},    {"AddressKeyA12.Legal.RegionCode", "66"},
          {"AddressKeyA12.Legal.City", "Нижний Тагил"}, {"AddressKeyA12.Legal.Street", "Садовая"},
          {"AddressKeyA12.Legal.Building", "5"},        {"AddressKeyA12.Legal.Apartment", "12"},
      };
      return views_test::KeyValueReply(request, stored);
    });

    box = views_test::OpenBoxByLogin(service);
  }

  // Reads one counteragent's legal address. A failed call records a non-fatal failure and returns
  // whatever object the result holds, so callers check the object themselves.
  LateBoundObject Address(const char16_t* key) const {
    const CallResult address = box.Call(u"GetAddressForCounteragent", {key, u"Legal"});
    EXPECT_TRUE(address.ok()) << address;
    return address.Object();
  }

  // Declared first, so the home outlives the service and the box.
  ztest::TemporaryPlatformHome home;
  TestService service;
  LateBoundObject box;
};

// Parts run zip, region, city, street, building and apartment, joined by ", ". Region code 66
// becomes the region's name, the building gets "дом № " and the apartment gets "кв ", and fields
// that are not set are left out.
TEST_F(CounteragentAddress, StoredAddressIsShownAsText) {
  const CallResult text = Address(u"A12").Call(u"GetAddressString");
  ASSERT_TRUE(text.ok()) << text;
  EXPECT_EQ(text.Text(), u"622000, Свердловская область, Нижний Тагил, Садовая, дом № 5, кв 12");
}

TEST_F(CounteragentAddress, FilledAddressesAreShownAsText) {
  struct Case {
    std::vector<std::pair<const char16_t*, const char16_t*>> puts;
    bool foreign;
    std::u16string expected;
  };
  // Region code 80 gives the unknown-region text, while 90 with a zip gives the zip alone. A
  // foreign address puts the country's name before AddressText and drops a country code it does
  // not know. An AddressCode on its own gives an empty text.
  const Case cases[] = {
      {{{u"zipCode", u"620000"}, {u"regionCode", u"66"}, {u"city", u"Екатеринбург"}, {u"building", u"1"}},
       false,
       u"620000, Свердловская область, Екатеринбург, дом № 1"},
      {{{u"regionCode", u"80"}, {u"locality", u"Агинское"}}, false, u"НЕИЗВЕСТНЫЙ РЕГИОН, Агинское"},
      {{{u"zipCode", u"101000"}, {u"regionCode", u"90"}}, false, u"101000"},
      {{{u"block", u"2"}}, false, u"корпус 2"},
      {{{u"CountryCode", u"498"}, {u"AddressText", u"Кишинев"}}, true, u"МОЛДОВА, РЕСПУБЛИКА, Кишинев"},
      {{{u"CountryCode", u"999"}, {u"AddressText", u"Somewhere 5"}}, true, u"Somewhere 5"},
      {{{u"CountryCode", u"336"}}, true, u"ПАПСКИЙ ПРЕСТОЛ (ГОСУДАРСТВО \u2014 ГОРОД ВАТИКАН)"},
      // Foreign parts of an address that is not foreign are left out.
      {{{u"city", u"Тула"}, {u"CountryCode", u"498"}, {u"AddressText", u"Кишинев"}}, false, u"Тула"},
      {{{u"AddressCode", u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"}}, false, u""},
  };
  for (const Case& c : cases) {
    // A new, empty address for each case, so fields from an earlier case cannot leak into the
    // next.
    const LateBoundObject address = Address(u"B7");  // never stored: empty
    ASSERT_TRUE(address);
    for (const auto& [member, value] : c.puts) ASSERT_TRUE(address.Put(member, value).ok()) << views_test::Utf8(member);
    // isForeign is written after the fields, and which parts appear in the text depends on it.
    ASSERT_TRUE(address.Put(u"isForeign", c.foreign).ok());
    const CallResult text = address.Call(u"GetAddressString");
    ASSERT_TRUE(text.ok()) << text;
    // The result is still a BSTR when the text is empty.
    EXPECT_EQ(text.vt(), VT_BSTR);
    EXPECT_EQ(text.Text(), c.expected) << views_test::Utf8(c.expected);
  }
}

}  // namespace

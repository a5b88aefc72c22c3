/*
 * Tests the value collection, its IEnumVARIANT enumerator, and the flag and key-value objects as a
 * late-bound host reads them. Collection fills a collection through its implementation's Add, and
 * Host wraps any object in a LateBoundObject. ForEach replays a host's for-each loop through
 * DISPID_NEWENUM and single-item Next calls. The tests cover which values Add keeps, the error for
 * an index outside the list, and enumerator positioning with Next, Skip, Reset and Clone. They
 * also cover the interfaces the enumerator answers and how booleans follow the host level.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "addin/details/host_level.h"
#include "addin/support/enum_variant.h"
#include "addin/support/flag.h"
#include "addin/support/key_value.h"
#include "addin/support/value_collection.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/addin/host_level_for.h"

namespace {

using namespace std::string_literals;

// A collection of the texts, made the way the system's code makes one.
ATL::CComPtr<IValueCollection> Collection(std::initializer_list<const char16_t*> texts) {
  // CreateInstance gives both the interface that owns the object and the implementation pointer
  // used to call Add.
  auto [itf, object] = CValueCollection::CreateInstance();
  for (const char16_t* text : texts) object->Add(ATL::CComVariant(text));
  // Only the interface is returned; the implementation pointer serves just to fill the collection.
  return itf;
}

ztest::LateBoundObject Host(IUnknown* object) { return ztest::LateBoundObject(ATL::CComQIPtr<IDispatch>(object)); }

// The host's for-each: _NewEnum by its id, then Next one item at a time.
std::vector<std::u16string> ForEach(const ztest::LateBoundObject& collection) {
  std::vector<std::u16string> seen;
  // Both property-get and method flags are passed, so _NewEnum answers whichever way a host calls
  // it.
  ztest::CallResult newEnum = collection.Invoke(DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
  EXPECT_TRUE(newEnum.ok()) << newEnum;
  EXPECT_EQ(newEnum.vt(), VT_UNKNOWN);
  ATL::CComQIPtr<IEnumVARIANT> items(newEnum.value.punkVal);
  // Without an enumerator the loop cannot run, so the failures already recorded stand and an empty
  // list is returned.
  if (!items) return seen;
  for (;;) {
    ATL::CComVariant item;
    ULONG fetched = 0;
    // Any result other than S_OK ends the loop, and at that end Next must also report zero items
    // fetched.
    if (items->Next(1, &item, &fetched) != S_OK) {
      EXPECT_EQ(fetched, 0u);
      break;
    }
    // The length comes from SysStringLen, so texts with embedded NULs are kept whole.
    seen.emplace_back(item.bstrVal, SysStringLen(item.bstrVal));
  }
  return seen;
}

// Reads the first count items as BSTR texts; callers pass the fetched count from Next, not the
// array size.
std::vector<std::u16string> Texts(const ATL::CComVariant* items, ULONG count) {
  std::vector<std::u16string> texts;
  for (ULONG i = 0; i < count; ++i) texts.emplace_back(items[i].bstrVal, SysStringLen(items[i].bstrVal));
  return texts;
}

TEST(ValueCollection, AddSkipsOnlyEmptyValues) {
  auto [itf, object] = CValueCollection::CreateInstance();
  VARIANT null;
  null.vt = VT_NULL;
  // A default CComVariant is VT_EMPTY and is skipped, while the VT_NULL is kept, so Count is 1 and
  // item 0 is the null.
  object->Add(ATL::CComVariant());
  object->Add(null);
  ztest::LateBoundObject host = Host(itf);
  EXPECT_EQ(host.Get(u"Count").Long(), 1);
  EXPECT_EQ(host.Call(u"GetItem", {0}).vt(), VT_NULL);
}

TEST(ValueCollection, IndexOutsideTheList) {
  ztest::LateBoundObject empty = Host(Collection({}));
  ztest::LateBoundObject two = Host(Collection({u"a", u"b"}));
  EXPECT_EQ(two.Call(u"GetItem", {1}).Text(), u"b");
  // Index 0 of an empty list, and indexes -1 and 2 of a two-item list, all lie outside, and each
  // gives the same error, source and description.
  for (auto [collection, index] : {std::pair{&empty, 0}, {&two, -1}, {&two, 2}}) {
    ztest::CallResult item = collection->Call(u"GetItem", {index});
    EXPECT_EQ(item.error(), static_cast<HRESULT>(0x800405ED)) << index << ": " << item;
    EXPECT_EQ(item.source, u"ValueCollection.GetItem");
    EXPECT_EQ(item.description, u"Индекс выходит за диапазон коллекции");
  }
}

TEST(ValueCollection, ForEachThroughNewEnum) {
  EXPECT_EQ(ForEach(Host(Collection({u"один", u"два", u"три"}))), (std::vector<std::u16string>{u"один", u"два", u"три"}));
  // An empty collection still yields an enumerator, and its first Next ends the loop.
  EXPECT_TRUE(ForEach(Host(Collection({}))).empty());
}

TEST(EnumVariant, NextSkipResetAndClone) {
  ATL::CComPtr<IEnumVARIANT> items = CEnumVariant::Create(Collection({u"a", u"b", u"c", u"d"}));
  // Three slots while only two are asked for, so Texts must be given fetched, which is 2.
  ATL::CComVariant batch[3];
  ULONG fetched = 0;
  ASSERT_EQ(items->Next(2, batch, &fetched), S_OK);
  EXPECT_EQ(Texts(batch, fetched), (std::vector<std::u16string>{u"a", u"b"}));

  // A clone starts again at the first item, over its own copy.
  ATL::CComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(items->Clone(&clone), S_OK);
  ATL::CComVariant first;
  // A null fetched pointer is accepted when one item is asked for.
  ASSERT_EQ(clone->Next(1, &first, nullptr), S_OK);
  EXPECT_EQ(Texts(&first, 1), std::vector<std::u16string>{u"a"});

  // At position 2 of four items, skipping 3 would pass the end, so Skip reports S_FALSE and the
  // position stays at 2; the next Next still returns c and d.
  EXPECT_EQ(items->Skip(3), S_FALSE);  // past the end: nothing moves
  ATL::CComVariant rest[3];
  // Asking for 3 with 2 left returns S_FALSE and fetched 2.
  EXPECT_EQ(items->Next(3, rest, &fetched), S_FALSE);
  EXPECT_EQ(Texts(rest, fetched), (std::vector<std::u16string>{u"c", u"d"}));
  ATL::CComVariant none;
  EXPECT_EQ(items->Next(1, &none, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  ASSERT_EQ(items->Reset(), S_OK);
  // Skipping exactly to the end, 4 of 4, is S_OK, and only the following Next reports S_FALSE.
  EXPECT_EQ(items->Skip(4), S_OK);
  EXPECT_EQ(items->Next(1, &none, &fetched), S_FALSE);
}

TEST(EnumVariant, AnswersOnlyItsInterfaces) {
  ATL::CComPtr<IEnumVARIANT> items = CEnumVariant::Create(Collection({}));
  // The enumerator offers no IDispatch, so hosts cannot call it late-bound.
  ATL::CComQIPtr<IDispatch> dispatch(items);
  EXPECT_EQ(dispatch.p, nullptr);
  ATL::CComQIPtr<ISupportErrorInfo> support(items);
  ASSERT_TRUE(support);
  // It does offer error info for IEnumVARIANT.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IEnumVARIANT), S_OK);
}

TEST(FlagAndKeyValue, ReadLateBound) {
  ztest::LateBoundObject flag = Host(CFlag::Create({"CanSign", true}));
  EXPECT_EQ(flag.Get(u"Name").Text(), u"CanSign");
  // A true flag reads -1 at the default host level and 1 under HostLevelFor(1), as the next test
  // shows.
  EXPECT_EQ(flag.Get(u"Value").Long(), -1);
  EXPECT_EQ(Host(CFlag::Create({"Off", false})).Get(u"Value").Long(), 0);

  // The s suffix makes a std::string of length 3, so the NUL inside is part of the value.
  ztest::LateBoundObject entry = Host(CKeyValue::Create({"ключ", "a\0b"s}));
  EXPECT_EQ(entry.Get(u"Key").Text(), u"ключ");
  EXPECT_EQ(entry.Get(u"Value").Text(), u"a\0b"s);  // a BSTR keeps its NUL
}

TEST(FlagAndKeyValue, FlagFollowsTheHostLevel) {
  const ztest::HostLevelFor level(1);
  EXPECT_EQ(Host(CFlag::Create({"CanSign", true})).Get(u"Value").Long(), 1);
}

}  // namespace

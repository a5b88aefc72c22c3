// A document's type information and custom data as a host script reads them,
// late-bound.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "core/api/document/document.h"
#include "core/content/custom_data.h"
#include "core/domain/document/document_adapter.h"
#include "foundation/core/utils/exception/exception.h"
#include "objects/document/document_base.h"
#include "objects/document/type_catalogue.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using core::zendra::document::Document;
using core::zendra::document::DocumentAdapter;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace operations;

// Boolean properties read through late binding come back as COM's VARIANT_TRUE, which is -1, so a
// true flag read with Long() is compared against this.
constexpr LONG kTrue = -1;

// A UTD of the own box whose record carries the custom data items given
// (an item without a value when the value is empty), and one item that
// holds no value at all.
std::shared_ptr<Document> MakeDocument(const std::vector<std::pair<std::string, std::string>>& items) {
  // Each pair becomes one custom data item on the wire record of message 1, entity 1, in the order
  // given.
  auto wire = document_fixtures::Record(MessageId(1), EntityId(1), 1);
  for (const auto& [key, value] : items) {
    auto* item = wire.add_customdata();
    item->set_key(key);
    // An empty value leaves the value field unset rather than set to an empty text, so the "empty"
    // item differs on the wire from one holding a value.
    if (!value.empty()) item->set_value(value);
  }
  DocumentAdapter adapter(wire);
  // This item is added to the adapter after it was built from the wire, so it has a key but no
  // value ever set; the CustomData test expects it third and reading as empty text.
  auto none = std::make_shared<core::zendra::content::CustomData>();
  none->Key = "none";
  adapter.CustomData.push_back(std::move(none));
  auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
  auto other = document_fixtures::MakeBox(document_fixtures::kOtherBox);
  return std::make_shared<Document>(std::move(adapter), document_fixtures::TypeInfo(2), own, own, other, nullptr,
                                    nullptr);
}

class DocumentTypes : public BoxService {
 protected:
  // The constructor drains whatever the fixture already recorded, so each test's first Take() sees
  // only the events raised by its own reads.
  DocumentTypes() { events.Take(); }
  LateBoundObject Object(const std::vector<std::pair<std::string, std::string>>& items = {}) {
    // Each call builds a fresh document from the given items and wraps it in a new document object
    // through the box's context, so tests never share one.
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(MakeDocument(items), context);
    return LateBoundObject(object.p);
  }
  views_test::RecordedEvents events;
};

TEST_F(DocumentTypes, TypeInfoIsTheDocumentsKeptFlatType) {
  const LateBoundObject document = Object();
  const CallResult first = document.Get(u"TypeInfo");
  ASSERT_TRUE(first.ok()) << first;
  const LateBoundObject info = first.Object();
  // The second read hands back the very same object, so the type info is kept by the document
  // object rather than made per read; each of the two reads still raises its own
  // DocumentBase.TypeInfo event.
  EXPECT_EQ(info.get(), document.Get(u"TypeInfo").Object().get());
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DocumentBase.TypeInfo", "DocumentBase.TypeInfo"}));

  const LateBoundObject id = info.Get(u"TypeId").Object();
  EXPECT_EQ(id.Get(u"Type").Text(), u"UniversalTransferDocument");
  EXPECT_EQ(id.Get(u"Function").Text(), u"СЧФДОП");
  // The type id's function and the document's own DocumentFunction member give the same text.
  EXPECT_EQ(id.Get(u"Function").Text(), document.Get(u"DocumentFunction").Text());
  EXPECT_EQ(id.Get(u"Version").Text(), u"utd970");
  EXPECT_EQ(info.Get(u"Label").Text(), u"УПД");
  EXPECT_EQ(info.Get(u"RequiresFnsRegistration").Long(), kTrue);
  EXPECT_EQ(info.Get(u"IsActual").Long(), kTrue);
  const LateBoundObject titles = info.Get(u"Titles").Object();
  // The type record has two titles; the first, read at index 0, describes two metadata items and
  // has no dynamic content.
  ASSERT_EQ(titles.Get(u"Count").Long(), 2);
  const LateBoundObject seller = titles.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(seller.Get(u"MetadataItems").Object().Get(u"Count").Long(), 2);
  EXPECT_EQ(seller.Get(u"HasDynamicContent").Long(), 0);
  // Nothing of it is asked of the service.
  EXPECT_EQ(Sent("/V2/GetDocumentTypes").size(), 0u);
}

// A document keeps a type record from its making; a view of a type that the
// catalogue does not know is refused rather than read through nothing.
TEST_F(DocumentTypes, AnInfoWithoutATypeRecordIsRefused) {
  try {
    // An empty type record throws the library's Exception, whose what() is the error code text;
    // FAIL catches the case where Wrap returns instead.
    CFlatDocumentTypeInfo::Wrap({}, context);
    FAIL() << "wrapped";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_STREQ(error.what(), "E_UNSUPPORTED_DOCUMENT_TYPE");
  }
}

TEST_F(DocumentTypes, CustomDataIsANewCollectionOfItemsEveryRead) {
  // The two items from the wire plus the "none" item that MakeDocument appends give the count of
  // 3.
  const LateBoundObject document = Object({{"k1", "v1"}, {"empty", ""}});
  const CallResult read = document.Get(u"CustomData");
  ASSERT_TRUE(read.ok()) << read;
  const LateBoundObject items = read.Object();
  ASSERT_EQ(items.Get(u"Count").Long(), 3);
  const std::vector<std::pair<std::u16string, std::u16string>> expected{
      {u"k1", u"v1"}, {u"empty", u""}, {u"none", u""}};
  for (int i = 0; i < 3; ++i) {
    const LateBoundObject item = items.Call(u"GetItem", {i}).Object();
    EXPECT_EQ(item.Get(u"Key").Text(), expected[i].first);
    const CallResult value = item.Get(u"Value");
    ASSERT_TRUE(value.ok()) << value;
    // Every value comes back as a BSTR, including the one never set, so a host sees empty text
    // here and never VT_EMPTY.
    EXPECT_EQ(value.vt(), VT_BSTR);
    EXPECT_EQ(value.Text(), expected[i].second);
  }
  // A second read gives a different collection object, and unlike TypeInfo these reads raise no
  // recorded event.
  EXPECT_NE(items.get(), document.Get(u"CustomData").Object().get());
  EXPECT_TRUE(events.Take().empty());
  // Each custom data item exposes just Key and Value as its members.
  views_test::ExpectMemberIds(items.Call(u"GetItem", {0}).Object(), {{u"Key"}, {u"Value"}});
}

}  // namespace

// The box's document type catalogue as a host script walks it, late-bound:
// the tree from types down to metadata items, signers and workflows, the
// flat view, and the lookup of one type.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/late_bound_host.h"
#include "support/test_service.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace types = Zendra::Api::Proto::Documents::Types;

// The lookup's error for a type, function or version that the catalogue does not hold; the failing
// lookups compare their error with it.
constexpr HRESULT kUnsupportedDocumentType = static_cast<HRESULT>(0x8004048Eu);
// Boolean members read back as a LONG of -1 (VARIANT_TRUE) when true and 0 when false, so Long()
// is compared with this and with 0.
constexpr LONG kTrue = -1;

// Appends one metadata item and returns it. Type and source are raw ints, so a test can put codes
// the view has no name for (-1, -2) beside named ones.
types::DocumentMetadataItemV2* AddItem(google::protobuf::RepeatedPtrField<types::DocumentMetadataItemV2>* items,
                                       const std::string& id, int type, bool required, int source) {
  auto* item = items->Add();
  item->set_id(id);
  item->set_type(type);
  item->set_isrequired(required);
  item->set_source(source);
  return item;
}

// "Act" without functions, and "Invoice" whose functions ("a", "Z"), versions
// ("v2", "v10", "v1") and metadata items come out of order. Invoice/a/v1 has
// a seller title with a user-data schema and a buyer title without, and two
// workflows; Invoice/Z/v1 has neither titles nor workflows.
std::string Catalogue() {
  using namespace reference_data_test;
  // Invoice is added before Act, function "a" before "Z", and versions out of order, so any sorted
  // order the tests see comes from the views and not from the input.
  types::GetDocumentTypesResponseV2 catalogue;
  auto& invoice = AddType(catalogue, "Invoice", "Счёт-фактура");
  invoice.set_requiresfnsregistration(true);
  // Docflow codes 1, 0 and -3 read back as "Internal", "External" and "" in that order, so the
  // list keeps input order and an unnamed code still takes a slot.
  for (const int docflow : {1, 0, -3}) invoice.add_supporteddocflows(docflow);
  auto& a = AddFunction(invoice, "a");
  // Invoice/Z/v1 is left bare and gives the empty version that the tree test reads.
  AddVersion(AddFunction(invoice, "Z"), "v1");
  // Added as v2, v10, v1 and listed as v1, v10, v2: byte order, not numeric order, because '1' <
  // '2' at the second character.
  AddVersion(a, "v2");
  AddVersion(a, "v10");
  auto& v1 = AddVersion(a, "v1");
  // Only this version sets patching and clears IsActual, so the tree and the flat view can each be
  // checked against it.
  v1.set_supportscontentpatching(true);
  v1.set_isactual(false);

  // The seller is title 0 and the buyer title 1; the titles list reads back in this order.
  auto& seller = *v1.add_titles();
  seller.set_titleindex(0);
  seller.set_isformal(true);
  seller.set_xsdurl("https://schemas/seller.xsd");
  // This user-data schema is the only one in the catalogue; it is what makes HasDynamicContent and
  // HaveUserDataXSD true for the seller and false for the buyer.
  seller.set_userdataxsdurl("https://schemas/seller-user.xsd");
  // The items are added as TotalSum, DocumentDate, Amount and read back sorted by id. Type 2 reads
  // as "Decimal", 3 as "Date" and -1 as ""; source 0 reads as "Xml", 1 as "User" and -2 as "".
  AddItem(seller.mutable_metadataitems(), "TotalSum", 2, true, 0);
  AddItem(seller.mutable_metadataitems(), "DocumentDate", 3, false, 1);
  AddItem(seller.mutable_metadataitems(), "Amount", -1, false, -2);
  // Encrypted items are a separate list; "Secret" appears only there.
  AddItem(seller.mutable_encryptedmetadataitems(), "Secret", 0, true, 1);
  // Signer type 1 reads as Signer true and SupportDynamicSigner false. An extended title type of
  // -1 reads as "Absent", both in ExtendedSignerName and in the title's Type.
  seller.mutable_signerinfo()->set_signertype(1);
  seller.mutable_signerinfo()->set_extendeddocumenttitletype(-1);

  auto& buyer = *v1.add_titles();
  buyer.set_titleindex(1);
  buyer.set_isformal(false);
  buyer.set_xsdurl("https://schemas/buyer.xsd");
  // Signer type 3 reads as Signer false and SupportDynamicSigner true. Extended type 14 reads as
  // "UNKNOWN".
  buyer.mutable_signerinfo()->set_signertype(3);
  buyer.mutable_signerinfo()->set_extendeddocumenttitletype(14);

  // Workflow -7 is not the default and 3 is; they read back as -7 then 3.
  for (const auto& [id, isDefault] : {std::pair{-7, false}, std::pair{3, true}}) {
    auto* workflow = v1.add_workflows();
    workflow->set_id(id);
    workflow->set_isdefault(isDefault);
  }
  // Act is added last but listed first, because "Act" sorts before "Invoice".
  AddType(catalogue, "Act", "Акт");
  // These bytes are the body of the scripted 200 reply.
  return catalogue.SerializeAsString();
}

// Walks a collection by Count and zero-based GetItem. Every item must be an object, because
// Object() is taken from each result.
std::vector<LateBoundObject> Items(const LateBoundObject& collection) {
  std::vector<LateBoundObject> items;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG index = 0; index < count; ++index)
    items.push_back(collection.Call(u"GetItem", {static_cast<int>(index)}).Object());
  return items;
}

// With no member, each item is read as text itself, as the docflow names are. With a member, that
// member is read from each item.
std::vector<std::u16string> Texts(const LateBoundObject& collection, const char16_t* member = nullptr) {
  std::vector<std::u16string> texts;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG index = 0; index < count; ++index) {
    const CallResult item = collection.Call(u"GetItem", {static_cast<int>(index)});
    texts.push_back(member == nullptr ? item.Text() : item.Object().Get(member).Text());
  }
  return texts;
}

// Two reads of the member give the one object.
void ExpectSameObject(const LateBoundObject& owner, const char16_t* member) {
  // The two reads are compared by raw interface pointer, so an equal but new object fails the
  // check.
  const LateBoundObject first = owner.Get(member).Object();
  ASSERT_TRUE(first) << views_test::Utf8(member);
  EXPECT_EQ(first.get(), owner.Get(member).Object().get()) << views_test::Utf8(member);
}

class BoxDocumentTypes : public ::testing::Test {
 protected:
  // Login and the catalogue are scripted before the box is opened. The events of opening are then
  // drained, so each test sees only the events of its own calls.
  BoxDocumentTypes() {
    views_test::ScriptLoginSession(service);
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
    box = views_test::OpenBoxByLogin(service);
    events.Take();
  }

  LateBoundObject Types() const {
    // EXPECT rather than ASSERT, so a failed call still returns and prints its result. Callers
    // then fail on the empty object.
    const CallResult types = box.Call(u"GetDocumentTypes");
    EXPECT_TRUE(types.ok()) << types;
    return types.Object();
  }
  // Invoice/a/v1.
  LateBoundObject Version() const {
    // Index 1 of the types is Invoice, because Act sorts first. Index 1 of the functions is "a",
    // because 'Z' (0x5A) sorts before 'a' (0x61). Index 0 of the versions is v1.
    const LateBoundObject invoice = Items(Types()).at(1);
    return Items(Items(invoice.Get(u"Functions").Object()).at(1).Get(u"Versions").Object()).at(0);
  }

  TestService service;
  views_test::RecordedEvents events;
  LateBoundObject box;
};

TEST_F(BoxDocumentTypes, TheTreeListsNamesInByteOrder) {
  const LateBoundObject types = Types();
  ASSERT_EQ(Texts(types, u"Name"), (std::vector<std::u16string>{u"Act", u"Invoice"}));
  const auto found = Items(types);
  const LateBoundObject& act = found[0];
  const LateBoundObject& invoice = found[1];
  // Act has no functions, docflows or registration flag, and each reads as empty or false rather
  // than failing.
  EXPECT_EQ(act.Get(u"Functions").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(act.Get(u"SupportedDocflows").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(act.Get(u"RequiresFnsRegistration").Long(), 0);

  EXPECT_EQ(invoice.Get(u"Title").Text(), u"Счёт-фактура");
  EXPECT_EQ(invoice.Get(u"RequiresFnsRegistration").Long(), kTrue);
  // A code without a name stays in the list as the empty text.
  EXPECT_EQ(Texts(invoice.Get(u"SupportedDocflows").Object()),
            (std::vector<std::u16string>{u"Internal", u"External", u""}));
  const LateBoundObject functions = invoice.Get(u"Functions").Object();
  // "Z" comes before "a" because the order is by byte, not by case-folded letter.
  ASSERT_EQ(Texts(functions, u"Name"), (std::vector<std::u16string>{u"Z", u"a"}));
  const auto function = Items(functions);
  EXPECT_EQ(Texts(function[1].Get(u"Versions").Object(), u"Version"),
            (std::vector<std::u16string>{u"v1", u"v10", u"v2"}));
  // A version without titles or workflows lists none.
  const LateBoundObject empty = Items(function[0].Get(u"Versions").Object()).at(0);
  EXPECT_EQ(empty.Get(u"Titles").Object().Get(u"Count").Long(), 0);
  EXPECT_EQ(empty.Get(u"Workflows").Object().Get(u"Count").Long(), 0);

  const LateBoundObject version = Version();
  EXPECT_EQ(version.Get(u"SupportsContentPatching").Long(), kTrue);
  // SupportsEncrypting is never set in the catalogue, so it reads false.
  EXPECT_EQ(version.Get(u"SupportsEncrypting").Long(), 0);
  EXPECT_EQ(version.Get(u"IsActual").Long(), 0);
  const auto workflows = Items(version.Get(u"Workflows").Object());
  ASSERT_EQ(workflows.size(), 2u);
  EXPECT_EQ(workflows[0].Get(u"Id").Long(), -7);
  EXPECT_EQ(workflows[0].Get(u"IsDefault").Long(), 0);
  EXPECT_EQ(workflows[1].Get(u"Id").Long(), 3);
  EXPECT_EQ(workflows[1].Get(u"IsDefault").Long(), kTrue);
  // Nothing of the tree is asked of the service but the catalogue, once.
  EXPECT_EQ(service.sent("/V2/GetDocumentTypes"), 1u);
  // No read of the tree above records an event.
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(BoxDocumentTypes, TitlesShowTheirItemsSignersAndSchemas) {
  // Titles are read from Invoice/a/v1, the only version that has any.
  const auto titles = Items(Version().Get(u"Titles").Object());
  ASSERT_EQ(titles.size(), 2u);
  const LateBoundObject& seller = titles[0];
  const LateBoundObject& buyer = titles[1];
  EXPECT_EQ(seller.Get(u"IsFormal").Long(), kTrue);
  EXPECT_EQ(buyer.Get(u"IsFormal").Long(), 0);
  EXPECT_EQ(seller.Get(u"XsdUrl").Text(), u"https://schemas/seller.xsd");

  struct Item {
    std::u16string id, type, source;
    LONG required;
  };
  // The expected items are in id order, unlike their order in the catalogue.
  const std::vector<Item> expected{
      {u"Amount", u"", u"", 0}, {u"DocumentDate", u"Date", u"User", 0}, {u"TotalSum", u"Decimal", u"Xml", kTrue}};
  const auto items = Items(seller.Get(u"MetadataItems").Object());
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Get(u"Id").Text(), expected[i].id);
    EXPECT_EQ(items[i].Get(u"Type").Text(), expected[i].type);
    EXPECT_EQ(items[i].Get(u"Source").Text(), expected[i].source);
    EXPECT_EQ(items[i].Get(u"IsRequired").Long(), expected[i].required);
  }
  EXPECT_EQ(Texts(seller.Get(u"EncryptedMetadataItems").Object(), u"Id"), std::vector<std::u16string>{u"Secret"});
  // The buyer title was given no items, so its list is empty, not missing.
  EXPECT_EQ(buyer.Get(u"MetadataItems").Object().Get(u"Count").Long(), 0);

  // Signer answers bit 1 of the signer kinds, SupportDynamicSigner bit 3.
  const LateBoundObject sellerSigners = seller.Get(u"SignersInfo").Object();
  const LateBoundObject buyerSigners = buyer.Get(u"SignersInfo").Object();
  // Signer and SupportDynamicSigner are each true for exactly one of the two signer types, 1 and
  // 3.
  EXPECT_EQ(sellerSigners.Get(u"Signer").Long(), kTrue);
  EXPECT_EQ(sellerSigners.Get(u"SupportDynamicSigner").Long(), 0);
  EXPECT_EQ(buyerSigners.Get(u"Signer").Long(), 0);
  EXPECT_EQ(buyerSigners.Get(u"SupportDynamicSigner").Long(), kTrue);
  EXPECT_EQ(sellerSigners.Get(u"ExtendedSignerName").Text(), u"Absent");
  EXPECT_EQ(buyerSigners.Get(u"ExtendedSignerName").Text(), u"UNKNOWN");

  // The schema of the user's data is what makes dynamic content; the two
  // members that stand for others count every call.
  EXPECT_EQ(seller.Get(u"HasDynamicContent").Long(), kTrue);
  // Reading HasDynamicContent records no event, which the next line checks before the counted
  // reads.
  EXPECT_EQ(buyer.Get(u"HasDynamicContent").Long(), 0);
  EXPECT_TRUE(events.Take().empty());
  EXPECT_EQ(seller.Get(u"HaveUserDataXSD").Long(), kTrue);
  EXPECT_EQ(seller.Get(u"HaveUserDataXSD").Long(), kTrue);
  EXPECT_EQ(buyer.Get(u"HaveUserDataXSD").Long(), 0);
  EXPECT_EQ(seller.Get(u"Type").Text(), u"Absent");
  EXPECT_EQ(buyer.Get(u"Type").Text(), u"UNKNOWN");
  // Three HaveUserDataXSD reads and two Type reads give five events, one per read, whatever the
  // value returned.
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"DocumentTitle.HaveUserDataXSD", "DocumentTitle.HaveUserDataXSD",
                                      "DocumentTitle.HaveUserDataXSD", "DocumentTitle.Type", "DocumentTitle.Type"}));
}

TEST_F(BoxDocumentTypes, ChildrenAndKeptCollectionsAreTheSameObjects) {
  const LateBoundObject types = Types();
  // GetDocumentTypes returns the kept collection, so a second call gives the same object.
  EXPECT_EQ(types.get(), Types().get());
  const LateBoundObject invoice = Items(types).at(1);
  ExpectSameObject(invoice, u"Functions");
  ExpectSameObject(invoice, u"SupportedDocflows");
  // Index 1 is function "a".
  ExpectSameObject(Items(invoice.Get(u"Functions").Object()).at(1), u"Versions");
  const LateBoundObject version = Version();
  ExpectSameObject(version, u"Titles");
  ExpectSameObject(version, u"Workflows");
  const LateBoundObject title = Items(version.Get(u"Titles").Object()).at(0);
  for (const char16_t* member : {u"SignersInfo", u"MetadataItems", u"EncryptedMetadataItems"})
    ExpectSameObject(title, member);

  const LateBoundObject flat = box.Call(u"GetFlatDocumentTypes").Object();
  // The flat view is kept like the tree, so a second call returns the same object.
  EXPECT_EQ(flat.get(), box.Call(u"GetFlatDocumentTypes").Object().get());
  const LateBoundObject info = Items(flat).at(1);
  for (const char16_t* member : {u"TypeId", u"Titles", u"Workflows", u"SupportedDocflows"})
    ExpectSameObject(info, member);
  // Counted on every call, kept or not.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"Box.GetFlatDocumentTypes", "Box.GetFlatDocumentTypes"}));
  // The tree and the flat view are built from one fetch of the catalogue.
  EXPECT_EQ(service.sent("/V2/GetDocumentTypes"), 1u);
}

// The flat view is one entry per version across all types and functions. Act has no functions, so
// it adds no entries.
TEST_F(BoxDocumentTypes, TheFlatViewHasOneEntryPerVersion) {
  const CallResult flat = box.Call(u"GetFlatDocumentTypes");
  ASSERT_TRUE(flat.ok()) << flat;
  const auto infos = Items(flat.Object());
  const std::vector<std::vector<std::u16string>> ids{
      {u"Invoice", u"Z", u"v1"}, {u"Invoice", u"a", u"v1"}, {u"Invoice", u"a", u"v10"}, {u"Invoice", u"a", u"v2"}};
  ASSERT_EQ(infos.size(), ids.size());
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const LateBoundObject id = infos[i].Get(u"TypeId").Object();
    EXPECT_EQ(
        (std::vector<std::u16string>{id.Get(u"Type").Text(), id.Get(u"Function").Text(), id.Get(u"Version").Text()}),
        ids[i]);
    // The label is the type's title, not its name.
    EXPECT_EQ(infos[i].Get(u"Label").Text(), u"Счёт-фактура");
  }
  // Entry 1 is Invoice/a/v1, the only version with titles, workflows and patching.
  const LateBoundObject& v1 = infos[1];
  EXPECT_EQ(v1.Get(u"RequiresFnsRegistration").Long(), kTrue);
  EXPECT_EQ(v1.Get(u"SupportsContentPatching").Long(), kTrue);
  EXPECT_EQ(v1.Get(u"SupportsEncrypting").Long(), 0);
  EXPECT_EQ(v1.Get(u"IsActual").Long(), 0);
  EXPECT_EQ(Texts(v1.Get(u"SupportedDocflows").Object()), (std::vector<std::u16string>{u"Internal", u"External", u""}));
  EXPECT_EQ(Texts(v1.Get(u"Titles").Object(), u"XsdUrl"),
            (std::vector<std::u16string>{u"https://schemas/seller.xsd", u"https://schemas/buyer.xsd"}));
  // Workflow ids read as text give "-7" and "3", in catalogue order.
  EXPECT_EQ(Texts(v1.Get(u"Workflows").Object(), u"Id"), (std::vector<std::u16string>{u"-7", u"3"}));
  // Entry 0 is Invoice/Z/v1, which has no titles.
  EXPECT_EQ(infos[0].Get(u"Titles").Object().Get(u"Count").Long(), 0);
}

TEST_F(BoxDocumentTypes, ALookupGivesANewObjectOrTheCataloguesError) {
  const CallResult found = box.Call(u"GetDocumentType", {u"Invoice", u"a", u"v10"});
  ASSERT_TRUE(found.ok()) << found;
  EXPECT_EQ(found.Object().Get(u"TypeId").Object().Get(u"Version").Text(), u"v10");
  // Unlike the kept tree and flat view, each lookup returns a fresh object.
  EXPECT_NE(found.Object().get(), box.Call(u"GetDocumentType", {u"Invoice", u"a", u"v10"}).Object().get());

  // No fallback: an unknown or empty level is not found.
  for (const auto& [type, function, version] :
       {std::tuple{u"Invoice", u"a", u"v3"}, std::tuple{u"Invoice", u"", u"v1"}, std::tuple{u"invoice", u"a", u"v1"}}) {
    const CallResult missing = box.Call(u"GetDocumentType", {type, function, version});
    EXPECT_EQ(missing.error(), kUnsupportedDocumentType) << missing;
    EXPECT_EQ(missing.source, u"Box.GetDocumentType");
    EXPECT_EQ(missing.description, u"Неверный тип документа");
  }
  // Five events: the two successful lookups and the three failed ones, each recorded once.
  EXPECT_EQ(events.Take(), std::vector<std::string>(5, "Box.GetDocumentType"));
}

TEST_F(BoxDocumentTypes, AFailedLoadKeepsNoCollection) {
  // This reply is scripted after the box is open, and both calls then fail, so the catalogue is
  // fetched at the first call, not when the box opens.
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(500, "later"));
  for (const char16_t* member : {u"GetDocumentTypes", u"GetFlatDocumentTypes"}) {
    const CallResult failed = box.Call(member);
    EXPECT_FALSE(failed.ok());
    // The failure is reported against the box member that was called.
    EXPECT_EQ(failed.source, u"Box." + std::u16string(member));
  }
  service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue()));
  // After a failed load nothing was kept, so a good reply now gives the full tree and all four
  // flat entries.
  EXPECT_EQ(Items(Types()).size(), 2u);
  EXPECT_EQ(Items(box.Call(u"GetFlatDocumentTypes").Object()).size(), 4u);
}

// The catalogue is read a type at a time; a reply that is not a complete,
// well-formed catalogue fails or reads exactly as a whole parse does.
TEST_F(BoxDocumentTypes, ACatalogueReadsAsOneMessage) {
  using namespace reference_data_test;
  // first and second are serialized back to back, and protobuf merges concatenated messages by
  // appending repeated fields: Act, Act, Bill.
  types::GetDocumentTypesResponseV2 first;
  AddType(first, "Act", "Акт");
  types::GetDocumentTypesResponseV2 second;
  AddType(second, "Act", "Акт повторный");
  AddType(second, "Bill", "Счёт");
  // An unknown field between the types (number 9, a varint) is skipped; of
  // two types of one name the first is kept.
  const std::string unknown("\x48\x07", 2);
  // The two-byte field between the messages is skipped. Of the two Acts the first is kept, so the
  // titles are "Акт" then "Счёт".
  const std::string whole = first.SerializeAsString() + unknown + second.SerializeAsString();
  // The title is required, so SerializePartialAsString is needed to get these bytes out without
  // the completeness check.
  types::GetDocumentTypesResponseV2 missingTitle;
  AddType(missingTitle, "Act", "Акт");
  missingTitle.add_documenttypes()->set_name("Bill");

  struct Case {
    const char* what;
    std::string body;
    std::vector<std::u16string> titles;  // empty: the call fails
    const char16_t* error;               // in the failure's description
  };
  // The empty body reads as a catalogue with no types. The cut body drops the last three bytes,
  // which fall inside Bill.
  const Case cases[] = {
      {"unknown field, repeated name", whole, {u"Акт", u"Счёт"}, nullptr},
      {"empty body", "", {}, nullptr},
      {"a type without its title", missingTitle.SerializePartialAsString(), {}, u"required fields missing"},
      {"cut inside a type", whole.substr(0, whole.size() - 3), {}, u"Protobuf parse error"},
      {"a zero tag", first.SerializeAsString() + std::string(1, '\0'), {}, u"Protobuf parse error"},
  };
  for (const Case& c : cases) {
    // Each case has its own service and box, so no collection kept from an earlier case can
    // answer.
    TestService local;
    views_test::ScriptLoginSession(local);
    local.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, c.body));
    const LateBoundObject localBox = views_test::OpenBoxByLogin(local);
    const CallResult types = localBox.Call(u"GetDocumentTypes");
    if (c.error != nullptr) {
      EXPECT_FALSE(types.ok()) << c.what;
      // Only a fragment of the description is checked, so the rest of the message is free to
      // change.
      EXPECT_NE(types.description.find(c.error), std::u16string::npos) << c.what << ": " << types;
      continue;
    }
    ASSERT_TRUE(types.ok()) << c.what << ": " << types;
    // Titles are compared, not names, so the kept first "Act" is told apart from the repeated one.
    EXPECT_EQ(Texts(types.Object(), u"Title"), c.titles) << c.what;
  }
}

TEST_F(BoxDocumentTypes, MembersHaveTheirOrderedIds) {
  const LateBoundObject invoice = Items(Types()).at(1);
  const LateBoundObject version = Version();
  const LateBoundObject title = Items(version.Get(u"Titles").Object()).at(0);
  // Entry 1 of the flat view is Invoice/a/v1.
  const LateBoundObject flat = Items(box.Call(u"GetFlatDocumentTypes").Object()).at(1);
  struct Case {
    LateBoundObject object;
    std::vector<views_test::Member> members;
  };
  const Case cases[] = {
      {invoice, {{u"Name"}, {u"Title"}, {u"SupportedDocflows"}, {u"RequiresFnsRegistration"}, {u"Functions"}}},
      {Items(invoice.Get(u"Functions").Object()).at(0), {{u"Name"}, {u"Versions"}}},
      {version,
       {{u"Version"},
        {u"SupportsContentPatching"},
        {u"SupportsEncrypting"},
        {u"Titles"},
        {u"IsActual"},
        {u"Workflows"}}},
      {title,
       {{u"IsFormal"},
        {u"XsdUrl"},
        {u"MetadataItems"},
        {u"HaveUserDataXSD"},
        {u"EncryptedMetadataItems"},
        {u"Type"},
        {u"HasDynamicContent"},
        {u"SignersInfo"}}},
      {Items(title.Get(u"MetadataItems").Object()).at(0), {{u"Id"}, {u"Type"}, {u"IsRequired"}, {u"Source"}}},
      {title.Get(u"SignersInfo").Object(), {{u"Signer"}, {u"ExtendedSignerName"}, {u"SupportDynamicSigner"}}},
      {Items(version.Get(u"Workflows").Object()).at(0), {{u"Id"}, {u"IsDefault"}}},
      {flat.Get(u"TypeId").Object(), {{u"Type"}, {u"Function"}, {u"Version"}}},
      {flat,
       {{u"TypeId"},
        {u"Label"},
        {u"SupportedDocflows"},
        {u"RequiresFnsRegistration"},
        {u"SupportsContentPatching"},
        {u"SupportsEncrypting"},
        {u"Titles"},
        {u"IsActual"},
        {u"Workflows"}}},
  };
  // Each object's members are checked against the ids that follow from the listed order.
  for (const Case& c : cases) views_test::ExpectMemberIds(c.object, c.members);
}

}  // namespace

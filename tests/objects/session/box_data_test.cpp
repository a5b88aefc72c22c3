// The box's own data as the host's scripts use it, late-bound: organization
// data and counteragent addresses in the service's key-value storage, the
// title and signers schemas of document types, and recycling and restoring
// documents.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;
namespace kv = Zendra::Api::Proto::KeyValueStorage;
namespace types = Zendra::Api::Proto::Documents::Types;
using Store = std::map<std::string, std::string>;

// Every storage and document request below carries this id in its query.
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
// What a standard library failure reaches the host as.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
// E_ZENDRA_OBJECT_SCHEME_PARSE as the host sees it.
constexpr HRESULT kSchemeParse = static_cast<HRESULT>(0x800404D2u);

// Turns UTF-8 into UTF-16 for comparison with the texts the host reads.
std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

// Invoice/Default/v1 with a seller title (its own signers schema) and a
// buyer title; Act/Default/v1 with a seller title alone.
std::string Catalogue(const std::string& url) {
  using namespace reference_data_test;
  types::GetDocumentTypesResponseV2 catalogue;
  auto& invoice = AddVersion(AddFunction(AddType(catalogue, "Invoice", "Счёт-фактура"), "Default"), "v1");
  // The schema URLs point back at the test service, so downloading them hits the routes BoxData
  // scripts. Only the invoice seller title names a signers schema.
  AddTitle(invoice, 0, url + "/xsd/seller.xsd", url + "/xsd/signers.xsd");
  AddTitle(invoice, 1, url + "/xsd/buyer.xsd");
  auto& act = AddVersion(AddFunction(AddType(catalogue, "Act", "Акт"), "Default"), "v1");
  AddTitle(act, 0, url + "/xsd/act.xsd");
  // The catalogue is served as a serialized protobuf body.
  return catalogue.SerializeAsString();
}

// A schema of one top-level element named `name`.
std::string Schema(const std::string& name) {
  return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"" + name +
         "\" type=\"xs:string\"/></xs:schema>";
}

// Encodes the text's bytes as they are, so the result matches what the box returns for a schema
// served as that text.
std::string Base64(const std::string& text) {
  return core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(text.data()), text.size());
}

// Reads a schema file from the representation tests' data. A missing file gives an empty text,
// which the test asserts against.
std::string HostileSchema(const std::string& name) {
  std::ifstream in(std::string(ZENDRA_TEST_DATA_DIR) + "/../../core/content/representation/data/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing file gives an empty text here as well.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One box of a login session over a service whose key-value storage keeps
// what is put into it.
class BoxData : public ::testing::Test {
 protected:
  // Everything is scripted before the box is opened. The two storage handlers share store under
  // mutex, so a put is visible to the next get.
  BoxData() {
    views_test::ScriptLoginSession(service);
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, Catalogue(service.url())));
    service.Script("GET", "/xsd/seller.xsd", Reply::With(200, Schema("seller")));
    service.Script("GET", "/xsd/buyer.xsd", Reply::With(200, Schema("buyer")));
    service.Script("GET", "/xsd/signers.xsd", Reply::With(200, Schema("signers")));
    service.Script("GET", "/xsd/act.xsd", Reply::With(200, Schema("act")));
    service.Script("POST", "/RecycleDraft", Reply::With(200, ""));
    service.Script("POST", "/Restore", Reply::With(200, ""));
    service.Handle("POST", "/V2/KeyValueStoragePut", [this](const Received& request, std::size_t) {
      kv::KeyValueStorageApiPutRequest put;
      // A body that is not a put request gets a 400 and leaves store unchanged.
      if (!put.ParseFromString(request.body)) return Reply::With(400, "bad body");
      const std::lock_guard lock(mutex);
      // A later entry for the same key overwrites an earlier one.
      for (const auto& entry : put.entries()) store[entry.key()] = entry.value();
      return Reply::With(200, "");
    });
    service.Handle("POST", "/V2/KeyValueStorageGet", [this](const Received& request, std::size_t) {
      const std::lock_guard lock(mutex);
      return views_test::KeyValueReply(request, store);
    });

    box = views_test::OpenBoxByLogin(service);
    // Drops the events of login and opening the box, so each test sees only the events its own
    // calls raise.
    events.Take();
  }

  // Returns a copy taken under the lock.
  Store Stored() {
    const std::lock_guard lock(mutex);
    return store;
  }
  // A starts-with match on the whole target, query included.
  std::vector<std::string> Targets(const std::string& prefix) const {
    std::vector<std::string> targets;
    for (const auto& request : service.requests())
      if (request.target.rfind(prefix, 0) == 0) targets.push_back(request.target);
    return targets;
  }

  ztest::TemporaryPlatformHome home;
  // mutex and store are declared before service, so service, whose handlers use them, is destroyed
  // first.
  std::mutex mutex;
  Store store;
  TestService service;
  views_test::RecordedEvents events;
  LateBoundObject box;
};

// SetData keeps each value under "org_data_key." followed by the key as given, and an empty value
// is stored as an empty entry.
TEST_F(BoxData, OrganizationDataIsKeptUnderItsPrefixedKey) {
  ASSERT_TRUE(box.Call(u"SetData", {u"a&b=c%", u"значение"}).ok());
  ASSERT_TRUE(box.Call(u"SetData", {u"пусто", u""}).ok());
  EXPECT_EQ(Stored(), (Store{{"org_data_key.a&b=c%", "значение"}, {"org_data_key.пусто", ""}}));
  // The key travels in the body; the query holds the box alone.
  EXPECT_EQ(Targets("/V2/KeyValueStoragePut"),
            std::vector<std::string>(2, "/V2/KeyValueStoragePut?BoxId=" + std::string(kBox)));

  // GetData of a key that was never set succeeds with an empty BSTR.
  EXPECT_EQ(box.Call(u"GetData", {u"a&b=c%"}).Text(), u"значение");
  const CallResult empty = box.Call(u"GetData", {u"пусто"});
  const CallResult never = box.Call(u"GetData", {u"never"});
  ASSERT_TRUE(never.ok()) << never;
  EXPECT_EQ(empty.Text(), u"");
  EXPECT_EQ(never.vt(), VT_BSTR);
  EXPECT_EQ(never.Text(), u"");
  // The last request is the get for the never-set key; it asks for that one prefixed key alone.
  kv::KeyValueStorageApiGetRequest asked;
  ASSERT_TRUE(asked.ParseFromString(service.requests().back().body));
  ASSERT_EQ(asked.keys_size(), 1);
  EXPECT_EQ(asked.keys(0), "org_data_key.never");
  // One event per call, in call order.
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"Box.SetData", "Box.SetData", "Box.GetData", "Box.GetData", "Box.GetData"}));
}

// Scripting 500 on both storage routes makes each of these members fail, and each reports its own
// member name as the source.
TEST_F(BoxData, AStorageFailureIsTheMembersError) {
  service.Script("POST", "/V2/KeyValueStoragePut", Reply::With(500, "later"));
  service.Script("POST", "/V2/KeyValueStorageGet", Reply::With(500, "later"));
  struct Case {
    const char16_t* member;
    std::vector<ztest::Arg> args;
  };
  // The twelve address arguments are the counteragent, the address kind, isForeign and nine field
  // texts.
  const Case cases[] = {
      {u"SetData", {u"k", u"v"}},
      {u"GetData", {u"k"}},
      {u"SetAndValidateAddressForCounteragent", {u"A", u"T", false, u"", u"", u"", u"", u"", u"", u"", u"", u""}},
      {u"GetAddressForCounteragent", {u"A", u"T"}},
  };
  for (const Case& c : cases) {
    const CallResult result = box.Call(c.member, c.args);
    EXPECT_FALSE(result.ok()) << views_test::Utf8(c.member);
    EXPECT_EQ(result.source, u"Box." + std::u16string(c.member));
  }
  // Counted all the same: the event goes first.
  EXPECT_EQ(events.Take().size(), 4u);
}

// A single put request carries all nine keys, each built as "AddressKey", counteragent, ".", kind,
// ".", field. An empty field is stored as an empty value, not skipped.
TEST_F(BoxData, AnAddressIsNineKeysWrittenAndReadBack) {
  const CallResult stored =
      box.Call(u"SetAndValidateAddressForCounteragent",
               {u"A12", u"Legal", true, u"620000", u"66", u"Район", u"Екатеринбург", u"", u"Ленина", u"1", u"А", u"5"});
  ASSERT_TRUE(stored.ok()) << stored;
  // The returned object holds zero items for this address.
  EXPECT_EQ(stored.Object().Get(u"Count").Long(), 0);
  const Store expected{
      {"AddressKeyA12.Legal.ZipCode", "620000"},  {"AddressKeyA12.Legal.RegionCode", "66"},
      {"AddressKeyA12.Legal.Territory", "Район"}, {"AddressKeyA12.Legal.City", "Екатеринбург"},
      {"AddressKeyA12.Legal.Locality", ""},       {"AddressKeyA12.Legal.Street", "Ленина"},
      {"AddressKeyA12.Legal.Building", "1"},      {"AddressKeyA12.Legal.Block", "А"},
      {"AddressKeyA12.Legal.Apartment", "5"},
  };
  EXPECT_EQ(Stored(), expected);
  EXPECT_EQ(Targets("/V2/KeyValueStoragePut").size(), 1u);

  // isForeign changes nothing that is stored.
  ASSERT_TRUE(box.Call(u"SetAndValidateAddressForCounteragent", {u"A12", u"Legal", false, u"620000", u"66", u"Район",
                                                                 u"Екатеринбург", u"", u"Ленина", u"1", u"А", u"5"})
                  .ok());
  EXPECT_EQ(Stored(), expected);

  // Reading back maps the nine stored keys onto the lowercase field names.
  const LateBoundObject address = box.Call(u"GetAddressForCounteragent", {u"A12", u"Legal"}).Object();
  ASSERT_TRUE(address);
  const std::vector<std::pair<const char16_t*, const char16_t*>> fields{
      {u"zipCode", u"620000"},    {u"regionCode", u"66"}, {u"territory", u"Район"},
      {u"city", u"Екатеринбург"}, {u"locality", u""},     {u"street", u"Ленина"},
      {u"building", u"1"},        {u"block", u"А"},       {u"apartment", u"5"},
  };
  for (const auto& [name, value] : fields) EXPECT_EQ(address.Get(name).Text(), value) << views_test::Utf8(name);
  // isForeign reads false even though true was written first, because it is not stored.
  EXPECT_FALSE(address.Get(u"isForeign").Bool());

  // Another kind of address of the same counteragent was never written.
  const LateBoundObject actual = box.Call(u"GetAddressForCounteragent", {u"A12", u"Actual"}).Object();
  // The kind is part of each key, so nothing stored under Legal shows up here.
  for (const auto& [name, value] : fields) EXPECT_EQ(actual.Get(name).Text(), u"") << views_test::Utf8(name);
  EXPECT_EQ(events.Take(), (std::vector<std::string>{
                               "Box.SetAndValidateAddressForCounteragent", "Box.SetAndValidateAddressForCounteragent",
                               "Box.GetAddressForCounteragent", "Box.GetAddressForCounteragent"}));
}

// Each GetAddressForCounteragent gives its own copy. Changing one copy writes nothing to storage
// and is seen neither by another copy nor by a new read.
TEST_F(BoxData, AChangedAddressViewTouchesNothingElse) {
  ASSERT_TRUE(box.Call(u"SetAndValidateAddressForCounteragent",
                       {u"K", u"T", false, u"1", u"2", u"3", u"Город", u"5", u"6", u"7", u"8", u"9"})
                  .ok());
  const Store before = Stored();
  const LateBoundObject first = box.Call(u"GetAddressForCounteragent", {u"K", u"T"}).Object();
  const LateBoundObject second = box.Call(u"GetAddressForCounteragent", {u"K", u"T"}).Object();
  ASSERT_TRUE(first.Put(u"city", u"Другой").ok());
  EXPECT_EQ(first.Get(u"city").Text(), u"Другой");
  EXPECT_EQ(second.Get(u"city").Text(), u"Город");
  EXPECT_EQ(box.Call(u"GetAddressForCounteragent", {u"K", u"T"}).Object().Get(u"city").Text(), u"Город");
  EXPECT_EQ(Stored(), before);
}

// The schemas of Invoice/Default/v1 and Act/Default/v1, by member and side.
TEST_F(BoxData, SchemasComeAsBase64ByTheSidesExactName) {
  // A case with an empty schema expects a failure with the given error, description and member
  // source.
  struct Case {
    const char16_t* member;
    const char16_t* type;
    const char16_t* side;
    std::string schema;  // empty: the call fails
    HRESULT error = S_OK;
    std::u16string description = {};
  };
  // Side names must match exactly, so "buyer" and "Seller " are refused as names. Act has only a
  // seller title, so Buyer, and also "Unknown", which gets past the name check, fail instead with
  // the standard library's out-of-range text.
  const Case cases[] = {
      {u"GetBase64TitleDynamicContentXSD", u"Invoice", u"Seller", Schema("seller")},
      {u"GetBase64TitleDynamicContentXSD", u"Invoice", u"Buyer", Schema("buyer")},
      {u"GetBase64SignersDynamicContentXSD", u"Invoice", u"Seller", Schema("signers")},
      {u"GetBase64TitleDynamicContentXSD", u"Act", u"Seller", Schema("act")},
      {u"GetBase64TitleDynamicContentXSD", u"Invoice", u"buyer", "", kUnsupportedEnumValue,
       u"Неверное значение перечисления\nbuyer"},
      {u"GetBase64SignersDynamicContentXSD", u"Invoice", u"Seller ", "", kUnsupportedEnumValue,
       u"Неверное значение перечисления\nSeller "},
      {u"GetBase64TitleDynamicContentXSD", u"Act", u"Buyer", "", kComError, u"invalid vector subscript"},
      {u"GetBase64TitleDynamicContentXSD", u"Act", u"Unknown", "", kComError, u"invalid vector subscript"},
  };
  for (const Case& c : cases) {
    const CallResult result = box.Call(c.member, {c.type, u"Default", u"v1", c.side});
    const std::string label = views_test::Utf8(std::u16string(c.member) + u" " + c.type + u" " + c.side);
    if (!c.schema.empty()) {
      ASSERT_TRUE(result.ok()) << label << ": " << result;
      // The schema comes back Base64-encoded, byte for byte as it was served.
      EXPECT_EQ(result.Text(), U16(Base64(c.schema))) << label;
    } else {
      EXPECT_EQ(result.error(), c.error) << label << ": " << result;
      EXPECT_EQ(result.description, c.description) << label;
      EXPECT_EQ(result.source, u"Box." + std::u16string(c.member)) << label;
    }
  }
  // The schema getters raise no events.
  EXPECT_TRUE(events.Take().empty());
}

// Two rounds of both getters download seller.xsd and signers.xsd only once each; the later calls
// are served from what the first download kept.
TEST_F(BoxData, EachSchemaIsDownloadedOnceAndBuiltWithIt) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(box.Call(u"GetBase64TitleDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Seller"}).ok());
    ASSERT_TRUE(box.Call(u"GetBase64SignersDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Seller"}).ok());
  }
  EXPECT_EQ(1u, Targets("/xsd/seller.xsd").size());
  EXPECT_EQ(1u, Targets("/xsd/signers.xsd").size());
}

TEST_F(BoxData, HostileSchemasFailQuicklyAndAreAskedForAgain) {
  // Each file breaks a different parser bound: a self-reference, more than 100000 nodes, or
  // nesting deeper than 64. The second column is the detail the description must carry.
  const std::pair<const char*, const char*> schemas[] = {
      {"self_reference.xsd", "Link: refers to itself"},
      {"diamond30.xsd", "Level14: more than 100000 nodes in the tree"},
      {"nested_sequences.xsd", "sequence: nesting deeper than 64"},
  };
  for (const auto& [file, details] : schemas) {
    const std::string schema = HostileSchema(file);
    ASSERT_FALSE(schema.empty()) << file;
    // Both routes serve the hostile schema, so the signers getter runs into it as well.
    service.Script("GET", "/xsd/seller.xsd", Reply::With(200, schema));
    service.Script("GET", "/xsd/signers.xsd", Reply::With(200, schema));
    for (const char16_t* member : {u"GetBase64TitleDynamicContentXSD", u"GetBase64SignersDynamicContentXSD"}) {
      // Counts the schema downloads so far, so the two attempts can be measured against it.
      const auto before = Targets("/xsd/").size();
      for (int attempt = 0; attempt < 2; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        const CallResult result = box.Call(member, {u"Invoice", u"Default", u"v1", u"Seller"});
        // Unchecked, these schemas cost exponential or endless work; the
        // bound is far above a normal run, so a loaded machine stays within it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << file;
        // Every attempt fails in the same way, the second one included.
        EXPECT_EQ(result.error(), kSchemeParse) << file << ": " << result;
        EXPECT_EQ(result.description, u"Невозможно распарсить схему\n" + U16(details)) << file;
        EXPECT_EQ(result.source, u"Box." + std::u16string(member));
      }
      // Nothing was kept that a later call could serve.
      EXPECT_EQ(before + 2, Targets("/xsd/").size()) << file;
    }
  }
}

// Saving replaces the whole file, so the older, longer content leaves nothing behind, and the
// Cyrillic path has to reach the file system intact.
TEST_F(BoxData, SchemasAreSavedWholeToTheHostsPath) {
  const std::filesystem::path title = home.path() / "заголовок.xsd";
  const std::filesystem::path signers = home.path() / "signers.xsd";
  std::ofstream(title) << "an older and much longer content";
  ASSERT_TRUE(
      box.Call(u"SaveTitleDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Buyer", title.u16string()}).ok());
  EXPECT_EQ(ReadFile(title), Schema("buyer"));
  ASSERT_TRUE(
      box.Call(u"SaveSignersDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Seller", signers.u16string()}).ok());
  EXPECT_EQ(ReadFile(signers), Schema("signers"));

  // A path inside a directory that does not exist fails, and no file is created.
  const std::filesystem::path missing = home.path() / "no-such-directory" / "x.xsd";
  const CallResult failed =
      box.Call(u"SaveTitleDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Seller", missing.u16string()});
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.source, u"Box.SaveTitleDynamicContentXSD");
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Saving raises no events either.
  EXPECT_TRUE(events.Take().empty());
}

// The user-data getter and saver return and save the title schemas, but unlike the title members
// each raises one event per call.
TEST_F(BoxData, UserDataSchemasAreTheTitlesCountedOnce) {
  const CallResult title = box.Call(u"GetBase64TitleDynamicContentXSD", {u"Invoice", u"Default", u"v1", u"Buyer"});
  const CallResult userData = box.Call(u"GetBase64UserDataXSD", {u"Invoice", u"Default", u"v1", u"Buyer"});
  ASSERT_TRUE(userData.ok()) << userData;
  EXPECT_EQ(userData.Text(), title.Text());
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.GetBase64UserDataXSD"});

  const std::filesystem::path path = home.path() / "user-data.xsd";
  ASSERT_TRUE(box.Call(u"SaveUserDataXSD", {u"Invoice", u"Default", u"v1", u"Seller", path.u16string()}).ok());
  EXPECT_EQ(ReadFile(path), Schema("seller"));
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.SaveUserDataXSD"});

  // A failure is the Title member's.
  const CallResult failed = box.Call(u"GetBase64UserDataXSD", {u"Invoice", u"Default", u"v1", u"buyer"});
  // The failure carries the title getter's source, while the event is still the user-data
  // member's.
  EXPECT_EQ(failed.error(), kUnsupportedEnumValue);
  EXPECT_EQ(failed.source, u"Box.GetBase64TitleDynamicContentXSD");
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.GetBase64UserDataXSD"});
}

// RecycleDraft percent-encodes the draft id in the query, so "a&b=c%" is sent as "a%26b%3Dc%25".
TEST_F(BoxData, DraftsAreRecycledAndDocumentsRestored) {
  const std::string message = "aaaaaaaa-1111-1111-1111-111111111111";
  const std::string entity = "bbbbbbbb-2222-2222-2222-222222222222";
  ASSERT_TRUE(box.Call(u"RecycleDraft", {u"a&b=c%"}).ok());
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.RecycleDraft"});
  // The argument is the two 36-character ids run together: the first 36 characters are the message
  // id and the rest are the document id.
  ASSERT_TRUE(box.Call(u"RestoreDocument", {U16(message + entity)}).ok());
  // RestoreDocument raises no event.
  EXPECT_TRUE(events.Take().empty());
  EXPECT_EQ(Targets("/RecycleDraft"),
            std::vector<std::string>{"/RecycleDraft?boxId=" + std::string(kBox) + "&draftId=a%26b%3Dc%25"});
  EXPECT_EQ(Targets("/Restore"), std::vector<std::string>{"/Restore?boxId=" + std::string(kBox) +
                                                          "&messageId=" + message + "&documentId=" + entity});

  // A text too short for a message id sends nothing.
  const CallResult shortId = box.Call(u"RestoreDocument", {u"abc"});
  // The source still names the member, even though no request was made.
  EXPECT_FALSE(shortId.ok());
  EXPECT_EQ(shortId.source, u"Box.RestoreDocument");
  EXPECT_EQ(Targets("/Restore").size(), 1u);

  // A 404 makes RecycleDraft fail, and its event is still raised.
  service.Script("POST", "/RecycleDraft", Reply::With(404, "no draft"));
  const CallResult refused = box.Call(u"RecycleDraft", {u"gone"});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.source, u"Box.RecycleDraft");
  EXPECT_EQ(events.Take(), std::vector<std::string>{"Box.RecycleDraft"});
}

}  // namespace

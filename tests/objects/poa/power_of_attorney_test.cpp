// A power of attorney as a host script reads it, late-bound: the tree of its
// parties, permissions and delegation, the chain built once per member, the
// whole UTC day of its dates, and its content saved to files.

#include "objects/poa/power_of_attorney.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/fresh_process.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "support/platform_home.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

namespace proto = Zendra::Api::Proto::PowersOfAttorney;
namespace fs = std::filesystem;
using ztest::ReadAll;
using ztest::Tree;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorneyContent;
using core::zendra::power_of_attorney::PowerOfAttorneyDelegation;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kContentNotFound = static_cast<HRESULT>(0x800404C7u);
// Returned by SaveContentWithChain when the delegation chain holds no members.
constexpr HRESULT kEmptyChain = static_cast<HRESULT>(0x800404C8u);
// The issuer INN of every description here, so error descriptions end with "number:7700000009".
constexpr char kInn[] = "7700000009";

bool EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The object a VARIANT result holds, as the identity the host compares.
IDispatch* Identity(const CallResult& result) { return result.vt() == VT_DISPATCH ? result.value.pdispVal : nullptr; }

class PowerOfAttorneyTest : public ::testing::Test {
 protected:
  // Defaults to registration number "77-1" under kInn.
  static proto::PowerOfAttorney Description(const std::string& number = "77-1") {
    return fixtures::PowerOfAttorneyDescription(number, kInn);
  }
  LateBoundObject Wrap(std::shared_ptr<PowerOfAttorney> model) const {
    // Every object is wrapped under the box's context, the same one the Cache method fills.
    return LateBoundObject(CPowerOfAttorney::Wrap(std::move(model), box.context()).p);
  }
  LateBoundObject Wrap(const proto::PowerOfAttorney& description) const {
    return Wrap(std::make_shared<PowerOfAttorney>(description));
  }
  // Cached as the loader caches it: a deferred loading run on the first wait.
  void Cache(const POAId& id, const std::string& content, const std::string& signature) const {
    const auto bytes = [](const std::string& text) {
      const auto* data = reinterpret_cast<const std::byte*>(text.data());
      return std::vector<std::byte>(data, data + text.size());
    };
    auto saved = std::make_shared<PowerOfAttorneyContent>(id, bytes(content), bytes(signature));
    // A deferred future runs the lambda only on the first get or wait, in the thread that waits.
    // The shared content is captured by value, so it outlives this call.
    box.context()->CachePowerOfAttorney(id, std::async(std::launch::deferred, [saved] { return saved; }));
  }

  ztest::TemporaryPlatformHome home;
  // Built after home, in declaration order.
  views_test::BoxFixture box;
};

TEST_F(PowerOfAttorneyTest, EachIssuerKindReadsItsOwnMembersThroughItsBase) {
  struct Row {
    const char* what;
    std::function<void(proto::PowerOfAttorneyIssuer&)> fill;
    const char16_t* type;  // null: no issuer object
    std::map<std::u16string, std::u16string> texts;
    std::vector<std::u16string> unknown;  // members the kind does not have
  };
  const std::vector<Row> rows = {
      {"legal entity",
       [](auto& issuer) {
         issuer.set_issuertype(proto::LegalEntity);
         auto& party = *issuer.mutable_legalentity();
         party.set_inn("7701234567");
         party.set_kpp("770101001");
         party.set_name("ООО «Ромашка»");
       },
       u"LegalEntity",
       {{u"Inn", u"7701234567"}, {u"Kpp", u"770101001"}, {u"Name", u"ООО «Ромашка»"}},
       {}},
      {"foreign entity without inn and kpp",
       [](auto& issuer) {
         issuer.set_issuertype(proto::ForeignEntity);
         issuer.mutable_foreignentity()->set_name("Foreign Ltd");
       },
       u"ForeignEntity",
       {{u"Inn", u""}, {u"Kpp", u""}, {u"Name", u"Foreign Ltd"}},
       {}},
      {"individual entity",
       [](auto& issuer) {
         issuer.set_issuertype(proto::IndividualEntity);
         issuer.mutable_individualentity()->set_inn("770000000111");
         issuer.mutable_individualentity()->set_name("ИП Кузнецов");
       },
       u"IndividualEntity",
       {{u"Inn", u"770000000111"}, {u"Name", u"ИП Кузнецов"}},
       {u"Kpp"}},
      {"physical entity with a full name",
       [](auto& issuer) {
         issuer.set_issuertype(proto::PhysicalEntity);
         auto& party = *issuer.mutable_physicalentity();
         party.set_inn("770000000222");
         party.mutable_fullname()->set_lastname("Сидорова");
         party.mutable_fullname()->set_firstname("Анна");
         party.mutable_fullname()->set_middlename("Петровна");
       },
       u"PhysicalEntity",
       {{u"Inn", u"770000000222"}, {u"Name", u"Сидорова Анна Петровна"}},
       {u"Kpp"}},
      {"physical entity without a full name",
       [](auto& issuer) {
         issuer.set_issuertype(proto::PhysicalEntity);
         issuer.mutable_physicalentity()->set_inn("");
         issuer.mutable_physicalentity()->clear_fullname();
       },
       u"PhysicalEntity",
       {{u"Inn", u""}, {u"Name", u""}},
       {}},
      {"unknown type", [](auto& issuer) { issuer.set_issuertype(proto::UnknownIssuerType); }, nullptr, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto description = Description();
    // Cleared first, so only the party this row fills is present in the issuer.
    description.clear_issuer();
    row.fill(*description.mutable_issuer());
    const LateBoundObject poa = Wrap(description);
    const CallResult issuer = poa.Get(u"Issuer");
    ASSERT_TRUE(issuer.ok()) << issuer;
    if (!row.type) {
      EXPECT_EQ(issuer.vt(), VT_EMPTY);
      continue;
    }
    ASSERT_EQ(issuer.vt(), VT_DISPATCH);
    // A second read returns the very object of the first read.
    EXPECT_EQ(Identity(poa.Get(u"Issuer")), Identity(issuer)) << "one object on every read";
    const LateBoundObject object = issuer.Object();
    EXPECT_EQ(object.Get(u"Type").Text(), row.type);
    for (const auto& [member, text] : row.texts) {
      const CallResult read = object.Get(member);
      ASSERT_TRUE(read.ok()) << read;
      EXPECT_EQ(read.vt(), VT_BSTR);
      EXPECT_EQ(read.Text(), text);
    }
    // Only the rows that list unknown members check them. The Kpp of the physical entity without a
    // full name is therefore left unchecked.
    for (const auto& member : row.unknown) EXPECT_EQ(object.Get(member).hr, DISP_E_UNKNOWNNAME);
    // The base interface is the same object and answers the same Type.
    ATL::CComPtr<IPowerOfAttorneyIssuerBase> base;
    ASSERT_EQ(object.get()->QueryInterface(IID_IPowerOfAttorneyIssuerBase, reinterpret_cast<void**>(&base)), S_OK);
    // The base interface resolves to the same object pointer as the issuer object itself.
    EXPECT_EQ(static_cast<IDispatch*>(base.p), object.get());
    EXPECT_EQ(LateBoundObject(base.p).Get(u"Type").Text(), row.type);
  }
}

TEST_F(PowerOfAttorneyTest, AConfidantActsForAnOrganizationOrForNone) {
  auto description = Description();
  auto& confidant = *description.mutable_confidant();
  confidant.mutable_fullname()->set_middlename("Сергеевич");
  const LateBoundObject alone = Wrap(description).Get(u"Confidant").Object();
  // The name joins the last, first and middle names with single spaces. The first two come from
  // the fixture's description.
  EXPECT_EQ(alone.Get(u"Name").Text(), u"Petrov Ivan Сергеевич");
  EXPECT_EQ(alone.Get(u"Inn").Text(), u"770000000001");
  const CallResult none = alone.Get(u"Organization");
  ASSERT_TRUE(none.ok()) << none;
  // No organization gives a successful read of VT_EMPTY, not an error.
  EXPECT_EQ(none.vt(), VT_EMPTY);

  auto& organization = *confidant.mutable_organization();
  organization.set_inn("7702000000");
  organization.set_name("АО «Вектор»");
  // Wrapped anew, because the earlier model was built from the description before the organization
  // was added.
  const LateBoundObject acting = Wrap(description).Get(u"Confidant").Object();
  const CallResult first = acting.Get(u"Organization");
  ASSERT_EQ(first.vt(), VT_DISPATCH) << first;
  EXPECT_EQ(Identity(acting.Get(u"Organization")), Identity(first));
  const LateBoundObject company = first.Object();
  EXPECT_EQ(company.Get(u"Inn").Text(), u"7702000000");
  // An unset Kpp reads as empty text.
  EXPECT_EQ(company.Get(u"Kpp").Text(), u"");
  EXPECT_EQ(company.Get(u"Name").Text(), u"АО «Вектор»");
}

TEST_F(PowerOfAttorneyTest, PermissionsOfBothKindsWithTheirRestrictions) {
  auto description = Description();
  auto& info = *description.mutable_permissions();
  info.set_transferpermission("LossOnTransfer");
  info.set_jointpermissions("Group");
  auto& text = *info.add_permissions();
  text.set_text1("1");
  text.set_textpermission("Подписывать счета-фактуры");
  auto& machine = *info.add_permissions();
  machine.set_text1("2");
  auto& first = *machine.add_machinereadablepermissions();
  first.set_code("02.01");
  first.set_name("Подписание");
  first.set_mnemonic("SIGN");
  auto& limited = *first.add_restrictions();
  limited.set_number1(1);
  limited.set_code("R1");
  limited.set_name("Сумма");
  limited.set_valuecode("VC");
  limited.set_valuename("До");
  limited.set_valuetext("100000");
  auto& open = *first.add_restrictions();
  open.set_number1(2);
  open.set_code("R2");
  open.set_name("Без значения");
  auto& second = *machine.add_machinereadablepermissions();
  second.set_code("02.02");
  second.set_name("Отказ");

  const LateBoundObject poa = Wrap(description);
  const LateBoundObject permissions = poa.Get(u"Permissions").Object();
  EXPECT_EQ(permissions.Get(u"TransferPermission").Text(), u"LossOnTransfer");
  EXPECT_EQ(permissions.Get(u"JointPermissions").Text(), u"Group");
  const CallResult list = permissions.Get(u"Permissions");
  EXPECT_EQ(Identity(permissions.Get(u"Permissions")), Identity(list)) << "one collection on every read";
  const LateBoundObject items = list.Object();
  ASSERT_EQ(items.Get(u"Count").Long(), 2);

  // A permission holding a text reads as HumanReadableText, and its PermissionInfo is that text as
  // a BSTR.
  const LateBoundObject human = items.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(human.Get(u"Type").Text(), u"HumanReadableText");
  const CallResult said = human.Get(u"PermissionInfo");
  EXPECT_EQ(said.vt(), VT_BSTR);
  EXPECT_EQ(said.Text(), u"Подписывать счета-фактуры");

  // A permission with machine-readable entries reads as MachineReadable, and its PermissionInfo is
  // a collection of those entries that returns the same object on each read.
  const LateBoundObject machineReadable = items.Call(u"GetItem", {1}).Object();
  EXPECT_EQ(machineReadable.Get(u"Type").Text(), u"MachineReadable");
  const CallResult entries = machineReadable.Get(u"PermissionInfo");
  ASSERT_EQ(entries.vt(), VT_DISPATCH) << entries;
  EXPECT_EQ(Identity(machineReadable.Get(u"PermissionInfo")), Identity(entries));
  ASSERT_EQ(entries.Object().Get(u"Count").Long(), 2);
  const LateBoundObject signing = entries.Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(signing.Get(u"Code").Text(), u"02.01");
  EXPECT_EQ(signing.Get(u"Name").Text(), u"Подписание");
  EXPECT_EQ(signing.Get(u"Mnemonic").Text(), u"SIGN");
  const LateBoundObject refusing = entries.Object().Call(u"GetItem", {1}).Object();
  // An unset mnemonic reads as empty text.
  EXPECT_EQ(refusing.Get(u"Mnemonic").Text(), u"");
  // No restrictions gives an empty collection with Count 0, not VT_EMPTY.
  EXPECT_EQ(refusing.Get(u"Restrictions").Object().Get(u"Count").Long(), 0);

  const LateBoundObject restrictions = signing.Get(u"Restrictions").Object();
  ASSERT_EQ(restrictions.Get(u"Count").Long(), 2);
  const LateBoundObject withValue = restrictions.Call(u"GetItem", {0}).Object();
  EXPECT_EQ(withValue.Get(u"Code").Text(), u"R1");
  EXPECT_EQ(withValue.Get(u"Name").Text(), u"Сумма");
  const LateBoundObject value = withValue.Get(u"Value").Object();
  EXPECT_EQ(value.Get(u"Code").Text(), u"VC");
  EXPECT_EQ(value.Get(u"Name").Text(), u"До");
  EXPECT_EQ(value.Get(u"Text").Text(), u"100000");
  // A restriction without value fields reads its Value as VT_EMPTY.
  const CallResult noValue = restrictions.Call(u"GetItem", {1}).Object().Get(u"Value");
  ASSERT_TRUE(noValue.ok()) << noValue;
  EXPECT_EQ(noValue.vt(), VT_EMPTY);
}

TEST_F(PowerOfAttorneyTest, AnIdAloneLeavesEveryChildEmpty) {
  // Only an id, with no description behind it.
  const LateBoundObject poa = Wrap(std::make_shared<PowerOfAttorney>(POAId("77-1", kInn)));
  for (const char16_t* member : {u"Issuer", u"Confidant", u"Permissions", u"Delegation"}) {
    // A plain unit-by-unit narrowing, enough for these ASCII member names.
    SCOPED_TRACE(std::string(member, member + std::char_traits<char16_t>::length(member)));
    const CallResult read = poa.Get(member);
    ASSERT_TRUE(read.ok()) << read;
    EXPECT_EQ(read.vt(), VT_EMPTY);
  }
  const LateBoundObject id = poa.Get(u"Id").Object();
  EXPECT_EQ(id.Get(u"RegistrationNumber").Text(), u"77-1");
  EXPECT_EQ(id.Get(u"IssuerINN").Text(), u"7700000009");
  // Dates the model lacks read as DATE 0.0.
  EXPECT_EQ(poa.Get(u"BeginDate").Double(), 0.0);
  EXPECT_EQ(poa.Get(u"System").Text(), u"");
}

TEST_F(PowerOfAttorneyTest, AScalarGetterRefusesANullOutPointer) {
  auto description = Description();
  // An organization is given so that Confidant reads as an object whose getters can be called
  // below.
  description.mutable_confidant()->mutable_organization()->set_inn("1");
  description.mutable_confidant()->mutable_organization()->set_name("x");
  const ATL::CComPtr<IPowerOfAttorney> poa =
      CPowerOfAttorney::Wrap(std::make_shared<PowerOfAttorney>(description), box.context());
  EXPECT_EQ(poa->get_Id(nullptr), E_POINTER);
  EXPECT_EQ(poa->get_Issuer(nullptr), E_POINTER);
  EXPECT_EQ(poa->get_BeginDate(nullptr), E_POINTER);
  EXPECT_EQ(poa->get_System(nullptr), E_POINTER);
  ATL::CComPtr<IPowerOfAttorneyId> id;
  ASSERT_EQ(poa->get_Id(&id), S_OK);
  EXPECT_EQ(id->get_IssuerINN(nullptr), E_POINTER);
  VARIANT confidant;
  VariantInit(&confidant);
  ASSERT_EQ(poa->get_Confidant(&confidant), S_OK);
  ATL::CComQIPtr<IPowerOfAttorneyConfidant> person(confidant.pdispVal);
  // Clears the variant's reference; person still holds its own from the QueryInterface.
  VariantClear(&confidant);
  ASSERT_TRUE(person);
  EXPECT_EQ(person->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(person->get_Organization(nullptr), E_POINTER);
}

TEST_F(PowerOfAttorneyTest, MembersKeepTheirTypeLibraryIds) {
  auto description = Description();
  auto& issuer = *description.mutable_issuer();
  issuer.set_issuertype(proto::LegalEntity);
  issuer.mutable_legalentity()->set_inn("1");
  issuer.mutable_legalentity()->set_kpp("2");
  issuer.mutable_legalentity()->set_name("3");
  description.mutable_confidant()->mutable_organization()->set_inn("4");
  description.mutable_confidant()->mutable_organization()->set_name("5");
  auto& permission = *description.mutable_permissions()->add_permissions();
  permission.set_text1("1");
  auto& machine = *permission.add_machinereadablepermissions();
  machine.set_code("c");
  machine.set_name("n");
  auto& restriction = *machine.add_restrictions();
  restriction.set_number1(1);
  restriction.set_code("r");
  restriction.set_name("n");
  restriction.set_valuetext("t");
  auto own = std::make_shared<PowerOfAttorney>(description);
  // A one-member delegation so that Delegation reads as an object whose ids are checked.
  own->SetDelegation(
      core::zendra::power_of_attorney::MakeDelegation({std::make_shared<PowerOfAttorney>(Description())}));

  const LateBoundObject poa = Wrap(own);
  const LateBoundObject legal = poa.Get(u"Issuer").Object();
  const LateBoundObject confidant = poa.Get(u"Confidant").Object();
  const LateBoundObject permissions = poa.Get(u"Permissions").Object();
  const LateBoundObject first = permissions.Get(u"Permissions").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject entry = first.Get(u"PermissionInfo").Object().Call(u"GetItem", {0}).Object();
  const LateBoundObject limit = entry.Get(u"Restrictions").Object().Call(u"GetItem", {0}).Object();
  struct Row {
    const char* what;
    LateBoundObject object;
    std::vector<views_test::Member> members;
    // The number passed to ExpectMemberIds; only the legal entity row gives another, 3.
    int depth = 2;
  };
  const std::vector<Row> rows = {
      {"power of attorney",
       poa,
       {{u"Id"},
        {u"Issuer"},
        {u"Confidant"},
        {u"BeginDate"},
        {u"EndDate"},
        {u"Permissions"},
        {u"System"},
        {u"IdFile"},
        {u"Delegation"},
        {u"SaveContent"},
        {u"SaveContentWithChain"}}},
      {"id", poa.Get(u"Id").Object(), {{u"RegistrationNumber"}, {u"IssuerINN"}}},
      {"issuer base", legal, {{u"Type"}}},
      {"legal entity", legal, {{u"Inn"}, {u"Kpp"}, {u"Name"}}, 3},
      {"confidant", confidant, {{u"Name"}, {u"Inn"}, {u"Organization"}}},
      {"organization", confidant.Get(u"Organization").Object(), {{u"Inn"}, {u"Kpp"}, {u"Name"}}},
      {"permissions", permissions, {{u"Permissions"}, {u"TransferPermission"}, {u"JointPermissions"}}},
      {"permission", first, {{u"Type"}, {u"PermissionInfo"}}},
      {"machine-readable", entry, {{u"Code"}, {u"Name"}, {u"Mnemonic"}, {u"Restrictions"}}},
      {"restriction", limit, {{u"Code"}, {u"Name"}, {u"Value"}}},
      {"restriction value", limit.Get(u"Value").Object(), {{u"Code"}, {u"Name"}, {u"Text"}}},
      {"delegation", poa.Get(u"Delegation").Object(), {{u"DelegationChain"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(row.object);
    views_test::ExpectMemberIds(row.object, row.members, row.depth);
  }
}

// Members as the service's loader links them: each one's delegation lists
// the members before it.
std::vector<std::shared_ptr<PowerOfAttorney>> LoadedChain(int length) {
  std::vector<std::shared_ptr<PowerOfAttorney>> chain;
  for (int k = 0; k < length; ++k) {
    auto member =
        std::make_shared<PowerOfAttorney>(fixtures::PowerOfAttorneyDescription("C-" + std::to_string(k), kInn));
    // Member k's delegation lists members 0 to k-1 by shared pointer. Through nested delegations,
    // member 24 can reach member 0 along 2^23 paths.
    member->SetDelegation(core::zendra::power_of_attorney::MakeDelegation(chain));
    chain.push_back(std::move(member));
  }
  return chain;
}

TEST_F(PowerOfAttorneyTest, AChainOf25IsBuiltAtOnceWithOneObjectPerMember) {
  constexpr int kLength = 25;
  auto own = std::make_shared<PowerOfAttorney>(Description("OWN"));
  own->SetDelegation(core::zendra::power_of_attorney::MakeDelegation(LoadedChain(kLength)));

  // Built once per path through the chain, the members would be 2^25
  // objects: far longer than this bound, which a loaded machine still meets.
  const auto started = std::chrono::steady_clock::now();
  const LateBoundObject poa = Wrap(own);
  // The object for the whole chain is built when the power of attorney is wrapped, so the time is
  // measured around Wrap alone.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

  const LateBoundObject chain = poa.Get(u"Delegation").Object().Get(u"DelegationChain").Object();
  ASSERT_EQ(chain.Get(u"Count").Long(), kLength);
  std::vector<IDispatch*> members;
  for (int k = 0; k < kLength; ++k) {
    const CallResult item = chain.Call(u"GetItem", {k});
    ASSERT_EQ(item.vt(), VT_DISPATCH) << item;
    members.push_back(Identity(item));
    const std::string number = "C-" + std::to_string(k);
    EXPECT_EQ(item.Object().Get(u"Id").Object().Get(u"RegistrationNumber").Text(),
              std::u16string(number.begin(), number.end()));
  }
  // 25 distinct pointers, so each member is one object.
  EXPECT_EQ(std::set<IDispatch*>(members.begin(), members.end()).size(), static_cast<std::size_t>(kLength));
  // Wherever a later member's delegation lists a member, it is the same object.
  for (int k = 0; k < kLength; ++k) {
    SCOPED_TRACE(k);
    const CallResult delegation = chain.Call(u"GetItem", {k}).Object().Get(u"Delegation");
    if (k == 0) {
      // Member 0 was given an empty list and reads Delegation as VT_EMPTY.
      EXPECT_EQ(delegation.vt(), VT_EMPTY);
      continue;
    }
    const LateBoundObject inner = delegation.Object().Get(u"DelegationChain").Object();
    ASSERT_EQ(inner.Get(u"Count").Long(), k);
    // Member j seen through a later member's delegation is the same object as member j in the top
    // chain.
    for (int j = 0; j < k; ++j) EXPECT_EQ(Identity(inner.Call(u"GetItem", {j})), members[j]);
  }
}

TEST_F(PowerOfAttorneyTest, ContentIsSavedWithItsSignatureAndItsChainInsideItsDirectory) {
  views_test::RecordedEvents events;
  const fs::path out = home.path() / "out";
  fs::create_directory(out);
  // The explicit length keeps the embedded NUL in the content, which a plain C-string constructor
  // would stop before, so the saved file must hold the bytes as given.
  const std::string xml("<?xml version=\"1.0\"?>\r\n<Доверенность>\0\xff</Доверенность>", 50);
  auto own = std::make_shared<PowerOfAttorney>(Description("OWN-1"));
  own->SetDelegation(
      core::zendra::power_of_attorney::MakeDelegation({std::make_shared<PowerOfAttorney>(POAId("A-1", kInn)),
                                                       std::make_shared<PowerOfAttorney>(POAId("../evil", kInn))}));
  Cache(POAId("OWN-1", kInn), xml, "own signature");
  // An empty signature is still written, as an empty .sgn file.
  Cache(POAId("A-1", kInn), "first", "");
  Cache(POAId("../evil", kInn), "evil", "evil signature");
  const LateBoundObject poa = Wrap(own);

  const CallResult alone = poa.Call(u"SaveContent", {(out / "alone.xml").u16string()});
  ASSERT_TRUE(alone.ok()) << alone;
  // SaveContent writes the content to the path and the signature to the same path with ".sgn"
  // appended.
  EXPECT_EQ(Tree(out), (std::set<std::string>{"alone.xml", "alone.xml.sgn"}));
  EXPECT_EQ(ReadAll(out / "alone.xml"), xml);
  EXPECT_EQ(ReadAll(out / "alone.xml.sgn"), "own signature");

  const CallResult chained = poa.Call(u"SaveContentWithChain", {(out / "poa.xml").u16string()});
  ASSERT_TRUE(chained.ok()) << chained;
  // The chain directory is "Передоверие " followed by the stem of the target file, "poa" for
  // poa.xml.
  const std::string dir = "Передоверие poa";
  EXPECT_EQ(Tree(out),
            (std::set<std::string>{"alone.xml", "alone.xml.sgn", "poa.xml", "poa.xml.sgn", dir, dir + "/A-1.xml",
                                   dir + "/A-1.xml.sgn", dir + "/.._evil.xml", dir + "/.._evil.xml.sgn"}));
  EXPECT_EQ(ReadAll(out / "poa.xml"), xml);
  EXPECT_EQ(ReadAll(out / dir / "A-1.xml"), "first");
  EXPECT_EQ(ReadAll(out / dir / "A-1.xml.sgn"), "");
  EXPECT_EQ(ReadAll(out / dir / ".._evil.xml"), "evil");
  EXPECT_EQ(ReadAll(out / dir / ".._evil.xml.sgn"), "evil signature");
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"PowerOfAttorney.SaveContent", "PowerOfAttorney.SaveContentWithChain"}));
  // All content came from the cache, so the service received no request.
  EXPECT_EQ(box.requests(), 0u);
}

TEST_F(PowerOfAttorneyTest, SavingFailsOnAnEmptyChainOrAMissingContentAndIsCountedAnyway) {
  views_test::RecordedEvents events;
  const fs::path out = home.path() / "out";
  fs::create_directory(out);
  auto delegated = std::make_shared<PowerOfAttorney>(Description("D-1"));
  // An empty delegation object: the chain exists but has no members.
  delegated->SetDelegation(std::make_shared<PowerOfAttorneyDelegation>());
  Cache(POAId("D-1", kInn), "delegated", "sig");
  const LateBoundObject poa = Wrap(delegated);

  const CallResult empty = poa.Call(u"SaveContentWithChain", {(out / "d.xml").u16string()});
  EXPECT_EQ(empty.error(), kEmptyChain) << empty;
  EXPECT_EQ(empty.source, u"PowerOfAttorney.SaveContentWithChain");
  // The refused call wrote nothing, not even the member's own file.
  EXPECT_TRUE(Tree(out).empty());
  // The same model still saves its own content without a chain.
  ASSERT_TRUE(poa.Call(u"SaveContent", {(out / "d.xml").u16string()}).ok());
  EXPECT_EQ(ReadAll(out / "d.xml"), "delegated");

  const LateBoundObject unknown = Wrap(Description("M-9"));
  for (const char16_t* member : {u"SaveContent", u"SaveContentWithChain"}) {
    const CallResult missing = unknown.Call(member, {(out / "m.xml").u16string()});
    EXPECT_EQ(missing.error(), kContentNotFound) << missing;
    EXPECT_EQ(missing.source, u"PowerOfAttorney." + std::u16string(member));
    // The description ends with the registration number and the INN joined by a colon.
    EXPECT_TRUE(EndsWith(missing.description, u"\nPOA: M-9:7700000009")) << missing;
  }
  EXPECT_FALSE(fs::exists(out / "m.xml"));
  // Failed calls are counted too: the refused chain save, the successful save, then both saves of
  // the uncached M-9.
  EXPECT_EQ(events.Take(),
            (std::vector<std::string>{"PowerOfAttorney.SaveContentWithChain", "PowerOfAttorney.SaveContent",
                                      "PowerOfAttorney.SaveContent", "PowerOfAttorney.SaveContentWithChain"}));
}

// The dates are the UTC day whatever the local zone.
class PowerOfAttorneyDates : public PowerOfAttorneyTest, public ::testing::WithParamInterface<const char*> {
 protected:
  ztest::TimeZoneFor zone{GetParam()};
};

TEST_P(PowerOfAttorneyDates, AreTheWholeUtcDay) {
  // The process reads its zone once, at the first conversion: the zone of
  // the parameter counts only where none was read before.
  if (ztest::RanInFreshProcess()) return;
  using namespace std::chrono;
  constexpr std::int64_t kUnixEpochInTicks = 621355968000000000;  // .NET ticks of 1970-01-01
  // 21:30 UTC, late enough in the day that UTC+10 is already on the 6th while Los Angeles is still
  // on the 5th.
  const auto begin = sys_days(year(2024) / March / 5) + hours(21) + minutes(30);
  auto description = Description();
  // Ticks are 100 ns, so seconds are multiplied by 10,000,000.
  description.mutable_begindate()->set_ticks(kUnixEpochInTicks +
                                             duration_cast<seconds>(begin.time_since_epoch()).count() * 10'000'000);
  const LateBoundObject poa = Wrap(description);
  const CallResult read = poa.Get(u"BeginDate");
  ASSERT_TRUE(read.ok()) << read;
  EXPECT_EQ(read.vt(), VT_DATE);
  // 45356 is the DATE of 2024-03-05 (45352 being 03-01): the UTC day with the time dropped, in
  // both zones.
  EXPECT_EQ(read.value.date, 45356.0);
  EXPECT_EQ(poa.Get(u"EndDate").value.date, 0.0) << "0 ticks read 0.0";
}

// One zone ahead of UTC and one behind it, so a conversion to local time would move the date in at
// least one of them.
INSTANTIATE_TEST_SUITE_P(TwoZones, PowerOfAttorneyDates, ::testing::Values("Asia/Vladivostok", "America/Los_Angeles"));

}  // namespace

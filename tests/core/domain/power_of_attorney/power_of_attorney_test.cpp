/*
 * Exercises the power-of-attorney model built from its protobuf messages: the top-level record
 * with its dates, issuer, confidant and permissions, the issuer variant chosen by type, permission
 * names read into enums, the two permission kinds, delegation chains built by the caller, and
 * registration and prevalidation results. Unknown permission names surface as the enumeration
 * exception with id 1016, whose message appends the bad name. A model built from an id alone has
 * no issuer or permissions and zero dates.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <variant>

#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/registration_result.h"
#include "core/domain/status_model/power_of_attorney_status.h"
#include "foundation/core/utils/exception/exception.h"
#include "support/environment.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

namespace poa = core::zendra::power_of_attorney;
namespace pb = Zendra::Api::Proto::PowersOfAttorney;

// Builds a complete legal-entity record that differs only by registration number; the end date is
// 5000000 ticks, half a second, after the begin date, and no transfer permission is set.
pb::PowerOfAttorney Message(const std::string& number) {
  pb::PowerOfAttorney message;
  message.mutable_fullid()->set_registrationnumber(number);
  message.mutable_fullid()->set_issuerinn("7700000001");
  message.mutable_issuer()->set_issuertype(pb::LegalEntity);
  auto& legal = *message.mutable_issuer()->mutable_legalentity();
  legal.set_inn("7700000001");
  legal.set_kpp("770001001");
  legal.set_name("Ромашка");
  message.mutable_confidant()->mutable_fullname()->set_lastname("Петров");
  message.mutable_confidant()->set_inn("770000000001");
  message.mutable_begindate()->set_ticks(637134336000000000);
  message.mutable_enddate()->set_ticks(637134336005000000);
  message.mutable_permissions()->set_jointpermissions("Personal");
  return message;
}

// 100-nanosecond units since 1970.
std::int64_t Units(std::chrono::system_clock::time_point point) {
  // duration_cast truncates toward zero, and system_clock counts from the Unix epoch, so the
  // result compares directly with the expected unit counts.
  return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
             point.time_since_epoch())
      .count();
}

TEST(PowerOfAttorney, BuildsTheModelFromTheMessage) {
  // The process time zone is moved away from UTC so the date checks show the conversion does not
  // depend on it.
  const ztest::TimeZoneFor zone("America/New_York");
  pb::PowerOfAttorney message = Message("N-1");
  message.set_system("system");
  message.set_idfile("file");
  *message.add_nestedpowersofattorney() = Message("N-0");
  // The constructor does not turn the nested record into a delegation; GetDelegation stays empty
  // until SetDelegation is called.
  poa::PowerOfAttorney model(message);

  EXPECT_EQ(model.GetId(), poa::POAId("N-1", "7700000001"));
  // The expected count equals the message ticks 637134336000000000 less 621355968000000000.
  EXPECT_EQ(Units(model.GetBeginDate()), 15778368000000000);
  // The end ticks are 5000000 higher, yet the same count is expected, so dates keep whole seconds
  // only.
  EXPECT_EQ(Units(model.GetEndDate()), 15778368000000000);  // the half second is dropped
  EXPECT_EQ(model.GetSystem(), "system");
  EXPECT_EQ(model.GetIdFile(), "file");
  EXPECT_FALSE(model.GetDelegation());
  const auto& legal = std::get<poa::participant::LegalEntity>(model.GetIssuer()->GetParty());
  EXPECT_EQ(legal.Kpp, "770001001");
  // The name renders as three space-joined parts; with only a surname set, two spaces follow it.
  EXPECT_EQ(model.GetConfidant()->Name.ToString(), "Петров  ");
  EXPECT_FALSE(model.GetConfidant()->Organization);
  // With no transfer permission in the message, the value reads as CannotTransfer.
  EXPECT_EQ(model.GetPermissions()->GetTransferPermission(), poa::CannotTransfer);

  message.mutable_begindate()->set_ticks(0);
  // Zero ticks maps to the 1970 origin rather than to a negative count.
  EXPECT_EQ(Units(poa::PowerOfAttorney(message).GetBeginDate()), 0);

  // A model made from an id alone carries no issuer or permissions and a zero end date.
  poa::PowerOfAttorney unknown(poa::POAId("N-2", "7700000001"));
  EXPECT_FALSE(unknown.GetIssuer());
  EXPECT_FALSE(unknown.GetPermissions());
  EXPECT_EQ(Units(unknown.GetEndDate()), 0);
}

// Both entity submessages are filled, so each case proves the issuer type alone picks the variant
// alternative.
TEST(PowerOfAttorney, IssuerKindFollowsTheTypeAlone) {
  pb::PowerOfAttorneyIssuer message;
  message.mutable_legalentity()->set_inn("legal");
  message.mutable_individualentity()->set_inn("individual");
  message.mutable_individualentity()->set_name("ИП Петров");

  message.set_issuertype(pb::IndividualEntity);
  poa::participant::Issuer individual(message);
  // The alternatives are indexed 0 for an unknown type, 2 for a foreign entity and 3 for an
  // individual entity.
  ASSERT_EQ(individual.GetParty().index(), 3u);
  EXPECT_EQ(std::get<poa::participant::IndividualEntity>(individual.GetParty()).Inn, "individual");

  message.set_issuertype(pb::ForeignEntity);
  poa::participant::Issuer foreign(message);
  ASSERT_EQ(foreign.GetParty().index(), 2u);
  // No foreign submessage is set, so the chosen alternative is built from defaults with an empty
  // name.
  EXPECT_EQ(std::get<poa::participant::ForeignEntity>(foreign.GetParty()).Name, "");

  message.set_issuertype(pb::UnknownIssuerType);
  EXPECT_EQ(poa::participant::Issuer(message).GetParty().index(), 0u);
  EXPECT_EQ(EnumToString(poa::participant::Issuer(message).GetType()), "Unknown");

  // A type the schema does not name does not parse into the field.
  pb::PowerOfAttorneyIssuer seven;
  ASSERT_TRUE(seven.ParsePartialFromString(std::string("\x08\x07", 2)));
  // With the field left unset, the issuer reads as the unknown alternative.
  EXPECT_EQ(poa::participant::Issuer(seven).GetParty().index(), 0u);

  pb::PowerOfAttorneyIssuer physical;
  physical.set_issuertype(pb::PhysicalEntity);
  physical.mutable_physicalentity()->set_inn("770000000001");
  // Name is optional: it is absent until the fullname submessage exists, then present even with
  // every part empty.
  EXPECT_FALSE(std::get<poa::participant::PhysicalEntity>(poa::participant::Issuer(physical).GetParty()).Name);
  physical.mutable_physicalentity()->mutable_fullname();
  auto name = std::get<poa::participant::PhysicalEntity>(poa::participant::Issuer(physical).GetParty()).Name;
  ASSERT_TRUE(name);
  EXPECT_EQ(name->Surname, "");
  EXPECT_EQ(name->Patronymic, "");
}

// Names match without regard to case for both enums, and a missing transfer permission reads as
// CannotTransfer.
TEST(PowerOfAttorney, PermissionNamesMatchWithoutRegardToCase) {
  struct Case {
    std::optional<std::string> transfer;
    std::string joint;
    poa::TransferPermission transferValue;
    poa::JointPermissions jointValue;
  } cases[] = {
      {std::nullopt, "Personal", poa::CannotTransfer, poa::Personal},
      {"notlossontransfer", "GROUP", poa::NotLossOnTransfer, poa::Group},
      {"LossOnTransfer", "group", poa::LossOnTransfer, poa::Group},
      {"CANNOTTRANSFER", "pErSoNaL", poa::CannotTransfer, poa::Personal},
  };
  for (const auto& c : cases) {
    pb::PowerOfAttorneyPermissionsInfo message;
    if (c.transfer) message.set_transferpermission(*c.transfer);
    message.set_jointpermissions(c.joint);
    poa::PowerOfAttorneyPermissions permissions(message);
    EXPECT_EQ(permissions.GetTransferPermission(), c.transferValue) << c.joint;
    EXPECT_EQ(permissions.GetJointPermissions(), c.jointValue) << c.joint;
  }
}

// A joint permission has no default, so an absent name fails like an unknown one; a bad transfer
// name fails even beside a valid joint name.
TEST(PowerOfAttorney, UnknownPermissionNamesFail) {
  struct Case {
    std::optional<std::string> transfer;
    std::optional<std::string> joint;
    std::u16string details;
  } cases[] = {
      {std::nullopt, "Всем", u"Всем"},
      {std::nullopt, std::nullopt, u""},
      {"Transfer", "Personal", u"Transfer"},
  };
  for (const auto& c : cases) {
    pb::PowerOfAttorneyPermissionsInfo message;
    if (c.transfer) message.set_transferpermission(*c.transfer);
    if (c.joint) message.set_jointpermissions(*c.joint);
    try {
      poa::PowerOfAttorneyPermissions permissions(message);
      ADD_FAILURE() << "no throw";
    } catch (const core::utils::exception::Exception& error) {
      EXPECT_EQ(error.GetId(), 1016);
      EXPECT_STREQ(error.what(), "E_UNSUPPORTED_ENUM_VALUE");
      std::u16string expected = u"Неверное значение перечисления";
      // The message is the fixed text, plus a newline and the offending name only when that name
      // is non-empty; the absent joint case therefore has no second line.
      if (!c.details.empty()) expected += u"\n" + c.details;
      EXPECT_EQ(error.Message(), expected);
    }
  }
  // The FromName helpers return a found flag with the value instead of throwing.
  EXPECT_FALSE(poa::TransferPermissionFromName("Transfer").first);
  EXPECT_EQ(poa::JointPermissionsFromName("group"), std::make_pair(true, poa::Group));
}

// A text permission reads as HumanReadableText even when machine-readable entries are also
// present, and its content holds the string.
TEST(PowerOfAttorney, PermissionKindsAndRestrictions) {
  pb::PowerOfAttorneyPermissions text;
  text.set_textpermission("text");
  text.add_machinereadablepermissions()->set_code("1");
  text.add_machinereadablepermissions()->set_code("2");
  poa::PowerOfAttorneyPermission textPermission(text);
  EXPECT_EQ(textPermission.GetType(), poa::HumanReadableText);
  EXPECT_EQ(EnumToString(textPermission.GetType()), "HumanReadableText");
  EXPECT_EQ(std::get<std::string>(textPermission.GetContent()), "text");

  pb::PowerOfAttorneyPermissions list;
  auto& machine = *list.add_machinereadablepermissions();
  machine.set_code("C");
  machine.set_name("N");
  auto& onlyText = *machine.add_restrictions();
  onlyText.set_code("R1");
  onlyText.set_valuetext("значение");
  machine.add_restrictions()->set_code("R2");
  auto& crossed = *machine.add_restrictions();
  crossed.set_valuename("name");
  crossed.set_valuecode("code");
  poa::PowerOfAttorneyPermission listPermission(list);
  EXPECT_EQ(listPermission.GetType(), poa::MachineReadable);
  // Alternative 1 of the content holds the list of machine-readable items.
  const auto& items = std::get<1>(listPermission.GetContent());
  ASSERT_EQ(items.size(), 1u);
  // No mnemonic was set, so the optional stays empty.
  EXPECT_FALSE(items[0]->Mnemonic);
  ASSERT_EQ(items[0]->Restrictions.size(), 3u);
  const auto& value = items[0]->Restrictions[0]->Value;
  ASSERT_TRUE(value);
  // The restriction's own code R1 is not copied into its value; only valuetext, valuename and
  // valuecode feed Value.
  EXPECT_EQ(value->Code + "|" + value->Name + "|" + value->Text, "||значение");
  // A restriction with only a code has no value at all.
  EXPECT_FALSE(items[0]->Restrictions[1]->Value);
  EXPECT_EQ(items[0]->Restrictions[2]->Value->Code, "code");
  EXPECT_EQ(items[0]->Restrictions[2]->Value->Name, "name");

  // An empty message reads as the machine-readable kind with an empty list; get<1> would throw if
  // the text alternative were chosen.
  EXPECT_TRUE(std::get<1>(poa::PowerOfAttorneyPermission(pb::PowerOfAttorneyPermissions()).GetContent()).empty());
}

TEST(PowerOfAttorney, DelegationChains) {
  // An empty chain gives no delegation.
  EXPECT_FALSE(poa::MakeDelegation({}));

  // The loader's walk: each element gets the elements before it.
  pb::PowerOfAttorney outer = Message("N-3");
  *outer.add_nestedpowersofattorney() = Message("N-1");
  *outer.add_nestedpowersofattorney() = Message("N-2");
  std::vector<std::shared_ptr<poa::PowerOfAttorney>> chain;
  // Each element's delegation is made from the elements before it, so the first gets none and the
  // second holds the first.
  for (const auto& nested : outer.nestedpowersofattorney()) {
    auto element = std::make_shared<poa::PowerOfAttorney>(nested);
    element->SetDelegation(poa::MakeDelegation(chain));
    chain.push_back(element);
  }
  poa::PowerOfAttorney model(outer);
  // The outer record's delegation holds the whole chain in nesting order.
  model.SetDelegation(poa::MakeDelegation(chain));

  ASSERT_EQ(model.GetDelegation()->chain.size(), 2u);
  EXPECT_EQ(model.GetDelegation()->chain[0]->GetId().registrationNumber, "N-1");
  EXPECT_FALSE(chain[0]->GetDelegation());
  ASSERT_EQ(chain[1]->GetDelegation()->chain.size(), 1u);
  // Chains share elements by pointer, so the second element's delegation points at the very first
  // element.
  EXPECT_EQ(chain[1]->GetDelegation()->chain[0], chain[0]);
}

// A reply with errors reads as "Error" whatever status it carries, and keeps the errors as code
// and text pairs in their order.
TEST(PowerOfAttorney, ResultRecords) {
  pb::PowerOfAttorneyRegisterResult reply;
  reply.set_status("Processing");
  for (auto [code, text] : {std::pair{"A1", "first"}, {"B2", "second"}}) {
    auto& error = *reply.add_errors();
    error.set_code(code);
    error.set_text(text);
  }
  poa::RegistrationResult failed(reply);
  EXPECT_EQ(failed.status, "Error");
  EXPECT_FALSE(failed.powerOfAttorney);
  EXPECT_EQ(failed.errors, (std::vector<std::pair<std::string, std::string>>{{"A1", "first"}, {"B2", "second"}}));

  // A single code-and-message pair also gives "Error" with one entry.
  poa::RegistrationResult one(std::make_pair(std::string("C"), std::string("m")));
  EXPECT_EQ(one.status, "Error");
  EXPECT_EQ(one.errors.size(), 1u);

  auto model = std::make_shared<poa::PowerOfAttorney>(poa::POAId("N", "7700000001"));
  // A result built from a model is "Done", has no errors and shares the model pointer.
  poa::RegistrationResult done(model);
  EXPECT_EQ(done.status, "Done");
  EXPECT_EQ(done.powerOfAttorney, model);
  EXPECT_TRUE(done.errors.empty());

  pb::PowerOfAttorneyPrevalidateResult prevalidate;
  // Without a validation status the optional stays empty.
  EXPECT_FALSE(poa::Prevalidation(prevalidate).status);
  prevalidate.mutable_validationstatus()->set_statustext("ok");
  prevalidate.mutable_validationstatus()->set_statuscode(pb::IsValid);
  auto status = poa::Prevalidation(prevalidate).status;
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Text, "ok");
  // The status keeps its text and reads Id 2 for IsValid.
  EXPECT_EQ(status->Id, 2);
}

}  // namespace

// The signer and official views as a host script uses them, late-bound: each
// text property written and read back through the shared record, what an
// unset or empty value reads as, the sole-proprietor flag, and the read-only
// views that refuse every put but still answer every get.

#include "objects/poa/signer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/common/full_name.h"
#include "core/content/common/official.h"
#include "core/content/common/signer.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"

namespace {

using core::zendra::content::common::Official;
using core::zendra::content::common::Signer;
using ztest::CallResult;
using ztest::LateBoundObject;

// Error code every put on a read-only view must report.
constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);

using Field = std::optional<std::string>;

// Pairs a property name with an accessor that returns a reference into the record, so tests can
// check and compare the stored optional directly.
struct TextProperty {
  const char16_t* name;
  Field& (*field)(Signer&);
};

// Built once. The captureless lambdas convert to plain function pointers. They dereference
// Official and FullName, relying on a default Signer already holding both objects.
const std::vector<TextProperty>& SignerTexts() {
  static const std::vector<TextProperty> texts = {
      {u"Surname", [](Signer& s) -> Field& { return s.Official->FullName->Surname; }},
      {u"FirstName", [](Signer& s) -> Field& { return s.Official->FullName->FirstName; }},
      {u"Patronymic", [](Signer& s) -> Field& { return s.Official->FullName->Patronymic; }},
      {u"JobTitle", [](Signer& s) -> Field& { return s.Official->JobTitle; }},
      {u"Inn", [](Signer& s) -> Field& { return s.Inn; }},
      {u"SoleProprietorRegistrationCertificate",
       [](Signer& s) -> Field& { return s.SoleProprietorRegistrationCertificate; }},
  };
  return texts;
}

LateBoundObject SignerView(const std::shared_ptr<Signer>& record, bool readOnly) {
  return LateBoundObject(CSigner::Wrap(record, readOnly).p);
}

LateBoundObject OfficialView(const std::shared_ptr<Official>& record, bool readOnly) {
  return LateBoundObject(COfficial::Wrap(record, readOnly).p);
}

class SignerObjects : public ::testing::Test {
 protected:
  ztest::TemporaryPlatformHome home;
};

// Two writable views over one record show that a write through either is seen by the other. An
// unset member reads as empty text yet stays nullopt.
TEST_F(SignerObjects, SignerTextsReadAndWriteTheSharedRecord) {
  const auto record = std::make_shared<Signer>();
  const LateBoundObject signer = SignerView(record, false);
  const LateBoundObject other = SignerView(record, false);
  for (const TextProperty& text : SignerTexts()) {
    // Narrows each UTF-16 unit to a char for the trace label, which suffices for these ASCII
    // names.
    SCOPED_TRACE(std::string(text.name, text.name + std::char_traits<char16_t>::length(text.name)));
    const CallResult unset = signer.Get(text.name);
    ASSERT_TRUE(unset.ok()) << unset;
    EXPECT_EQ(unset.Text(), u"");
    EXPECT_FALSE(text.field(*record).has_value());

    ASSERT_TRUE(signer.Put(text.name, u"Иванов-Ёж").ok());
    EXPECT_EQ(text.field(*record), "Иванов-Ёж");
    EXPECT_EQ(other.Get(text.name).Text(), u"Иванов-Ёж");

    // An empty text is a value: the record's member is present.
    ASSERT_TRUE(other.Put(text.name, u"").ok());
    // After an empty put the member holds "" rather than nullopt, though a get reads the same as
    // when unset.
    EXPECT_EQ(text.field(*record), std::optional<std::string>(""));
    EXPECT_EQ(signer.Get(text.name).Text(), u"");
  }
  EXPECT_EQ(OwnObject<CSigner>(signer.get())->GetModel(), record);
}

// Unset reads as VT_BOOL false. A put of false stores a present false, not nullopt.
TEST_F(SignerObjects, TheSoleProprietorFlagReadsFalseUntilSet) {
  const auto record = std::make_shared<Signer>();
  const LateBoundObject signer = SignerView(record, false);
  const CallResult unset = signer.Get(u"IsSoleProprietor");
  ASSERT_TRUE(unset.ok()) << unset;
  EXPECT_EQ(unset.vt(), VT_BOOL);
  EXPECT_EQ(unset.value.boolVal, VARIANT_FALSE);

  ASSERT_TRUE(signer.Put(u"IsSoleProprietor", true).ok());
  EXPECT_EQ(record->IsSoleProprietor, std::optional<bool>(true));
  EXPECT_EQ(signer.Get(u"IsSoleProprietor").value.boolVal, VARIANT_TRUE);

  ASSERT_TRUE(signer.Put(u"IsSoleProprietor", false).ok());
  EXPECT_EQ(record->IsSoleProprietor, std::optional<bool>(false));
  EXPECT_EQ(signer.Get(u"IsSoleProprietor").value.boolVal, VARIANT_FALSE);
}

TEST_F(SignerObjects, AnOfficialViewSharesTheNameASignerWrites) {
  const auto record = std::make_shared<Signer>();
  const LateBoundObject signer = SignerView(record, false);
  // The official view wraps the signer's own Official object, so name and job title writes cross
  // in both directions.
  const LateBoundObject official = OfficialView(record->Official, false);
  for (const char16_t* name : {u"Surname", u"FirstName", u"Patronymic", u"JobTitle"}) {
    const std::u16string value = std::u16string(u"через подписанта ") + name;
    ASSERT_TRUE(signer.Put(name, value).ok());
    const CallResult read = official.Get(name);
    ASSERT_TRUE(read.ok()) << read;
    EXPECT_EQ(read.Text(), value);
    ASSERT_TRUE(official.Put(name, u"через должностное лицо").ok());
    EXPECT_EQ(signer.Get(name).Text(), u"через должностное лицо");
  }
}

// Each preset value differs from what the put tries to write, so a write that got through would
// show in the record checks at the end.
TEST_F(SignerObjects, ReadOnlyViewsRefuseEveryPutUnderItsContextAndStillRead) {
  auto record = std::make_shared<Signer>();
  record->Official->FullName->Surname = "Петров";
  record->Inn = "7700000001";
  record->IsSoleProprietor = true;
  const LateBoundObject signer = SignerView(record, true);
  const LateBoundObject official = OfficialView(record->Official, true);

  struct Put {
    const LateBoundObject* view;
    const char16_t* name;
    ztest::Arg value;
    const char16_t* context;
  };
  // Each refusal names its source as the view's type and property; the message text must appear
  // somewhere in the description.
  const Put puts[] = {
      {&signer, u"IsSoleProprietor", false, u"Signer.IsSoleProprietor"},
      {&signer, u"Surname", u"x", u"Signer.Surname"},
      {&signer, u"FirstName", u"x", u"Signer.FirstName"},
      {&signer, u"Patronymic", u"x", u"Signer.Patronymic"},
      {&signer, u"JobTitle", u"x", u"Signer.JobTitle"},
      {&signer, u"Inn", u"x", u"Signer.Inn"},
      {&signer, u"SoleProprietorRegistrationCertificate", u"x", u"Signer.SoleProprietorRegistrationCertificate"},
      {&official, u"Surname", u"x", u"Official.Surname"},
      {&official, u"FirstName", u"x", u"Official.FirstName"},
      {&official, u"Patronymic", u"x", u"Official.Patronymic"},
      {&official, u"JobTitle", u"x", u"Official.JobTitle"},
  };
  for (const Put& put : puts) {
    const CallResult refused = put.view->Put(put.name, put.value);
    EXPECT_EQ(refused.error(), kReadOnly) << refused;
    EXPECT_EQ(refused.source, put.context);
    EXPECT_NE(refused.description.find(u"Объект доступен только для чтения"), std::u16string::npos) << refused;
    // A refused put must not make the same property unreadable.
    EXPECT_TRUE(put.view->Get(put.name).ok());
  }
  // Members that were preset keep their values, and those never set stay nullopt.
  EXPECT_EQ(record->Official->FullName->Surname, std::optional<std::string>("Петров"));
  EXPECT_EQ(record->Official->FullName->FirstName, std::nullopt);
  EXPECT_EQ(record->Official->JobTitle, std::nullopt);
  EXPECT_EQ(record->Inn, std::optional<std::string>("7700000001"));
  EXPECT_EQ(record->SoleProprietorRegistrationCertificate, std::nullopt);
  EXPECT_EQ(record->IsSoleProprietor, std::optional<bool>(true));
  EXPECT_EQ(signer.Get(u"Surname").Text(), u"Петров");
  EXPECT_EQ(official.Get(u"Surname").Text(), u"Петров");
  EXPECT_EQ(signer.Get(u"IsSoleProprietor").value.boolVal, VARIANT_TRUE);
}

}  // namespace

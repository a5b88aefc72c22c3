// The power of attorney to attach as a host script uses it, late-bound: the
// choice and the sending type moving together, the names it takes, the
// values it refuses, and a power of attorney loaded from Base64 texts with a
// signature made by a test CA's certificate.

#include "core/posting/power_of_attorney_to_attach.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/details/own_object.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attachment/power_of_attorney_attachment.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/poa/power_of_attorney.h"
#include "objects/poa/power_of_attorney_to_attach.h"
#include "support/cert_fixtures.h"
#include "support/foreign_dispatch.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using ztest::CallResult;
using ztest::LateBoundObject;

// Expected error codes for the late-bound calls below; each test compares one of them with
// CallResult::error() and does not depend on what the number itself encodes.
constexpr HRESULT kInterfaceCast = static_cast<HRESULT>(0x800406B5u);
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);
constexpr HRESULT kEmptyContent = static_cast<HRESULT>(0x80040499u);
constexpr HRESULT kSignVerification = static_cast<HRESULT>(0x80040392u);
constexpr HRESULT kUnclassified = static_cast<HRESULT>(0x800405E8u);

// The loop walks the growing text. After the first "\r\n" at index 76, the next line begins two
// characters later, so the step of 78 leaves 76 characters per line. For 200 characters, breaks go
// in at 76 and 154, giving lines of 76, 76 and 48.
std::u16string Base64(const ztest::Der& bytes, bool lineBreaks = false) {
  std::string text = core::utils::string::ToBase64(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  // As the host's own Base64 writer breaks its lines.
  if (lineBreaks)
    for (std::size_t at = 76; at < text.size(); at += 78) text.insert(at, "\r\n");
  // The late-bound calls take UTF-16 strings, so the ASCII Base64 text is widened here.
  return zn1cutils::utf8_to_utf16(text);
}

// Copies the string's chars byte for byte, with no terminator, so the result can be signed and
// compared as raw content.
ztest::Der Utf8Bytes(const std::string& text) { return ztest::Der(text.begin(), text.end()); }

// Another server's object that claims IPowerOfAttorney: only our own check
// stands between it and a cast. No slot past IDispatch is ever called.
class ForeignPowerOfAttorney : public ztest::ForeignDispatch {
 public:
  ForeignPowerOfAttorney() : ForeignDispatch({IID_IPowerOfAttorney}) {}
};

// Members are built in declaration order. `issuer` needs `ca`, and `signature` needs both `xml`
// and `issuer`, so moving these members would use them before they exist.
class PowerOfAttorneyToAttachTest : public ::testing::Test {
 protected:
  // A new model and a wrapper over it; `view` is a second wrapper of the same model.
  void Fresh() {
    // Replacing the model drops every earlier choice; both wrappers are rebuilt so neither keeps
    // pointing at the old model.
    model = std::make_shared<PowerOfAttorneyToAttach>();
    object = LateBoundObject(CPowerOfAttorneyToAttach::Wrap(box.context(), model).p);
    view = LateBoundObject(CPowerOfAttorneyToAttach::Wrap(box.context(), model).p);
  }

  // The content text goes first and the signature text second, the order every test relies on.
  CallResult Load(const std::u16string& xml, const std::u16string& signature) const {
    return object.Call(u"LoadFromBase64", {xml, signature});
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issuer = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Issuer"}}));
  // The 200 filler characters make the Base64 of both content and signature longer than 76
  // characters, so the line-broken forms really contain breaks.
  const ztest::Der xml =
      Utf8Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Доверенность>" + std::string(200, 'x') + "</Доверенность>");
  // A signature over exactly these bytes by the test CA's issued certificate, the one valid pair
  // that loads succeed with.
  const ztest::Der signature = ztest::SignedByAll(xml, {&issuer});
  views_test::BoxFixture box;
  std::shared_ptr<PowerOfAttorneyToAttach> model;
  LateBoundObject object;
  LateBoundObject view;

  void SetUp() override { Fresh(); }
};

// What a read of PowerOfAttorney is expected to return after a row.
enum class Chosen { Empty, PowerOfAttorney };

// Rows run in order on one model unless `fresh` is set, so each row's expectations hold only after
// all the rows before it. For example, choosing a power of attorney reads back as UseDefault false
// and Meta. Then UseDefault = false clears the choice and falls back to NotUse. A load sets File
// and wins over a later Meta.
TEST_F(PowerOfAttorneyToAttachTest, TheChoiceAndTheSendingTypeMoveTogether) {
  const auto registered = std::make_shared<PowerOfAttorney>(POAId("77-1", "7700000001"));
  const LateBoundObject registeredObject(CPowerOfAttorney::Wrap(registered, box.context()).p);
  struct Row {
    const char* action;
    std::function<CallResult()> run;  // null: only the reads
    bool useDefault;
    Chosen powerOfAttorney;
    const char16_t* sendingType;
    // Only the rows that must start from a new model set this; Fresh() runs before their action.
    bool fresh = false;
  };
  // Shared by two rows so the same wrapper object is put both times.
  const auto chooseRegistered = [&] { return object.Put(u"PowerOfAttorney", registeredObject); };
  const std::vector<Row> rows = {
      {"a new model", nullptr, false, Chosen::Empty, u"NotUse", true},
      {"UseDefault = true", [&] { return object.Put(u"UseDefault", true); }, true, Chosen::Empty, u"Meta"},
      {"then SendingType = File", [&] { return object.Put(u"SendingType", u"File"); }, true, Chosen::Empty, u"File"},
      {"then SendingType = NotUse", [&] { return object.Put(u"SendingType", u"NotUse"); }, false, Chosen::Empty,
       u"NotUse"},
      {"a power of attorney chosen", chooseRegistered, false, Chosen::PowerOfAttorney, u"Meta"},
      {"then UseDefault = false drops it", [&] { return object.Put(u"UseDefault", false); }, false, Chosen::Empty,
       u"NotUse"},
      {"a power of attorney chosen again", chooseRegistered, false, Chosen::PowerOfAttorney, u"Meta"},
      {"LoadFromBase64", [&] { return Load(Base64(xml), Base64(signature)); }, false, Chosen::Empty, u"File"},
      {"then SendingType = Meta is ignored", [&] { return object.Put(u"SendingType", u"Meta"); }, false, Chosen::Empty,
       u"File"},
      {"SendingType = Meta on a new model", [&] { return object.Put(u"SendingType", u"Meta"); }, true, Chosen::Empty,
       u"Meta", true},
      // Any non-zero BOOL is true, also one whose low 16 bits are zero.
      {"UseDefault = 0x10000 on a new model", [&] { return object.Put(u"UseDefault", 0x10000); }, true, Chosen::Empty,
       u"Meta", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    // Fresh() also replaces `object`, so the row's action acts on the new model.
    if (row.fresh) Fresh();
    if (row.run) {
      const CallResult done = row.run();
      ASSERT_TRUE(done.ok()) << done;
    }
    // Read through the other wrapper: both see the one model.
    const CallResult useDefault = view.Get(u"UseDefault");
    ASSERT_TRUE(useDefault.ok()) << useDefault;
    EXPECT_EQ(useDefault.vt(), VT_I4);
    // UseDefault comes back as VT_I4, not VT_BOOL, with true read as -1 and false as 0.
    EXPECT_EQ(useDefault.value.lVal, row.useDefault ? -1 : 0);
    EXPECT_EQ(view.Get(u"SendingType").Text(), row.sendingType);
    const CallResult chosen = view.Get(u"PowerOfAttorney");
    if (row.powerOfAttorney == Chosen::Empty) {
      ASSERT_TRUE(chosen.ok()) << chosen;
      EXPECT_EQ(chosen.vt(), VT_EMPTY);
    } else {
      // A new object over the chosen model at every read.
      ASSERT_TRUE(chosen.ok()) << chosen;
      ASSERT_EQ(chosen.vt(), VT_DISPATCH);
      const CallResult again = view.Get(u"PowerOfAttorney");
      ASSERT_EQ(again.vt(), VT_DISPATCH);
      // Neither read returns the wrapper that was put, nor the same pointer twice; identity is
      // only checked through the model below.
      EXPECT_NE(chosen.value.pdispVal, again.value.pdispVal);
      EXPECT_NE(chosen.value.pdispVal, static_cast<IDispatch*>(registeredObject.get()));
      for (const CallResult* read : {&chosen, &again}) {
        // OwnObject must recognise each returned object as this server's CPowerOfAttorney, whose
        // model is the very shared_ptr that was chosen.
        const auto* own = OwnObject<CPowerOfAttorney>(read->value.pdispVal);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->GetModel(), registered);
      }
      EXPECT_EQ(model->GetPowerOfAttorney(), registered);
    }
  }
}

// Setting File on a new model turns UseDefault on, which the loop then checks stays on after each
// refusal.
TEST_F(PowerOfAttorneyToAttachTest, SendingTypeNamesMatchOnlyExactlyAndARefusalChangesNothing) {
  ASSERT_TRUE(object.Put(u"SendingType", u"File").ok());
  // Case, a leading space and a numeric form are each refused, so only the exact names are
  // accepted.
  for (const char16_t* wrong : {u"file", u"META", u" Meta", u"2"}) {
    const CallResult refused = object.Put(u"SendingType", wrong);
    EXPECT_EQ(refused.error(), kUnsupportedEnumValue) << refused;
    EXPECT_EQ(refused.source, u"PowerOfAttorneyToAttach.SendingType");
    // The description must end with a newline followed by the refused text as given.
    const std::u16string tail = std::u16string(u"\n") + wrong;
    EXPECT_TRUE(refused.description.size() >= tail.size() &&
                refused.description.compare(refused.description.size() - tail.size(), tail.size(), tail) == 0)
        << refused;
    EXPECT_EQ(object.Get(u"SendingType").Text(), u"File");
    EXPECT_TRUE(object.Get(u"UseDefault").Bool());
  }
}

// Loading first gives the model content and File, so each refused put must be shown to keep both
// rather than clear them.
TEST_F(PowerOfAttorneyToAttachTest, PowerOfAttorneyTakesNoOtherValueAndKeepsTheChoice) {
  ForeignPowerOfAttorney foreign;
  ASSERT_TRUE(Load(Base64(xml), Base64(signature)).ok());
  const auto loaded = model->GetSignedContent();
  ASSERT_NE(loaded, nullptr);
  // VariantInit leaves VT_EMPTY. The second variant is then set up by hand as a dispatch type
  // holding a null pointer.
  VARIANT empty;
  VariantInit(&empty);
  VARIANT noObject;
  VariantInit(&noObject);
  noObject.vt = VT_DISPATCH;
  noObject.pdispVal = nullptr;
  const std::vector<std::pair<const char*, ztest::Arg>> values = {
      {"VT_EMPTY", ztest::Arg(empty)},
      {"a string", ztest::Arg(u"77-1")},
      {"a null object", ztest::Arg(noObject)},
      {"an object that is not a power of attorney", ztest::Arg(view)},
      {"another server's object that claims IPowerOfAttorney", ztest::Arg(static_cast<IDispatch*>(&foreign))},
  };
  for (const auto& [what, value] : values) {
    SCOPED_TRACE(what);
    const CallResult refused = object.Put(u"PowerOfAttorney", value);
    EXPECT_EQ(refused.error(), kInterfaceCast) << refused;
    EXPECT_EQ(refused.source, u"PowerOfAttorneyToAttach.PowerOfAttorney");
    EXPECT_EQ(model->GetSignedContent(), loaded);
    EXPECT_EQ(object.Get(u"SendingType").Text(), u"File");
  }
}

TEST_F(PowerOfAttorneyToAttachTest, LoadFromBase64KeepsTheCheckedContentOrFailsLeavingTheChoice) {
  const std::u16string goodXml = Base64(xml, true);
  const std::u16string goodSignature = Base64(signature, true);
  // Without breaks the later good load would not show that line-broken Base64 is accepted.
  ASSERT_NE(goodSignature.find(u"\r\n"), std::u16string::npos) << "the fixture must show line breaks";
  const ztest::Der otherXml = Utf8Bytes("<Доверенность/>");
  struct Row {
    const char* what;
    std::u16string xml;
    std::u16string signature;
    HRESULT error;
  };
  // Signature rows fail verification, and empty inputs fail before it. The last content has a '*',
  // which is not a Base64 character.
  const std::vector<Row> failures = {
      {"a signature of other data", goodXml, Base64(ztest::SignedByAll(otherXml, {&issuer})), kSignVerification},
      {"a signature without signers", goodXml, Base64(ztest::SignedWithoutSigners(xml)), kSignVerification},
      {"an empty signature", goodXml, u"", kEmptyContent},
      {"an empty content", u"", goodSignature, kEmptyContent},
      {"a content that is not Base64", u"PD94bWw*", goodSignature, kUnclassified},
  };
  // UseDefault is set beforehand so that each failure can be seen to leave it and Meta untouched,
  // with no content kept.
  ASSERT_TRUE(object.Put(u"UseDefault", true).ok());
  for (const Row& row : failures) {
    SCOPED_TRACE(row.what);
    const CallResult failed = Load(row.xml, row.signature);
    EXPECT_EQ(failed.error(), row.error) << failed;
    EXPECT_EQ(failed.source, u"PowerOfAttorneyToAttach.LoadFromBase64");
    EXPECT_EQ(model->GetSignedContent(), nullptr);
    EXPECT_TRUE(model->GetUseDefault());
    EXPECT_EQ(model->GetSendingType(), PowerOfAttorneyToAttach::kMeta);
  }

  // The same line-broken texts that passed the checks above now load. A success replaces the
  // UseDefault choice with File.
  const CallResult loaded = Load(goodXml, goodSignature);
  ASSERT_TRUE(loaded.ok()) << loaded;
  const auto content = model->GetSignedContent();
  ASSERT_NE(content, nullptr);
  const auto& bytes = content->GetContent();
  // The stored bytes are copied into a Der only so they can be compared with the signed input.
  EXPECT_EQ(ztest::Der(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                       reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size()),
            xml);
  EXPECT_EQ(model->GetSendingType(), PowerOfAttorneyToAttach::kFile);
  EXPECT_FALSE(model->GetUseDefault());
}

// Only LoadFromBase64 calls are recorded, failed ones included. The property gets and puts,
// including a refused put, add nothing.
TEST_F(PowerOfAttorneyToAttachTest, OnlyLoadFromBase64IsCountedAndAlsoWhenItFails) {
  views_test::RecordedEvents events;
  ASSERT_TRUE(object.Put(u"UseDefault", true).ok());
  (void)object.Get(u"UseDefault");
  ASSERT_TRUE(object.Put(u"SendingType", u"File").ok());
  (void)object.Get(u"SendingType");
  (void)object.Get(u"PowerOfAttorney");
  (void)object.Put(u"PowerOfAttorney", u"x");
  EXPECT_EQ(Load(Base64(xml), u"").error(), kEmptyContent);
  // With an empty signature as well, the content that cannot be decoded still yields
  // kUnclassified, not kEmptyContent.
  EXPECT_EQ(Load(u"not base64!", u"").error(), kUnclassified);
  ASSERT_TRUE(Load(Base64(xml), Base64(signature)).ok());
  EXPECT_EQ(events.Take(), std::vector<std::string>(3, "PowerOfAttorneyToAttach.LoadFromBase64"));
  // Nothing in this test leads the box fixture to record a request.
  EXPECT_EQ(box.requests(), 0u);
}

}  // namespace

// The elements the content patches write into the request that has the
// service prepare documents for signing: which list a delayed document goes
// to, the box it goes to, the one signer form written and where the power of
// attorney goes, and the draft patch that has no recipient.

#include "core/posting/attachment/content_patch_attachments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/api/document/document.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/signer.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "content_patch_fixtures.h"
#include "posting_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"
#include "zendra/api/proto/invoicing/signers/signers.pb.h"

namespace {

namespace attachment = core::zendra::posting::attachment;
namespace events = Zendra::Api::Proto::Events;
using core::utils::exception::Exception;
using core::zendra::document::Document;
using core::zendra::id::BoxId;

// kRecipient becomes the document's counteragent box. kOther is any other box, used to tell "sent
// elsewhere" apart from "sent to its own recipient".
constexpr char kRecipient[] = "22222222-0000-0000-0000-000000000002";
constexpr char kOther[] = "33333333-0000-0000-0000-000000000003";

using content_patch_fixtures::kExtended;
using content_patch_fixtures::kSimple;

// The patches copy what they need of the document.
std::shared_ptr<Document> MakeDocument(int signerType, bool withRecipient = true, bool isTest = false) {
  // An empty recipient makes the fixture leave both the counteragent box and the direction unset.
  return content_patch_fixtures::MakeDocument(signerType, withRecipient ? kRecipient : "", isTest);
}

// A power of attorney holder with only its id set. It is enough to check where the patches write
// it, not what they write.
std::shared_ptr<core::zendra::power_of_attorney::PowerOfAttorneyToAttach> PowerOfAttorney() {
  auto attached = std::make_shared<core::zendra::power_of_attorney::PowerOfAttorneyToAttach>();
  attached->SetPowerOfAttorney(std::make_shared<core::zendra::power_of_attorney::PowerOfAttorney>(
      core::zendra::power_of_attorney::POAId("poa-1", "7700000000")));
  return attached;
}

// The request's box id is preset to the own box before the patch writes into it. Each call returns
// a fresh request, so repeated writes of one patch never accumulate elements.
template <typename Patch>
events::PrepareDocumentsToSignRequest Write(Patch& patch) {
  events::PrepareDocumentsToSignRequest request;
  request.set_boxid(posting_fixtures::kOwnBox);
  patch.ToProto(&request);
  return request;
}

class ContentPatchTest : public ::testing::Test {
 protected:
  // The service is declared before context because context's initializer reads service.url();
  // reordering the two would read an unconstructed service.
  test_support::TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context = posting_fixtures::MakeContext(service.url());
};

TEST_F(ContentPatchTest, DelayedDocumentChangesContentOnlyWhenSentToAnotherBox) {
  struct Case {
    const char* name;
    bool withRecipient;
    const char* toBox;  // nullptr: not set
    const char* expectedContentBox;  // nullptr: a Documents element
  };
  // In short: no box, an empty box, or the document's own recipient yields one documentstopatch
  // element. Any other box yields one contentstopatch element addressed to that box, with or
  // without a recipient.
  const Case cases[] = {
      {"unchanged", true, nullptr, nullptr},
      {"own recipient", true, kRecipient, nullptr},
      {"empty text", true, "", nullptr},
      {"another box", true, kOther, kOther},
      {"no recipient, nothing set", false, nullptr, nullptr},
      {"no recipient, a box set", false, kOther, kOther},
      {"no recipient, empty text", false, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    attachment::DelayedDocumentContentPatch patch(context, *MakeDocument(kSimple, c.withRecipient));
    // A nullptr leaves SetToBoxId uncalled. An empty string calls it with an empty BoxId, which
    // must behave like not setting it.
    if (c.toBox) patch.SetToBoxId(BoxId(std::string(c.toBox)));
    const auto request = Write(patch);
    if (!c.expectedContentBox) {
      ASSERT_EQ(request.documentstopatch_size(), 1);
      EXPECT_EQ(request.contentstopatch_size(), 0);
      EXPECT_EQ(request.documentstopatch(0).documentid().messageid(), fixtures::kMessageId);
      EXPECT_EQ(request.documentstopatch(0).documentid().entityid(), "doc");
      EXPECT_TRUE(request.documentstopatch(0).has_signer());
      continue;
    }
    // The content element takes its type name, function and version from the document's type info.
    // Its unsigned content must be present yet empty.
    ASSERT_EQ(request.contentstopatch_size(), 1);
    EXPECT_EQ(request.documentstopatch_size(), 0);
    const auto& content = request.contentstopatch(0);
    EXPECT_EQ(content.typenamedid(), "UniversalTransferDocument");
    EXPECT_EQ(content.function(), "СЧФ");
    EXPECT_EQ(content.version(), "utd820_05_01_01_hyphen");
    EXPECT_EQ(content.toboxid(), c.expectedContentBox);
    EXPECT_TRUE(content.has_unsignedcontent());
    EXPECT_TRUE(content.unsignedcontent().has_content());
    EXPECT_TRUE(content.unsignedcontent().content().empty());
    EXPECT_TRUE(content.has_signer());
  }
}

TEST_F(ContentPatchTest, ExtendedSignersAreWrittenWithThePowerOfAttorneyAndNeverFallBackToTheSimpleSigner) {
  attachment::DelayedDocumentContentPatch patch(context, *MakeDocument(kExtended));
  // With the extended signer type, the patch has no simple signer but an empty extended list, so
  // nothing may fall back to the default signer.
  EXPECT_FALSE(patch.GetSigner());
  ASSERT_TRUE(patch.GetExtendedSigners());

  // With no extended signer added, neither kind of signer is written.
  auto none = Write(patch);
  ASSERT_EQ(none.documentstopatch_size(), 1);
  EXPECT_EQ(none.documentstopatch(0).extendedsigners_size(), 0);
  EXPECT_FALSE(none.documentstopatch(0).has_signer());

  // Both overloads append: one creates the signer and returns it, the other takes one built by the
  // caller. They are written in the order they were added.
  patch.AddExtendedSigner()->SetBoxId("first");
  auto second = std::make_shared<core::zendra::content::common::ExtendedSigner>();
  second->SetBoxId("second");
  patch.AddExtendedSigner(second);
  // The power of attorney is set after the signers were added and still reaches each of them at
  // write time.
  patch.SetPowerOfAttorneyToAttach(PowerOfAttorney());
  const auto written = Write(patch).documentstopatch(0);
  ASSERT_EQ(written.extendedsigners_size(), 2);
  EXPECT_EQ(written.extendedsigners(0).boxid(), "first");
  EXPECT_EQ(written.extendedsigners(1).boxid(), "second");
  EXPECT_TRUE(written.extendedsigners(0).has_powerofattorney());
  EXPECT_TRUE(written.extendedsigners(1).has_powerofattorney());
  EXPECT_FALSE(written.has_signer());

  try {
    // Setting a simple signer on an extended-type patch throws and leaves the signer unset.
    patch.SetSigner(std::make_shared<core::zendra::content::common::Signer>());
    FAIL() << "a simple signer was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), addin::errors::E_ZENDRA_CLIENT_SIGNER_TYPE_NOT_SUPPORTED.id);
  }
  EXPECT_FALSE(patch.GetSigner());
}

TEST_F(ContentPatchTest, SimpleSignerIsTheContextsAndCarriesNoPowerOfAttorney) {
  attachment::DelayedDocumentContentPatch patch(context, *MakeDocument(kSimple, true, true));
  // The default signer is the context's own object, so pointer equality holds.
  EXPECT_EQ(patch.GetSigner(), context->GetDefaultSigner());
  EXPECT_FALSE(patch.GetExtendedSigners());
  EXPECT_TRUE(patch.IsTest());
  // Both AddExtendedSigner overloads throw on a simple-signer patch, even with a null argument,
  // and no extended list gets created.
  EXPECT_THROW(patch.AddExtendedSigner(), Exception);
  EXPECT_THROW(patch.AddExtendedSigner(nullptr), Exception);
  EXPECT_FALSE(patch.GetExtendedSigners());

  patch.SetPowerOfAttorneyToAttach(PowerOfAttorney());
  auto replaced = std::make_shared<core::zendra::content::common::Signer>();
  replaced->SetInn("7700000000");
  // The replacement signer's INN is what gets written; the extended list stays empty even though a
  // power of attorney was set.
  patch.SetSigner(replaced);
  const auto written = Write(patch).documentstopatch(0);
  ASSERT_TRUE(written.has_signer());
  EXPECT_EQ(written.signer().signerdetails().inn(), "7700000000");
  EXPECT_EQ(written.extendedsigners_size(), 0);
}

TEST_F(ContentPatchTest, DraftPatchNeedsARecipient) {
  attachment::DraftContentPatchAttachment without(context, *MakeDocument(kSimple, false));
  events::PrepareDocumentsToSignRequest request;
  try {
    // With no counteragent box and none set, writing throws and adds no draft element.
    without.ToProto(&request);
    FAIL() << "a draft without recipient was written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), addin::errors::E_ZENDRA_CLIENT_COUNTERAGENT_ORGANIZATION_NOT_FOUND.id);
  }
  EXPECT_EQ(request.draftdocumentstopatch_size(), 0);

  // An empty BoxId leaves no box, so GetToBoxId stays empty.
  without.SetToBoxId(BoxId(std::string()));
  EXPECT_FALSE(without.GetToBoxId());
  without.SetToBoxId(BoxId(std::string(kOther)));
  const auto written = Write(without);
  ASSERT_EQ(written.draftdocumentstopatch_size(), 1);
  EXPECT_EQ(written.draftdocumentstopatch(0).toboxid(), kOther);
  EXPECT_EQ(written.draftdocumentstopatch(0).documentid().entityid(), "doc");
  EXPECT_TRUE(written.draftdocumentstopatch(0).has_signer());

  // A document with a recipient needs no SetToBoxId call. The extended-type patch writes no simple
  // signer element.
  attachment::DraftContentPatchAttachment with(context, *MakeDocument(kExtended));
  const auto own = Write(with);
  ASSERT_EQ(own.draftdocumentstopatch_size(), 1);
  EXPECT_EQ(own.draftdocumentstopatch(0).toboxid(), kRecipient);
  EXPECT_FALSE(own.draftdocumentstopatch(0).has_signer());
}

}  // namespace

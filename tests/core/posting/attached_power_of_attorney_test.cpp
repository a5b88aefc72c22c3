// A power of attorney attached to a signature, read from a message's entity
// tree: what the signature was for, its sending type and statuses, and the
// fetch that runs once, on first ask.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/domain/document/document_id.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/posting/attached_power_of_attorney.h"
#include "posting_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::zendra::document::DocumentId;
using core::zendra::message::Entity;
using core::zendra::power_of_attorney::AttachedPowerOfAttorney;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using fixtures::Attachment;
using fixtures::Minute;
using fixtures::Signature;

// doc <- signed (`signedType`, under `parentType`
// when given) <- sig <- poa (`poaType`).
struct Tree {
  // The message holding the built entity trees.
  std::shared_ptr<core::zendra::message::Message> message;
  // The poa entity as found from the doc tree, or null when the lookup fails.
  std::shared_ptr<Entity> poa;
};

// Each entity's creation minute is later than its parent's; edit, when given, changes the poa
// entity before the message is built.
Tree Make(int signedType, int parentType = -1, int poaType = 77,
          const std::function<void(events::Entity&)>& edit = nullptr) {
  fixtures::MessageBuilder builder;
  builder.Add(Attachment("doc", "", 0, Minute(1)));
  std::string signedParent = "doc";
  if (parentType >= 0) {
    builder.Add(Attachment("parent", "doc", parentType, Minute(2)));
    signedParent = "parent";
  }
  builder.Add(Attachment("signed", signedParent, signedType, Minute(3)));
  auto& signature = builder.AddEntity(Signature("sig", "signed", Minute(4)));
  // A non-approvement signature, which gives signature type 1.
  signature.set_isapprovementsignature(false);
  auto& poa = builder.AddEntity(Attachment("poa", "sig", poaType, Minute(5)));
  if (edit) edit(poa);
  Tree tree;
  tree.message = std::make_shared<core::zendra::message::Message>(posting_fixtures::MakeBox(), builder.Build());
  // The poa entity is reached by searching the tree rooted at doc.
  tree.poa = tree.message->FindTree("doc")->FindEntity("poa");
  return tree;
}

// For cases where nothing must be fetched: any call fails the test and yields null.
AttachedPowerOfAttorney::FetchFunction NeverCalled() {
  return [](POAId, const DocumentId&) -> std::shared_ptr<PowerOfAttorney> {
    ADD_FAILURE() << "fetched";
    return nullptr;
  };
}

// The affiliation is read from the signed entity's type, except that for types 28 and 8
// (rejections and refused signature requests) the parent's type decides. A rejection under a
// resolution, a resolution itself, and a poa entity of type 78 all give 0.
TEST(AttachedPowerOfAttorney, TheAffiliationComesFromTheSignedEntityAndForRejectionsItsParent) {
  struct Case {
    const char* name;
    int signedType;
    int parentType;
    int poaType;
    int affiliation;
  } cases[] = {
      {"receipt", 27, -1, 77, 3},
      {"invoice receipt", 2, -1, 77, 3},
      {"correction request", 4, -1, 77, 4},
      {"revocation", 29, -1, 77, 5},
      {"title", 68, -1, 77, 6},
      {"rejection of a revocation", 28, 29, 77, 1},
      {"rejection of a title", 28, 68, 77, 2},
      {"refused signature request of a title", 8, 68, 77, 2},
      {"rejection of a resolution", 28, 23, 77, 0},
      {"resolution", 23, -1, 77, 0},
      // Document kinds read as titles.
      {"torg12", 12, -1, 77, 6},
      {"status entity", 27, -1, 78, 0},
  };
  for (const auto& c : cases) {
    const auto tree = Make(c.signedType, c.parentType, c.poaType);
    ASSERT_TRUE(tree.poa) << c.name;
    // DetectAffiliation is static and needs only the entity, so no fetch function is involved.
    EXPECT_EQ(AttachedPowerOfAttorney::DetectAffiliation(*tree.poa), c.affiliation) << c.name;
  }
}

// The poa entity here carries no power-of-attorney info.
TEST(AttachedPowerOfAttorney, WithoutInfoItHasNoStatusesAndNothingToFetch) {
  const auto tree = Make(68);
  AttachedPowerOfAttorney attached(tree.poa, NeverCalled());
  EXPECT_EQ(attached.GetAffiliation(), 6);
  EXPECT_EQ(attached.GetSendingType(), 0);
  // Signature type 1 comes from the non-approvement signature set in Make.
  EXPECT_EQ(attached.GetSignatureType(), 1);
  EXPECT_EQ(attached.GetStatus(), nullptr);
  EXPECT_EQ(attached.GetRoamingStatus(), nullptr);
  // GetDate returns a reference to the entity's own creation time, not a copy.
  EXPECT_EQ(&attached.GetDate(), &tree.poa->GetCreationTime());
  try {
    attached.GetPowerOfAttorney();
    FAIL() << "no exception";
  } catch (const std::future_error& e) {
    // Without info no fetch was started, so asking for the power of attorney fails with no_state.
    EXPECT_EQ(e.code(), std::future_errc::no_state);
  }
}

TEST(AttachedPowerOfAttorney, TheFetchRunsOnceOnFirstAskAndKeepsItsFailure) {
  const auto withInfo = [](events::Entity& poa) {
    auto* info = poa.mutable_powerofattorneyinfo();
    info->mutable_fullid()->set_registrationnumber("77-1");
    info->mutable_fullid()->set_issuerinn("7700000001");
    info->set_sendingtype(Zendra::Api::Proto::PowersOfAttorney::File);
    // An empty status submessage is enough for GetStatus to be non-null, while the roaming status
    // stays unset.
    info->mutable_status();
  };
  const auto tree = Make(27, -1, 77, withInfo);
  std::atomic<int> fetches{0};
  std::string askedFor;
  AttachedPowerOfAttorney attached(tree.poa, [&](POAId id, const DocumentId& document) {
    ++fetches;
    askedFor = id.registrationNumber + "/" + id.issuerInn + " in " + document.entityId;
    return std::make_shared<PowerOfAttorney>(std::move(id));
  });
  // Constructing the object does not run the fetch.
  EXPECT_EQ(fetches.load(), 0);
  EXPECT_EQ(attached.GetSendingType(), 2);
  EXPECT_NE(attached.GetStatus(), nullptr);
  EXPECT_EQ(attached.GetRoamingStatus(), nullptr);

  const auto first = attached.GetPowerOfAttorney();
  EXPECT_EQ(attached.GetPowerOfAttorney(), first);
  // The second call returns the same pointer without fetching again.
  EXPECT_EQ(fetches.load(), 1);
  // The fetch receives the info's full id and the poa entity's document id.
  EXPECT_EQ(askedFor, "77-1/7700000001 in " + tree.poa->GetDocumentId().entityId);

  int failures = 0;
  AttachedPowerOfAttorney failing(tree.poa, [&](POAId, const DocumentId&) -> std::shared_ptr<PowerOfAttorney> {
    ++failures;
    throw std::runtime_error("HTTP error");
  });
  // The failure is kept and rethrown on each later call without rerunning the fetch.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(failing.GetPowerOfAttorney(), std::runtime_error);
  EXPECT_EQ(failures, 1);
}

TEST(AttachedPowerOfAttorney, AnApprovementSignatureGivesTheApprovementType) {
  fixtures::MessageBuilder builder;
  builder.Add(Attachment("doc", "", 0, Minute(1)));
  // The signature sits directly on doc and is an approvement signature.
  builder.AddEntity(Signature("sig", "doc", Minute(2))).set_isapprovementsignature(true);
  builder.Add(Attachment("poa", "sig", 77, Minute(3)));
  core::zendra::message::Message message(posting_fixtures::MakeBox(), builder.Build());
  AttachedPowerOfAttorney attached(message.FindTree("doc")->FindEntity("poa"), NeverCalled());
  // An approvement signature gives type 2, against 1 otherwise.
  EXPECT_EQ(attached.GetSignatureType(), 2);
  // The signed document itself reads as a title.
  EXPECT_EQ(attached.GetAffiliation(), 6);
}

}  // namespace

// The powers of attorney attached to a document, as a host script reads them
// late-bound against the loopback service: everything but the power of
// attorney itself is read from the message, which is fetched on first need
// only; and receipts sent under a power of attorney object the host holds.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addin/details/own_object.h"
#include "core/api/get_documents.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "objects/document/document_base.h"
#include "objects/poa/power_of_attorney.h"
#include "platform/atl/atlbase.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "support/message_fixtures.h"
#include "tests/core/api/unique_ids.h"
#include "tests/core/posting/receipts/receipt_docflow.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using ztest::CallResult;
using ztest::LateBoundObject;
using namespace receipts_test;
namespace events = proto::Events;
namespace fs = std::filesystem;

constexpr char kInn[] = "7700000001";
constexpr HRESULT kCommonError = static_cast<HRESULT>(0x800405E8u);

class AttachedPowersOfAttorney : public ReceiptDocflow {
 protected:
  AttachedPowersOfAttorney() {
    // Message m's power of attorney is numbers[m], described and with
    // content, except message 2's, which the service fails to describe. The
    // process-wide caches keep every power of attorney they fetch, so each
    // test numbers its own anew.
    for (std::string& number : numbers) number = api_test::NewId();
    const auto numberOf = [numbers = numbers](const Received& request) {
      return numbers.at(std::stoul(QueryValue(request.target, "messageId").substr(7, 1)));
    };
    service.Handle("GET", "/GetPowerOfAttorneyInfo", [numberOf](const Received& request, std::size_t) {
      if (QueryValue(request.target, "messageId").substr(7, 1) == "2") return Reply::With(500, "no description");
      return Reply::With(200, fixtures::PowerOfAttorneyDescription(numberOf(request), kInn).SerializeAsString());
    });
    service.Handle("GET", "/V2/GetPowerOfAttorneyContent", [numberOf](const Received& request, std::size_t) {
      proto::PowersOfAttorney::PowerOfAttorneyContentResponse content;
      content.mutable_content()->set_content("poa xml");
      content.mutable_content()->set_signature("poa signature");
      auto* id = content.mutable_content()->mutable_fullid();
      id->set_registrationnumber(numberOf(request));
      id->set_issuerinn(kInn);
      return Reply::With(200, content.SerializeAsString());
    });
    std::string pattern = (fs::temp_directory_path() / "zendra-attached-XXXXXX").string();
    directory = mkdtemp(pattern.data());
  }
  ~AttachedPowersOfAttorney() override {
    EXPECT_EQ(ztest::ModuleLocksAfterWorkers(locks), locks);
    fs::remove_all(directory);
  }

  // Message `m` (1 to 9): document 1 with a receipt signed under the power
  // of attorney numbers[m] that travelled as a file and was found valid; the
  // document's list of attached powers of attorney as the host gets it.
  LateBoundObject Attached(int m) {
    auto letter = Letter(MessageId(m), {1});
    *letter.add_entities() = fixtures::Attachment("receipt", EntityId(1), 27, fixtures::Minute(2));
    auto signature = fixtures::Signature("sig", "receipt", fixtures::Minute(3));
    signature.set_isapprovementsignature(false);
    *letter.add_entities() = signature;
    auto poa = fixtures::Attachment("poa", "sig", 77, fixtures::Minute(4));
    auto* info = poa.mutable_powerofattorneyinfo();
    info->mutable_fullid()->set_registrationnumber(numbers.at(m));
    info->mutable_fullid()->set_issuerinn(kInn);
    info->set_sendingtype(proto::PowersOfAttorney::File);
    info->mutable_status()->set_statuscode(proto::PowersOfAttorney::IsValid);
    info->mutable_status()->set_statustext("Доверенность действительна");
    *letter.add_entities() = poa;
    BoxService::Serve(letter);
    const auto documents = core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(m));
    EXPECT_EQ(documents.size(), 1u);
    if (documents.empty()) return {};
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(documents.front(), context);
    const CallResult listed = LateBoundObject(object.p).Call(u"GetPowersOfAttorney");
    EXPECT_TRUE(listed.ok()) << listed;
    EXPECT_EQ(listed.Object().Get(u"Count").Long(), 1);
    return listed.Object().Call(u"GetItem", {0}).Object();
  }

  std::size_t Fetches() const { return Sent("/GetPowerOfAttorneyInfo").size(); }

  ztest::TimeZoneFor zone{"Asia/Tokyo"};  // +09:00, no daylight time
  std::array<std::string, 10> numbers;
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  fs::path directory;
};

TEST_F(AttachedPowersOfAttorney, ThePowerOfAttorneyIsFetchedOnlyWhenFirstRead) {
  const LateBoundObject attached = Attached(1);
  EXPECT_EQ(attached.Get(u"Affiliation").Text(), u"ForReceipt");
  EXPECT_EQ(attached.Get(u"SignatureType").Text(), u"Final");
  EXPECT_EQ(attached.Get(u"SendingType").Text(), u"File");
  // Four minutes after 2024-01-01 00:00 UTC, in Tokyo.
  EXPECT_NEAR(attached.Get(u"Date").Double(), 45292.0 + (9 * 60 + 4) / 1440.0, 1e-9);
  const LateBoundObject status = attached.Get(u"Status").Object();
  ASSERT_TRUE(status);
  EXPECT_EQ(status.Get(u"Id").Text(), u"Valid");
  EXPECT_EQ(status.Get(u"Text").Text(), u"Доверенность действительна");
  const CallResult roaming = attached.Get(u"RoamingSendingStatus");
  ASSERT_TRUE(roaming.ok()) << roaming;
  EXPECT_EQ(roaming.vt(), VT_EMPTY);
  // A null out pointer is refused, also without a fetch.
  ATL::CComQIPtr<IAttachedPowerOfAttorney> typed(attached.get());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->get_Date(nullptr), E_POINTER);
  EXPECT_EQ(typed->get_Affiliation(nullptr), E_POINTER);
  EXPECT_EQ(typed->get_SendingType(nullptr), E_POINTER);
  EXPECT_EQ(typed->get_Status(nullptr), E_POINTER);
  views_test::ExpectMemberIds(attached, {{u"PowerOfAttorney"},
                                         {u"Date"},
                                         {u"Affiliation"},
                                         {u"Status"},
                                         {u"SignatureType"},
                                         {u"RoamingSendingStatus"},
                                         {u"SendingType"},
                                         {u"SaveContent"},
                                         {u"SaveContentWithChain"}});
  EXPECT_EQ(Fetches(), 0u);

  const CallResult read = attached.Get(u"PowerOfAttorney");
  ASSERT_TRUE(read.ok()) << read;
  EXPECT_EQ(Fetches(), 1u);
  const auto* own = OwnObject<CPowerOfAttorney>(read.Object().get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetModel()->GetId(), POAId(numbers[1], kInn));
  // Later reads give the same child without asking again.
  EXPECT_EQ(attached.Get(u"PowerOfAttorney").Object().get(), read.Object().get());
  EXPECT_EQ(Fetches(), 1u);
}

TEST_F(AttachedPowersOfAttorney, ASaveBeforeAnyReadFetchesThePowerOfAttorneyFirst) {
  const LateBoundObject attached = Attached(3);
  const fs::path file = directory / "poa.xml";
  const CallResult saved = attached.Call(u"SaveContent", {file.u16string()});
  ASSERT_TRUE(saved.ok()) << saved;
  EXPECT_EQ(Fetches(), 1u);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "poa xml");
  ASSERT_TRUE(attached.Get(u"PowerOfAttorney").ok());
  EXPECT_EQ(Fetches(), 1u);
}

TEST_F(AttachedPowersOfAttorney, AFailedFetchFailsEveryCallThatNeedsIt) {
  const LateBoundObject attached = Attached(2);
  EXPECT_EQ(attached.Get(u"Affiliation").Text(), u"ForReceipt");
  const std::u16string path = (directory / "poa.xml").u16string();
  for (int round = 0; round < 2; ++round) {
    const CallResult results[] = {attached.Get(u"PowerOfAttorney"), attached.Call(u"SaveContent", {path}),
                                  attached.Call(u"SaveContentWithChain", {path})};
    for (const CallResult& failed : results) {
      EXPECT_EQ(failed.error(), kCommonError) << failed;
      EXPECT_EQ(failed.source, u"AttachedPowerOfAttorney.PowerOfAttorney");
      EXPECT_EQ(failed.description, results[0].description);
    }
  }
  // The fetch ran once; its failure is kept.
  EXPECT_EQ(Fetches(), 1u);
  EXPECT_FALSE(fs::exists(path));
}

// Receipts under a power of attorney object the host holds name it; any
// other argument names the default (see receipts_members_test.cpp).
TEST_F(AttachedPowersOfAttorney, ReceiptsGoUnderThePowerOfAttorneyObjectGiven) {
  const auto documents = Serve(4, {{}});
  ASSERT_EQ(documents.size(), 1u);
  ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(documents.front(), context);
  const LateBoundObject document(object.p);
  const LateBoundObject held(CPowerOfAttorney::Wrap(std::make_shared<PowerOfAttorney>(POAId("77-9", kInn)), context).p);

  const CallResult pending = document.Call(u"SendReceiptsWithPowerOfAttorney", {held});
  ASSERT_TRUE(pending.ok()) << pending;
  const CallResult result = ztest::ResultWhenCompleted(pending.Object());
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(result.value.boolVal, VARIANT_TRUE);

  const auto patches = Posted();
  ASSERT_EQ(patches.size(), 1u);
  ASSERT_EQ(patches[0].receipts_size(), 1);
  const auto& content = patches[0].receipts(0).signedcontent();
  ASSERT_TRUE(content.has_powerofattorney());
  EXPECT_FALSE(content.powerofattorney().usedefault());
  EXPECT_EQ(content.powerofattorney().fullid().registrationnumber(), "77-9");
  EXPECT_EQ(content.powerofattorney().fullid().issuerinn(), kInn);
}

}  // namespace

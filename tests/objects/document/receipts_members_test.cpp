// A document's receipts sent in the background as a host script asks for
// them, late-bound, against a loopback service whose documents owe receipts.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "addin/support/key_value.h"
#include "addin/typelib/addin_zendra_api.h"
#include "objects/document/document_base.h"
#include "platform/atl/atlbase.h"
#include "support/foreign_dispatch.h"
#include "support/late_bound_host.h"
#include "tests/core/posting/receipts/receipt_docflow.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using ztest::CallResult;
using ztest::LateBoundObject;
using namespace receipts_test;

constexpr HRESULT kCommonError = static_cast<HRESULT>(0x80040525u);  // E_ZENDRA_CLIENT_COMMON_ERROR

// Another server's object that claims IPowerOfAttorney: only our own check
// stands between it and a cast. No slot past IDispatch is ever called.
class ForeignPowerOfAttorney : public ztest::ForeignDispatch {
 public:
  ForeignPowerOfAttorney() : ForeignDispatch({IID_IPowerOfAttorney}) {}
};

class ReceiptMembers : public ReceiptDocflow {
 protected:
  // The destructor expects the module's lock count, as ztest::ModuleLocksAfterWorkers reports it,
  // to be back at the count captured when the fixture was built. A worker still holding the module
  // when a test ends therefore fails that test.
  ~ReceiptMembers() override { WaitForWorkers(locks); }

  // A worker holds the module until it has completed its result.
  static void WaitForWorkers(LONG count) {
    EXPECT_EQ(ztest::ModuleLocksAfterWorkers(count), count);
  }

  // Message `m` with one document owing as `owing` says, as the host gets it.
  LateBoundObject Open(int m, Owing owing) {
    // Serve builds message m with the one owing document and returns the documents served. When
    // the count is wrong, the EXPECT records the failure. An empty result returns a default
    // LateBoundObject instead of reading front() of an empty vector.
    const auto documents = Serve(m, {owing});
    EXPECT_EQ(documents.size(), 1u);
    if (documents.empty()) return {};
    // Wraps a CDocumentBase over the served document and the fixture's context, so tests call its
    // members by name as a host script would.
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(documents.front(), context);
    return LateBoundObject(object.p);
  }

  // Captured during construction, before any test starts a worker, as the baseline the destructor
  // compares against.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  // Usage events are caught here; Take hands back the events recorded since the previous Take.
  views_test::RecordedEvents recorded;
};

TEST_F(ReceiptMembers, CompletesTrueOnceTheReReadDocumentNeedsNoReceiptAndThenShowsIt) {
  struct Case {
    int rounds;
    std::size_t posts;
  };
  // Each case uses message rounds + 1, so no two cases share a document. For example, {2, 2} owes
  // two rounds, so it expects two posted patches and four seconds on the box's clock.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
    const LateBoundObject document = Open(c.rounds + 1, {.rounds = c.rounds});
    // The document reports owing receipts exactly when it owes at least one round.
    EXPECT_EQ(document.Get(u"NeedReceipts").Bool(), c.rounds > 0);
    const auto requests = service.request_count();
    const auto posted = Posted().size();
    const auto started = clock.now();

    // The call itself only returns a pending object; the boolean comes later from that object's
    // result.
    const CallResult pending = document.Call(u"SendReceiptsAsync");
    ASSERT_TRUE(pending.ok()) << pending;
    const CallResult result = ztest::ResultWhenCompleted(pending.Object());

    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.vt(), VT_BOOL);
    EXPECT_EQ(result.value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Posted().size() - posted, c.posts) << c.rounds;
    // No real pause: the box's clock moved two seconds a round.
    EXPECT_EQ(clock.now() - started, std::chrono::seconds(2) * static_cast<int>(c.posts)) << c.rounds;
    // With nothing owed, the call must not reach the service at all, not even to re-read the
    // document.
    if (c.posts == 0) {
      EXPECT_EQ(service.request_count(), requests);
    }
    // The document object shows the document as last read.
    EXPECT_FALSE(document.Get(u"NeedReceipts").Bool()) << c.rounds;
  }
}

TEST_F(ReceiptMembers, FailuresReachTheHostAtResult) {
  struct Case {
    const char* name;
    Owing owing;
    bool refusePatch;
    std::size_t posts;
    HRESULT error;
  };
  // "never stops" (rounds -1) keeps owing and gives up after ten posts. "no receipt can be made"
  // fails before any post. "patch refused" posts once and has its post refused, and its zero error
  // means its code is not checked.
  const std::vector<Case> cases{
      {"never stops", {.rounds = -1}, false, 10, kCommonError},
      {"no receipt can be made", {.targetMissing = true}, false, 0, kCommonError},
      {"patch refused", {.rounds = 1}, true, 1, static_cast<HRESULT>(0)},
  };
  int m = 0;
  for (const auto& c : cases) {
    const LateBoundObject document = Open(++m, c.owing);
    // Fail is applied only after Open has served the document, so reading the document is
    // unaffected.
    if (c.refusePatch) Fail(m);
    const auto posted = Posted().size();

    const CallResult pending = document.Call(u"SendReceiptsAsync");
    ASSERT_TRUE(pending.ok()) << c.name << pending;
    const CallResult result = ztest::ResultWhenCompleted(pending.Object());

    // Every failure surfaces through the pending object's result; the SendReceiptsAsync call
    // itself succeeded just above.
    EXPECT_FALSE(result.ok()) << c.name;
    if (c.error) {
      EXPECT_EQ(result.error(), c.error) << c.name << result;
    }
    EXPECT_EQ(result.source, u"AsyncResult.Result") << c.name;
    EXPECT_EQ(Posted().size() - posted, c.posts) << c.name;
  }
}

TEST_F(ReceiptMembers, AnythingButOurPowerOfAttorneyObjectSendsTheDefaultOne) {
  ForeignPowerOfAttorney foreign;
  ATL::CComPtr<IKeyValue> keyValue = CKeyValue::Create({"k", "v"});
  // The arguments are none, an integer, a string, a key-value object and the foreign object. Each
  // must yield one patch whose single receipt asks for the default power of attorney.
  const std::vector<std::vector<ztest::Arg>> arguments{
      {}, {0}, {u"power of attorney"}, {static_cast<IDispatch*>(keyValue.p)}, {static_cast<IDispatch*>(&foreign)}};
  int m = 0;
  for (const auto& argument : arguments) {
    // A fresh message per argument keeps each case's patch separate from the previous ones.
    const LateBoundObject document = Open(++m, {});
    const auto posted = Posted().size();

    const CallResult pending = document.Call(u"SendReceiptsWithPowerOfAttorney", argument);
    ASSERT_TRUE(pending.ok()) << m << pending;
    const CallResult result = ztest::ResultWhenCompleted(pending.Object());
    ASSERT_TRUE(result.ok()) << m << result;

    const auto patches = Posted();
    ASSERT_EQ(patches.size(), posted + 1) << m;
    ASSERT_EQ(patches.back().receipts_size(), 1) << m;
    const auto& content = patches.back().receipts(0).signedcontent();
    ASSERT_TRUE(content.has_powerofattorney()) << m;
    EXPECT_TRUE(content.powerofattorney().usedefault()) << m;
  }
  // SendReceiptsAsync sends none.
  const LateBoundObject document = Open(++m, {});
  // Contrast: the plain call sets no power-of-attorney field at all.
  ASSERT_TRUE(ztest::ResultWhenCompleted(document.Call(u"SendReceiptsAsync").Object()).ok());
  const auto posted = Posted();
  ASSERT_FALSE(posted.empty());
  ASSERT_EQ(posted.back().receipts_size(), 1);
  EXPECT_FALSE(posted.back().receipts(0).signedcontent().has_powerofattorney());
}

TEST_F(ReceiptMembers, CachedChildrenAreMadeAnewAfterTheCall) {
  const LateBoundObject document = Open(1, {.rounds = 0});
  // Two reads of Resolutions before the call return the same cached object.
  const CallResult before = document.Get(u"Resolutions");
  ASSERT_TRUE(before.ok()) << before;
  EXPECT_EQ(document.Get(u"Resolutions").Object().get(), before.Object().get());

  ASSERT_TRUE(ztest::ResultWhenCompleted(document.Call(u"SendReceiptsAsync").Object()).ok());

  const CallResult after = document.Get(u"Resolutions");
  ASSERT_TRUE(after.ok()) << after;
  // After the completed call, the cache has been reset, so a new Resolutions object is built.
  EXPECT_NE(after.Object().get(), before.Object().get());
}

TEST_F(ReceiptMembers, TheResultCompletesAfterTheDocumentObjectIsReleased) {
  // The hold is engaged before the call and opened only after the document object is gone, so the
  // result cannot complete while the object still exists.
  hold.emplace();
  LateBoundObject pending;
  {
    const LateBoundObject document = Open(1, {});
    pending = document.Call(u"SendReceiptsAsync").Object();
  }
  // The worker's patch is on the wire after the object is gone.
  for (int i = 0; i < 1000 && Posted().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(pending.Get(u"IsCompleted").Bool());
  hold->Open();
  const CallResult result = ztest::ResultWhenCompleted(pending);
  ASSERT_TRUE(result.ok()) << result;
  EXPECT_EQ(result.value.boolVal, VARIANT_TRUE);
  // Exactly the one served document ends up receipted.
  EXPECT_EQ(Receipted(), std::vector<std::string>{EntityId(1)});
}

TEST_F(ReceiptMembers, EachCallSendsItsUsageEvent) {
  const LateBoundObject document = Open(1, {.rounds = 0});
  // Discards whatever Open itself recorded, so only the two calls' events are compared.
  recorded.Take();
  ztest::ResultWhenCompleted(document.Call(u"SendReceiptsAsync").Object());
  ztest::ResultWhenCompleted(document.Call(u"SendReceiptsWithPowerOfAttorney").Object());
  // Each call records one event named after its member, in call order.
  EXPECT_EQ(recorded.Take(), (std::vector<std::string>{"DocumentBase.SendReceiptsAsync",
                                                        "DocumentBase.SendReceiptsWithPowerOfAttorney"}));
}

}  // namespace

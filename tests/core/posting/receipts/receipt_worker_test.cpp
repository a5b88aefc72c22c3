// The background receipt process over the loopback box: both categories
// paged, receipts sent per message, failures recorded by context, the
// workers' period on the box's clock, one process per certificate and box.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/posting/power_of_attorney_to_attach.h"
#include "core/posting/receipt_worker.h"
#include "foundation/core/utils/exception/exception.h"
#include "receipt_worker_fixture.h"

namespace {

using core::zendra::patch::ReceiptGenerationProcess;
using core::zendra::power_of_attorney::PowerOfAttorneyToAttach;
using namespace receipts_test;
using std::chrono::milliseconds;

using ReceiptWorker = ReceiptWorkerService;

TEST_F(ReceiptWorker, ALoginContextMakesNoProcess) {
  try {
    ReceiptGenerationProcess process(document_fixtures::MakeContext(service.url()));
    ADD_FAILURE() << "a login context made a process";
  } catch (const core::utils::exception::Exception& error) {
    EXPECT_EQ(error.GetId(), 800);
    EXPECT_EQ(error.Message(), u"Обработка ИОП можеть быть запущена только при авторизации сертификатом");
  }
}

TEST_F(ReceiptWorker, ANewProcessIsStoppedAndAsksNothing) {
  const auto before = service.request_count();
  {
    ReceiptGenerationProcess process(context);
    EXPECT_FALSE(process.IsRunning());
    EXPECT_TRUE(process.GetErrors().empty());
    process.Stop();
    EXPECT_FALSE(process.IsRunning());
  }
  EXPECT_EQ(service.request_count(), before);
}

TEST_F(ReceiptWorker, APassPagesEachCategoryAndSendsEachMessagesReceiptsWithThePowerOfAttorney) {
  Serve(1, {{}, {}});
  Serve(2, {{}});
  Serve(3, {{}});
  List(kInbound, {{{1, 1, "k1"}, {1, 2, "k2"}}, {{2, 1, "k3"}}});
  List(kOutbound, {{{3, 1, "k9"}}});
  auto attached = std::make_shared<PowerOfAttorneyToAttach>();
  attached->SetUseDefault(true);

  ReceiptGenerationProcess process(context);
  process.Start(attached);
  EXPECT_TRUE(process.IsRunning());
  ASSERT_TRUE(Settled(3, 2, 2));

  const auto inbound = Searches(kInbound);
  for (const auto& target : inbound) {
    EXPECT_EQ(target.rfind(std::string("/V3/GetDocuments?boxId=") + document_fixtures::kOwnBox +
                               "&filterCategory=Any.InboundHaveToCreateReceipt&sortDirection=Descending",
                           0),
              0u)
        << target;
  }
  EXPECT_EQ(QueryValue(inbound[0], "afterIndexKey"), "");
  EXPECT_EQ(QueryValue(inbound[1], "afterIndexKey"), "k2");
  EXPECT_EQ(QueryValue(inbound[2], "afterIndexKey"), "k3");
  EXPECT_EQ(QueryValue(Searches(kOutbound)[1], "afterIndexKey"), "k9");

  std::map<std::string, std::set<std::string>> receipted;
  for (const auto& patch : Posted()) {
    for (const auto& receipt : patch.receipts()) {
      receipted[patch.messageid()].insert(receipt.parententityid());
      ASSERT_TRUE(receipt.signedcontent().has_powerofattorney());
      EXPECT_TRUE(receipt.signedcontent().powerofattorney().usedefault());
    }
  }
  EXPECT_EQ(receipted, (std::map<std::string, std::set<std::string>>{{MessageId(1), {EntityId(1), EntityId(2)}},
                                                                     {MessageId(2), {EntityId(1)}},
                                                                     {MessageId(3), {EntityId(1)}}}));
  EXPECT_TRUE(process.GetErrors().empty());
  EXPECT_EQ(held.Waits(), (std::vector<milliseconds>{milliseconds(10000), milliseconds(10000)}));

  // The next pass begins from the first page again; nothing is owed now.
  const auto patches = Posted().size();
  held.Allow(2);
  ASSERT_TRUE(Settled(6, 4, 4));
  EXPECT_EQ(QueryValue(Searches(kInbound)[3], "afterIndexKey"), "");
  EXPECT_EQ(Posted().size(), patches);
  EXPECT_TRUE(process.IsRunning());
}

TEST_F(ReceiptWorker, AFailedMessageIsListedUnderItsIdAndThePassGoesOn) {
  Serve(1, {{}});
  Serve(2, {{}});
  List(kInbound, {{{1, 1, "k1"}}, {{2, 1, "k2"}}});
  Fail(1);

  ReceiptGenerationProcess process(context);
  process.Start(nullptr);
  ASSERT_TRUE(Settled(3, 1, 2));

  EXPECT_EQ(process.GetErrors(), (std::map<std::string, std::string>{{MessageId(1), "HTTP error: patch refused"}}));
  std::set<std::string> patched;
  for (const auto& patch : Posted()) patched.insert(patch.messageid());
  EXPECT_EQ(patched, (std::set<std::string>{MessageId(1), MessageId(2)}));
  EXPECT_TRUE(process.IsRunning());
}

TEST_F(ReceiptWorker, ARefusedSessionPausesOnlyItsWorkerUntilTheNextStart) {
  Refuse(kInbound);
  Serve(3, {{}});
  List(kOutbound, {{{3, 1, "k9"}}});

  ReceiptGenerationProcess process(context);
  process.Start(nullptr);
  ASSERT_TRUE(Settled(1, 2, 2));
  const auto errors = process.GetErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.at("").find("token expired"), std::string::npos) << errors.at("");
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_TRUE(process.IsRunning());

  // The paused worker sleeps out its period, then waits for Start.
  held.Allow(2);
  ASSERT_TRUE(Settled(1, 4, 3));
  process.Start(nullptr);
  ASSERT_TRUE(Settled(2, 4, 4));
}

TEST_F(ReceiptWorker, OneProcessPerCertificateAndBoxRunsInAHostProcess) {
  ReceiptGenerationProcess first(context);
  ReceiptGenerationProcess second(context);
  first.Start(nullptr);
  second.Start(nullptr);
  EXPECT_TRUE(first.IsRunning());
  EXPECT_FALSE(second.IsRunning());
  EXPECT_TRUE(second.GetErrors().empty());

  // A Start of the holder takes nothing twice: one Stop frees the box.
  first.Start(nullptr);
  first.Stop();
  EXPECT_FALSE(first.IsRunning());
  second.Start(nullptr);
  EXPECT_TRUE(second.IsRunning());
  first.Start(nullptr);
  EXPECT_FALSE(first.IsRunning());
}

TEST_F(ReceiptWorker, StopFreesTheBoxAlsoAfterBothWorkersPausedThemselves) {
  Refuse(kInbound);
  Refuse(kOutbound);
  ReceiptGenerationProcess first(context);
  first.Start(nullptr);
  ASSERT_TRUE(Settled(1, 1, 2));
  EXPECT_FALSE(first.IsRunning());

  {
    ReceiptGenerationProcess second(context);
    second.Start(nullptr);
    EXPECT_FALSE(second.IsRunning());
    first.Stop();
    Admit();
    second.Start(nullptr);
    EXPECT_TRUE(second.IsRunning());
  }
  // Released while running: the box is free again.
  first.Start(nullptr);
  EXPECT_TRUE(first.IsRunning());
}

TEST_F(ReceiptWorker, StopFreesTheBoxOnlyOnceThePageAtHandIsSent) {
  Serve(1, {{}});
  List(kInbound, {{{1, 1, "k1"}}});
  const test_support::Gate generated;
  service.Handle("POST", "/V2/GenerateReceiptXml", [generated](const Received&, std::size_t) {
    auto reply = Reply::With(200, kReceiptXml);
    reply.Until(generated);
    return reply;
  });
  ReceiptGenerationProcess first(context);
  ReceiptGenerationProcess second(context);
  first.Start(nullptr);
  // The outbound worker has nothing to send and is waiting out its period;
  // a Stop before its pass would leave that pass out of the counts below.
  ASSERT_TRUE(Eventually([&] {
    return Sent("/V2/GenerateReceiptXml").size() == 1 && Searches(kOutbound).size() == 1 && held.Waits().size() == 1;
  }));

  // The first page is held before its post while Stop runs. Should the box
  // be free meanwhile, the second process builds the same receipt; the page
  // goes on after a while either way.
  std::jthread opener([&] {
    for (int i = 0; i < 400 && Sent("/V2/GenerateReceiptXml").size() < 2; ++i)
      std::this_thread::sleep_for(milliseconds(5));
    generated.Open();
  });
  first.Stop();
  second.Start(nullptr);
  EXPECT_TRUE(second.IsRunning());
  ASSERT_TRUE(Settled(3, 2, 4));
  EXPECT_EQ(Receipted(), std::vector<std::string>{EntityId(1)});
}

}  // namespace

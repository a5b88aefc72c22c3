/*
 * Checks AddAmounts, which sums two amounts but leaves out one that is kAbsentAmount or +infinity.
 * It also checks Subscribers, which calls registered IItemSubscriber objects through Notify in the
 * order they were added. The subscriber tests expect the list not to keep its members alive, to
 * call a member once per registration, to stop at the first exception, and to reach members added
 * during the same walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/old/utils/publishing.h"

namespace {

using namespace core::zendra::content::old::utils;

TEST(Publishing, AddAmountsLeavesAnAbsentAddendOut) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double a, b, sum;
  } cases[] = {
      {1.5, 2.25, 3.75},
      {kAbsentAmount, 2.0, 2.0},
      {2.0, kAbsentAmount, 2.0},
      {kAbsentAmount, kAbsentAmount, kAbsentAmount},
      {3.0, inf, 3.0},  // +inf counts as absent
      {-1.0, 0.0, -1.0},
  };
  // EXPECT_EQ compares exactly, and every sum here is exact in binary, for example 1.5 + 2.25 =
  // 3.75.
  for (const auto& c : cases) EXPECT_EQ(AddAmounts(c.a, c.b), c.sum) << c.a << " + " << c.b;
  EXPECT_TRUE(std::isnan(AddAmounts(1.0, std::nan(""))));  // a NaN counts as present
}

// Logs name:field before it may throw, so the log shows which subscribers ran even when a call
// fails.
struct Recorder : IItemSubscriber {
  Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void OnItemChanged(const std::string& field) override {
    log.push_back(name + ":" + field);
    if (field == "fail") throw std::invalid_argument("invalid stod argument");
  }
  std::vector<std::string>& log;
  std::string name;
};

TEST(Publishing, SubscribersAreCalledInOrderUntilOneFails) {
  std::vector<std::string> log;
  Subscribers<IItemSubscriber> subscribers;
  auto first = std::make_shared<Recorder>(log, "first");
  auto gone = std::make_shared<Recorder>(log, "gone");
  auto last = std::make_shared<Recorder>(log, "last");
  subscribers.Add(first);
  subscribers.Add(gone);
  subscribers.Add(last);
  // A second Add of first registers it again, so it is called twice in each walk.
  subscribers.Add(first);
  // Dropping the only shared_ptr to gone expires it, and the walk skips it: the expected log has
  // no gone entry.
  gone.reset();
  const auto publish = [&](const std::string& field) {
    subscribers.Notify([&](IItemSubscriber& subscriber) { subscriber.OnItemChanged(field); });
  };
  publish("vat");
  EXPECT_EQ(log, (std::vector<std::string>{"first:vat", "last:vat", "first:vat"}));
  log.clear();
  // The throw leaves Notify at once, so last and the second first are never called.
  EXPECT_THROW(publish("fail"), std::invalid_argument);
  EXPECT_EQ(log, std::vector<std::string>{"first:fail"});
}

// Subscribers added while a walk is under way are called in the same walk,
// however many there were before.
TEST(Publishing, SubscribersAddedDuringAWalkAreCalledInIt) {
  std::vector<std::string> log;
  Subscribers<IItemSubscriber> subscribers;
  std::vector<std::shared_ptr<Recorder>> added;
  struct Adder : IItemSubscriber {
    Adder(Subscribers<IItemSubscriber>& to, std::vector<std::shared_ptr<Recorder>>& added,
          std::vector<std::string>& log)
        : to(to), added(added), log(log) {}
    void OnItemChanged(const std::string& field) override {
      log.push_back("adder:" + field);
      for (int k = 0; k < 3; ++k) {
        // Each name comes from the count before the push, giving added0, added1 and added2.
        added.push_back(std::make_shared<Recorder>(log, "added" + std::to_string(added.size())));
        to.Add(added.back());
      }
    }
    Subscribers<IItemSubscriber>& to;
    std::vector<std::shared_ptr<Recorder>>& added;
    std::vector<std::string>& log;
  };
  auto adder = std::make_shared<Adder>(subscribers, added, log);
  subscribers.Add(adder);
  subscribers.Notify([](IItemSubscriber& subscriber) { subscriber.OnItemChanged("vat"); });
  EXPECT_EQ(log, (std::vector<std::string>{"adder:vat", "added0:vat", "added1:vat", "added2:vat"}));
  EXPECT_TRUE(subscribers.AnyAlive());
  adder.reset();
  added.clear();
  // Liveness depends on the shared_ptrs held outside the list; once adder and all recorders are
  // dropped, none is left.
  EXPECT_FALSE(subscribers.AnyAlive());
}

}  // namespace

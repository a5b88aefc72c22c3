#pragma once

// Amounts that follow from other parts (the differences of a correction line,
// the totals of a correction or a goods waybill) are kept current by
// publishing: a line's amount holder names the field that changed and every
// subscriber recomputes its own values. Publishers hold their subscribers
// weakly, in the order they subscribed, and never drop one: an expired
// subscriber is skipped, one added twice is called twice.

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace core::zendra::content::old::utils {

// The largest finite double stands for an absent amount.
inline constexpr double kAbsentAmount = std::numeric_limits<double>::max();

// Not below the absent value: +inf counts as absent, a NaN as present.
inline bool IsAbsentAmount(double value) { return value >= kAbsentAmount; }

// a + b where an absent addend leaves the other as it is.
inline double AddAmounts(double a, double b) {
  if (IsAbsentAmount(b)) return a;
  if (IsAbsentAmount(a)) return b;
  return a + b;
}

// a - b where an absent subtrahend leaves a, and an absent a gives -b.
inline double SubtractAmounts(double a, double b) {
  if (IsAbsentAmount(b)) return a;
  if (IsAbsentAmount(a)) return -b;
  return a - b;
}

// Changes of an item with no value: the subscriber reads what it needs.
class IItemSubscriber {
 public:
  virtual void OnItemChanged(const std::string& field) = 0;
  virtual ~IItemSubscriber() = default;
};

class IItemPublisher {
 public:
  virtual void Subscribe(std::weak_ptr<IItemSubscriber> subscriber) = 0;
  virtual void Publish(const std::string& field) = 0;
  virtual ~IItemPublisher() = default;
};

// Changes that carry their delta.
class ISubscriber {
 public:
  virtual void OnPublished(const std::string& field, double value) = 0;
  virtual ~ISubscriber() = default;
};

class IPublisher {
 public:
  virtual void Subscribe(std::weak_ptr<ISubscriber> subscriber) = 0;
  virtual void Publish(const std::string& field, double value) = 0;
  virtual ~IPublisher() = default;
};

// The list a publisher keeps. A subscriber's failure leaves the walk at once:
// the ones after it are not called.
template <typename Subscriber>
class Subscribers {
 public:
  // The subscribers alive when it is taken, each locked once for a run of
  // changes (a line read from a file makes half a dozen; every lock and
  // release is an atomic operation). Those that subscribe later are locked
  // by Notify as usual.
  class Hold {
   public:
    explicit Hold(const Subscribers& subscribers) : count_(subscribers.count_) {
      if (count_ > kInline) more_.resize(count_ - kInline);
      for (std::size_t at = 0; at < count_; ++at) Slot(at) = subscribers.At(at).lock();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    friend class Subscribers;
    // Goods lines are followed by two summaries.
    static constexpr std::size_t kInline = 2;

    std::shared_ptr<Subscriber>& Slot(std::size_t at) { return at < kInline ? inline_[at] : more_[at - kInline]; }
    Subscriber* Get(std::size_t at) const { return (at < kInline ? inline_[at] : more_[at - kInline]).get(); }

    std::size_t count_;
    std::shared_ptr<Subscriber> inline_[kInline];
    std::vector<std::shared_ptr<Subscriber>> more_;
  };

  void Add(std::weak_ptr<Subscriber> subscriber) {
    if (count_ < kInline)
      inline_[count_] = std::move(subscriber);
    else
      more_.push_back(std::move(subscriber));
    ++count_;
  }

  // Whether a subscriber that is still alive would be called.
  bool AnyAlive() const {
    for (std::size_t at = 0; at < count_; ++at) {
      if (!At(at).expired()) return true;
    }
    return false;
  }

  // `hold`, when given, is one taken of this list.
  template <typename Call>
  void Notify(Call&& call, const Hold* hold = nullptr) const {
    // By index: a subscriber may subscribe more while it is called.
    for (std::size_t at = 0; at < count_; ++at) {
      if (hold != nullptr && at < hold->count_) {
        if (Subscriber* subscriber = hold->Get(at)) call(*subscriber);
      } else if (const auto subscriber = At(at).lock()) {
        call(*subscriber);
      }
    }
  }

 private:
  // Goods lines are followed by two summaries: those are kept in place, so
  // that a line costs no allocation of its own for them.
  static constexpr std::size_t kInline = 2;

  const std::weak_ptr<Subscriber>& At(std::size_t at) const {
    return at < kInline ? inline_[at] : more_[at - kInline];
  }

  std::size_t count_ = 0;
  std::weak_ptr<Subscriber> inline_[kInline];
  std::vector<std::weak_ptr<Subscriber>> more_;
};

}  // namespace core::zendra::content::old::utils

#pragma once

// A publisher tells its subscribers when it changes. Subscribers keep their
// publisher alive; the publisher holds them by plain pointer, in the order
// they subscribed. A subscriber subscribes once it is completely made and
// unsubscribes before any of its parts is destroyed, so a notification never
// reaches a half-made or half-destroyed object.

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace core::utils {

template <typename T>
class Publisher {
 public:
  class Subscriber {
   public:
    virtual void Update(const T& publisher) = 0;
    virtual ~Subscriber() { Unsubscribe(); }

   protected:
    explicit Subscriber(std::shared_ptr<Publisher> publisher) : publisher(std::move(publisher)) {}
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    void Subscribe() {
      std::unique_lock lock(publisher->subscribersLock);
      publisher->subscribers.push_back(this);
    }
    void Unsubscribe() {
      std::unique_lock lock(publisher->subscribersLock);
      std::erase(publisher->subscribers, this);
    }

    std::shared_ptr<Publisher> publisher;
  };

  // Calls Update on every subscriber, in order, with this publisher. An
  // exception from a subscriber reaches the caller; the ones after it are not called.
  virtual void Notify() {
    std::unique_lock lock(subscribersLock);
    for (Subscriber* subscriber : subscribers) subscriber->Update(static_cast<const T&>(*this));
  }
  virtual ~Publisher() = default;

 private:
  std::vector<Subscriber*> subscribers;
  std::shared_mutex subscribersLock;
};

}  // namespace core::utils

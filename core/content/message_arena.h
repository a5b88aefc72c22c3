#pragma once

// The arena a title's message is built on before it is sent. A waybill of
// thousands of lines makes a dozen texts and a message per line: on the
// arena they come out of a few large blocks and go all at once, instead of
// one allocation and one free each.

#include <google/protobuf/arena.h>

namespace core::zendra::content {

class MessageArena {
 public:
  MessageArena();
  MessageArena(const MessageArena&) = delete;
  MessageArena& operator=(const MessageArena&) = delete;

  // A new empty message that lives as long as the arena.
  template <typename Message>
  Message& Create() {
    return *google::protobuf::Arena::CreateMessage<Message>(&arena_);
  }

 private:
  google::protobuf::Arena arena_;
};

}  // namespace core::zendra::content

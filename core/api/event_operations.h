#pragma once

// The box event feed: pages of the service's events after a given event,
// turned into box event records, with the messages they refer to kept for
// a while so that the events of one message download it once.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/domain/document/message/old/box_event_record.h"
#include "foundation/core/utils/cache/cache_with_ttl.h"
#include "foundation/core/utils/clock.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::box {
class Box;
}

namespace core::zendra::document::message::old {
class EventEntity;
class EventMessage;
}  // namespace core::zendra::document::message::old

namespace core::zendra::api {

class BoxContext;

struct DocumentEventList {
  std::vector<document::message::old::BoxEventRecord> Events;
  // The cursor for the next call: the last event of the last page read, or
  // the id the listing started after when no page had events.
  std::string LastEventId;
  // As the last page read gave it; 0 when no page had events.
  std::int32_t Count = 0;
};

class EventOperations {
 public:
  static constexpr std::uint32_t kCacheCapacity = 1000;
  static constexpr std::chrono::seconds kCacheLifetime{600};

  // The message cache ages its entries by `clock`, which must outlive it.
  explicit EventOperations(std::shared_ptr<BoxContext> context, utils::Clock& clock = utils::SteadyClock());

  // The records of the first page after `afterEventId` (empty: from the
  // feed's start) that yields any; pages whose events yield none are passed
  // over, and an empty page ends the listing. A service whose last event id
  // does not advance from page to page ends it with
  // E_ZENDRA_CLIENT_COMMON_ERROR. Service errors propagate.
  DocumentEventList GetDocumentEventList(const std::string& afterEventId);

 private:
  using Entities = google::protobuf::RepeatedPtrField<Zendra::Api::Proto::Events::Entity>;

  // The message of one event, as the event's steps go on with it; `fresh`
  // says that it was downloaded for this event.
  struct EventMessageState {
    std::string messageId;
    std::shared_ptr<document::message::old::EventMessage> message;
    bool fresh = false;
  };

  void AppendEvent(const box::Box& box, const Zendra::Api::Proto::Events::BoxEvent& event,
                   std::vector<document::message::old::BoxEventRecord>& events);
  void AppendEntityEvents(const box::Box& box, EventMessageState& state,
                          std::vector<document::message::old::BoxEventRecord>& events, const std::string& eventId,
                          const utils::DateTime& time, const Entities& entities);
  // The entity in the message; when it is missing, the message is
  // downloaded again once per event and looked at anew.
  std::shared_ptr<document::message::old::EventEntity> FindEntity(EventMessageState& state,
                                                                  const std::string& entityId);
  void GetEventMessage(EventMessageState& state);
  void ReloadEventMessage(EventMessageState& state);

  std::shared_ptr<BoxContext> context;
  utils::cache::CacheWithTTL<std::string, std::shared_ptr<document::message::old::EventMessage>> messages;
};

}  // namespace core::zendra::api

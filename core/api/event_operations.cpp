/*
 * Turns the service's pages of box events into box event records. GetDocumentEventList pages
 * through GetNewEvents until a page yields records, passing each event to AppendEvent. AppendEvent
 * takes the event's message from a time-limited cache, or downloads it, and hands its entities to
 * AppendEntityEvents. Every entity lookup goes through FindEntity, which downloads the message
 * again at most once per event when an entity is missing. The EventMessageState made for each
 * event carries the message and its fresh flag between these steps.
 */
#include "core/api/event_operations.h"

#include <unordered_set>
#include <utility>

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "core/domain/document/message/old/event_entity.h"
#include "core/domain/document/message/old/event_message.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace core::zendra::api {

namespace {

namespace events = Zendra::Api::Proto::Events;
using document::message::old::BoxEventRecord;

constexpr std::int32_t kEntityPatchAttachmentType = 65;

}  // namespace

EventOperations::EventOperations(std::shared_ptr<BoxContext> context, utils::Clock& clock)
    : context(std::move(context)), messages(kCacheCapacity, kCacheLifetime, clock) {}

DocumentEventList EventOperations::GetDocumentEventList(const std::string& afterEventId) {
  // Until a page yields records, the cursor stays at the caller's starting id and Count at 0.
  DocumentEventList result{{}, afterEventId, 0};
  const std::shared_ptr<box::Box> box = context->GetBox();
  // The ids asked after so far: a service that hands one back (or an empty
  // one after a page) would make the listing ask for ever.
  std::unordered_set<std::string> asked;
  while (result.Events.empty()) {
    // For example, a listing after "" gets a page ending at e5 whose events all drop out, so it
    // asks again after e5; a reply that again ends at e5 fails the insert and throws. A page that
    // ends in an empty id after the first request also throws.
    if (!asked.insert(result.LastEventId).second || (asked.size() > 1 && result.LastEventId.empty()))
      throw utils::exception::Exception(
          addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR,
          "GetDocumentEventList: the service did not advance past the event " + result.LastEventId);
    const events::BoxEventList page = context->GetNewEvents(result.LastEventId);
    // An empty page ends the listing with the cursor and Count the previous page left.
    if (page.events().empty()) break;
    result.LastEventId = page.events(page.events_size() - 1).eventid();
    result.Count = page.extranumber2();
    for (const auto& event : page.events()) AppendEvent(*box, event, result.Events);
  }
  return result;
}

void EventOperations::AppendEvent(const box::Box& box, const events::BoxEvent& event,
                                  std::vector<BoxEventRecord>& events) {
  EventMessageState state;
  if (event.has_message()) {
    const auto& message = event.message();
    // Such an event adds no record and downloads no message.
    if (message.extraflag9()) return;
    const utils::DateTime time(static_cast<std::int64_t>(message.timestampticks()), utils::DateTime::kUtc);
    state.messageId = message.messageid();
    GetEventMessage(state);
    AppendEntityEvents(box, state, events, event.eventid(), time, message.entities());
  } else if (event.has_patch()) {
    const auto& patch = event.patch();
    if (patch.extraflag4()) return;
    const utils::DateTime time(static_cast<std::int64_t>(patch.timestampticks()), utils::DateTime::kUtc);
    state.messageId = patch.messageid();
    GetEventMessage(state);
    AppendEntityEvents(box, state, events, event.eventid(), time, patch.entities());
    // Each entity patch adds a record with the fixed attachment type, but only when its entity is
    // found in the message, even after one reload.
    for (const auto& entityPatch : patch.entitypatches()) {
      const auto found = FindEntity(state, entityPatch.entityid());
      if (!found) continue;
      events.emplace_back(box, entityPatch.entityid(), event.eventid(), entityPatch.entityid(), time,
                          found->GetDocumentType(), kEntityPatchAttachmentType, *state.message, std::string(),
                          std::string());
    }
  }
}

void EventOperations::AppendEntityEvents(const box::Box& box, EventMessageState& state,
                                         std::vector<BoxEventRecord>& events, const std::string& eventId,
                                         const utils::DateTime& time, const Entities& entities) {
  for (const auto& entity : entities) {
    const std::string& id = entity.entityid();
    // Signatures and attachments are looked up by their parent entity, so they land on the
    // parent's document; an entity with no parent is looked up by its own id.
    const std::string& key = entity.parententityid().empty() ? id : entity.parententityid();
    const auto found = FindEntity(state, key);
    if (!found) continue;
    const auto attachmentType = static_cast<std::int32_t>(entity.attachmenttype());
    if (entity.entitytype() == events::Attachment) {
      events.emplace_back(box, found->GetEntityId(), eventId, id, time, found->GetDocumentType(), attachmentType,
                          *state.message, std::string(), entity.filename());
    } else if (entity.entitytype() == events::Signature) {
      bool signedInEvent = false;
      // The signature joins an existing record only when the signed entity is in this same list;
      // otherwise it becomes a record of its own.
      for (const auto& other : entities) signedInEvent = signedInEvent || other.entityid() == key;
      if (signedInEvent) {
        // The first record of the signed entity that has no signature yet
        // takes this one; a second signature finds none and is dropped.
        for (auto& record : events) {
          if (record.GetEntityId() == key && record.GetSignatureEntityId().empty()) {
            record.SetSignatureEntityId(id);
            break;
          }
        }
      } else {
        auto& record = events.emplace_back(box, found->GetEntityId(), eventId, id, time, found->GetDocumentType(),
                                           attachmentType, *state.message, id, std::string());
        if (attachmentType == 0) record.SetEventType("Accept");
      }
    }
  }
}

std::shared_ptr<document::message::old::EventEntity> EventOperations::FindEntity(EventMessageState& state,
                                                                                 const std::string& entityId) {
  if (auto found = state.message->FindEntity(entityId)) return found;
  // Once the message has been downloaded for this event, a missing entity is taken as absent
  // instead of downloading again.
  if (state.fresh) return nullptr;
  ReloadEventMessage(state);
  return state.message->FindEntity(entityId);
}

void EventOperations::GetEventMessage(EventMessageState& state) {
  // A cached copy leaves fresh false, so the first missing entity still causes one download.
  if (auto cached = messages.Find(state.messageId)) {
    state.message = std::move(*cached);
    return;
  }
  ReloadEventMessage(state);
}

void EventOperations::ReloadEventMessage(EventMessageState& state) {
  state.message = context->GetEventMessage(state.messageId);
  // The new copy replaces the cached one, so later events see it too.
  messages.Put(state.messageId, state.message);
  state.fresh = true;
}

}  // namespace core::zendra::api

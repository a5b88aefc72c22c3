#include <cstdint>
#include <string>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/page_cursors.h"
#include "zendra/api/proto/events/events.pb.h"

namespace core::zendra::api {

namespace {

// The ticks of the event's message, else of its patch, else 0.
std::int64_t EventTime(const Zendra::Api::Proto::Events::BoxEvent& event) {
  if (event.has_message()) return event.message().timestampticks();
  if (event.has_patch()) return event.patch().timestampticks();
  return 0;
}

}  // namespace

std::string BoxOperations::GetPreviousEventId(const std::string& eventId, const std::string& startId) const {
  const std::int64_t target = EventTime(context->GetEvent(eventId));
  std::string cursor = startId;
  // A feed whose last event is one already read after would be paged for ever.
  PageCursors cursors("GetPreviousEventId");
  if (!cursor.empty()) cursors.Follow(cursor);
  for (;;) {
    const auto page = context->GetNewEvents(cursor);
    if (page.events_size() == 0) return "Not found";
    for (const auto& event : page.events())
      if (EventTime(event) >= target) return cursor;
    cursor = page.events(page.events_size() - 1).eventid();
    cursors.Follow(cursor);
  }
}

}  // namespace core::zendra::api

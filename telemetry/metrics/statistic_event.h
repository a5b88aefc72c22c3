#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "foundation/libsystem/guid.h"
#include "telemetry/rozozir/event.h"

namespace core::metrics {

// The usage event of one counted call of the host: named by the interface
// (without its "I") and the member, traced to the connection's sign-in, with
// the API client id as its first variable.
//
// The context record (an AuthorizedContextInfo, or anything with its
// `ApiClientId` text and `SessionId` GUID) lives in a layer above this one,
// so it is read through a template. Nothing else of the record is read: the
// token and the credentials never reach an event.
class StatisticEvent {
 public:
  template <typename Info>
  StatisticEvent(std::string_view category, std::string_view action, const Info& info)
      : StatisticEvent(category, action, info.ApiClientId, info.SessionId) {}
  StatisticEvent(std::string_view category, std::string_view action, std::string_view apiClientId,
                 const libsystem::Guid& traceGuid);
  virtual ~StatisticEvent() = default;

  const rozozir::Event& event() const { return event_; }
  // The event itself, for a sender that needs the object no more.
  rozozir::Event take() && { return std::move(event_); }

 protected:
  rozozir::Event event_;
};

}  // namespace core::metrics

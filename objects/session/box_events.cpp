// The box's event feed.

#include <string>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/event_operations.h"
#include "objects/document/box_event.h"
#include "objects/session/box.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// Only the events reach the host, in the feed's order; it continues from the
// id of the last one it received.
STDMETHODIMP CBox::GetDocumentEventList(BSTR eventId, IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetDocumentEventList", [&] {
    SendUsageEvent("GetDocumentEventList");
    const auto list = eventOperations->GetDocumentEventList(FromBstr(eventId));
    auto [events, collection] = CValueCollection::CreateInstance();
    for (const auto& record : list.Events) {
      ATL::CComPtr<IBoxEvent> event = CBoxEvent::Wrap(record, context);
      collection->Add(ToVariant(ATL::CComPtr<IDispatch>(event.p)));
    }
    return ReturnObject(events.p, result);
  });
}

/*
 * Builds a box-context statistics event from the given category and action plus the context's
 * info, then hands it at once to the shared statistics client. The context must be non-null.
 */
#include "objects/session/usage_event.h"

#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "telemetry/metrics/box_context_event.h"
#include "telemetry/metrics/telemetry.h"

void SendBoxContextEvent(std::string_view category, std::string_view action,
                         const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  const core::metrics::BoxContextEvent event(category, action, context->GetInfo());
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

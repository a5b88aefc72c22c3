/*
 * Copies a workflow's id and its participant settings, in message order, out of the service's
 * message.
 */
#include "core/domain/document/workflow_settings.h"

namespace core::zendra::document {

WorkflowSettings::WorkflowSettings(const Zendra::Api::Proto::Workflows::DocumentWorkflowSettings& message)
    : WorkflowId(message.workflowid()), Participants(message.participants().begin(), message.participants().end()) {}

}  // namespace core::zendra::document

#pragma once

#include <cstdint>
#include <vector>

#include "zendra/api/proto/workflows/workflows.pb.h"

namespace core::zendra::document {

// What one workflow asks of each participant, as the service lists it for a
// box: the workflow id and the participants' settings in the service's order
// (the first setting of a participant type is the one that counts).
class WorkflowSettings {
 public:
  explicit WorkflowSettings(const Zendra::Api::Proto::Workflows::DocumentWorkflowSettings& message);

  std::int32_t GetWorkflowId() const { return WorkflowId; }
  const std::vector<Zendra::Api::Proto::Workflows::ParticipantSetting>& GetParticipants() const {
    return Participants;
  }

 private:
  std::int32_t WorkflowId;
  std::vector<Zendra::Api::Proto::Workflows::ParticipantSetting> Participants;
};

}  // namespace core::zendra::document

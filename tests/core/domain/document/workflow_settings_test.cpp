/*
 * Checks that WorkflowSettings copies a workflow settings message: the id and every participant in
 * stored order, including one with no fields set, all still readable after the source is cleared.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/domain/document/workflow_settings.h"

namespace {

using namespace Zendra::Api::Proto::Workflows;

TEST(WorkflowSettingsTest, KeepsTheIdAndEveryParticipantInStoredOrder) {
  DocumentWorkflowSettings message;
  message.set_workflowid(7);
  for (const auto& [type, behavior] : {std::pair{Recipient, ResponseBehavior_2}, std::pair{Sender, ResponseBehavior_0},
                                       std::pair{Recipient, ResponseBehavior_1}}) {
    auto& participant = *message.add_participants();
    participant.set_participanttype(type);
    participant.set_responsebehavior(behavior);
  }
  message.add_participants();  // all fields unset

  const core::zendra::document::WorkflowSettings settings(message);
  // Clearing the message after construction shows the settings hold their own copy, not a view
  // into it.
  message.Clear();
  EXPECT_EQ(settings.GetWorkflowId(), 7);
  const auto& participants = settings.GetParticipants();
  ASSERT_EQ(participants.size(), 4u);
  EXPECT_EQ(participants[0].responsebehavior(), ResponseBehavior_2);
  EXPECT_EQ(participants[1].participanttype(), Sender);
  EXPECT_EQ(participants[2].responsebehavior(), ResponseBehavior_1);
  // The bare participant is kept as is, with its type still unset.
  EXPECT_FALSE(participants[3].has_participanttype());
}

}  // namespace

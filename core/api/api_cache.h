#pragma once

// The lookups that many objects repeat, answered from the process-wide
// caches and sent to the service only on a miss. Misses are not remembered:
// a key the service does not know costs a request every time. No lock is
// held across a request, so two threads that miss one key both ask, and
// both get the entry that was stored first.

#include <memory>
#include <string>

#include "core/api/api.h"
#include "core/api/box_cache.h"

namespace core::zendra::api {

class ApiCache {
 public:
  // `box` may be empty (the cache of a signed-in connection, not of a box).
  ApiCache(std::shared_ptr<Api> api, std::shared_ptr<box::Box> box);

  // Sets the roaming operator of a roaming box that has none yet, then
  // stores the box under its three ids.
  void PutBox(std::shared_ptr<box::Box>& box);

  // Modes: 1 answers from the cache alone; 2 fetches on a miss, and for
  // GetBox a 404 gives a box that holds only the id (returned, never
  // cached); any other fetches on a miss and a 404 is an error.
  std::shared_ptr<box::Box> GetBox(const id::BoxId& boxId, int mode);
  std::shared_ptr<box::Box> GetOrganizationByFnsParticipantId(const std::string& participantId, int mode);
  std::shared_ptr<box::Box> GetOrganizationByOrgId(const id::OrgId& orgId, int mode);

  // The operator under the first three characters of the participant id;
  // empty for a shorter id, or when the service does not list it.
  std::shared_ptr<box::OperatorEdo> GetRoamingOperator(const std::string& participantId);
  // The settings of a workflow; empty when the service lists none for it.
  // A miss fetches the box's whole list and replaces the cache with it.
  std::shared_ptr<document::WorkflowSettings> GetWorkflowsSettings(int workflowId);

 private:
  const std::shared_ptr<box::Box>& RequireBox() const;

  std::shared_ptr<Api> api;
  std::shared_ptr<box::Box> box;
};

}  // namespace core::zendra::api

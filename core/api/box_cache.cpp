/*
 * Owns the process-wide caches as objects made at static initialization and reached only through
 * the Process accessors, and builds the operator and workflow settings maps that replace those
 * caches whole. BoxCache writes all three of its indexes under one exclusive lock and reads each
 * under a shared one, so a reader never sees a box stored under only some of its ids.
 */
#include "core/api/box_cache.h"

#include <mutex>

#include "core/domain/document/workflow_settings.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {

void BoxCache::Put(const BoxPtr& box) {
  std::unique_lock guard(lock);
  // GetOrAdd per index: a second box with an id already present is not stored under that id, but
  // is still stored under any of its other ids that are new.
  byBoxId.GetOrAdd(box->GetBoxId(), box);
  byOrgId.GetOrAdd(box->GetOrgId(), box);
  byFnsParticipantId.GetOrAdd(box->GetFnsParticipantId(), box);
}

BoxCache::BoxPtr BoxCache::FindByBoxId(const id::BoxId& boxId) const {
  // Shared lock: lookups run together and wait only for a Put.
  std::shared_lock guard(lock);
  return utils::cache::FindPtr(byBoxId, boxId);
}

BoxCache::BoxPtr BoxCache::FindByOrgId(const id::OrgId& orgId) const {
  std::shared_lock guard(lock);
  return utils::cache::FindPtr(byOrgId, orgId);
}

BoxCache::BoxPtr BoxCache::FindByFnsParticipantId(const id::FnsParticipantId& participantId) const {
  std::shared_lock guard(lock);
  return utils::cache::FindPtr(byFnsParticipantId, participantId);
}

namespace {
// Made while the module loads, before any export runs.
BoxCache boxes;
utils::cache::ThreadSafeCache<OperatorCache> roamingOperators;
// Each accessor returns a reference to its object, so every connection and thread works on the
// same instances.
utils::cache::ThreadSafeCache<WorkflowSettingsCache> workflowSettings;
SharedCache<power_of_attorney::POAId, PowerOfAttorneyPtr> powersOfAttorney;
SharedCache<power_of_attorney::POAId, PowerOfAttorneyContentSource> powerOfAttorneyContents;
}  // namespace

BoxCache& ProcessBoxCache() { return boxes; }
utils::cache::ThreadSafeCache<OperatorCache>& ProcessRoamingOperators() { return roamingOperators; }
utils::cache::ThreadSafeCache<WorkflowSettingsCache>& ProcessWorkflowSettings() { return workflowSettings; }
SharedCache<power_of_attorney::POAId, PowerOfAttorneyPtr>& ProcessPowersOfAttorney() { return powersOfAttorney; }
SharedCache<power_of_attorney::POAId, PowerOfAttorneyContentSource>& ProcessPowerOfAttorneyContents() {
  return powerOfAttorneyContents;
}

OperatorCache MakeOperatorCache(const Zendra::Api::Proto::RoamingOperatorList& list) {
  OperatorCache cache;
  for (const auto& entry : list.roamingoperators()) {
    auto edo = std::make_shared<box::OperatorEdo>(entry);
    // GetOrAdd keeps the first operator for an id, which is what lets a duplicate later in the
    // list be dropped.
    cache.GetOrAdd(edo->GetId(), edo);
  }
  return cache;
}

WorkflowSettingsCache MakeWorkflowSettingsCache(const Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList& list) {
  WorkflowSettingsCache cache;
  for (const auto& entry : list.workflowsettings()) {
    auto settings = std::make_shared<document::WorkflowSettings>(entry);
    cache.GetOrAdd(settings->GetWorkflowId(), settings);
  }
  return cache;
}

PowerOfAttorneyPtr GetOrAdd(SharedCache<power_of_attorney::POAId, PowerOfAttorneyPtr>& cache,
                            const PowerOfAttorneyPtr& powerOfAttorney) {
  // Keyed by the object's own id, so a caller cannot store it under another key; the stored entry,
  // possibly an earlier one, is returned.
  return cache.GetOrAdd(powerOfAttorney->GetId(), powerOfAttorney);
}

}  // namespace core::zendra::api

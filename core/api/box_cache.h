#pragma once

// The process-wide caches that every connection of the process shares:
// boxes under their three ids, roaming operators, workflow settings, powers
// of attorney and the sources of their contents. They are made while the
// module loads and never evicted.

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>

#include "core/domain/box/box.h"
#include "core/domain/box/operator_edo.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/id/zendra_id.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "foundation/core/utils/cache/cache.h"

namespace Zendra::Api::Proto {
class RoamingOperatorList;
}

namespace Zendra::Api::Proto::Workflows {
class DocumentWorkflowSettingsList;
}

namespace core::zendra::document {
class WorkflowSettings;
}
namespace core::zendra::power_of_attorney {
class PowerOfAttorney;
class PowerOfAttorneyContent;
}  // namespace core::zendra::power_of_attorney

namespace core::zendra::api {

// Boxes under their BoxId, OrgId and participant id, the three indexes
// changed together under one lock, so that a box is never visible under one
// of its ids and missing under another.
class BoxCache {
 public:
  using BoxPtr = std::shared_ptr<box::Box>;

  // Stores the box under each of its ids; an id already present keeps the
  // box it has.
  void Put(const BoxPtr& box);
  BoxPtr FindByBoxId(const id::BoxId& boxId) const;
  BoxPtr FindByOrgId(const id::OrgId& orgId) const;
  BoxPtr FindByFnsParticipantId(const id::FnsParticipantId& participantId) const;

 private:
  utils::cache::Cache<id::BoxId, BoxPtr> byBoxId;
  utils::cache::Cache<id::OrgId, BoxPtr> byOrgId;
  utils::cache::Cache<id::FnsParticipantId, BoxPtr> byFnsParticipantId;
  mutable std::shared_mutex lock;
};

template <typename K, typename V>
using SharedCache = utils::cache::ThreadSafeCache<utils::cache::Cache<K, V>, K, V>;

using OperatorCache = utils::cache::Cache<std::string, std::shared_ptr<box::OperatorEdo>>;
using WorkflowSettingsCache = utils::cache::Cache<std::int32_t, std::shared_ptr<document::WorkflowSettings>>;
using PowerOfAttorneyPtr = std::shared_ptr<power_of_attorney::PowerOfAttorney>;
class Api;
// A power of attorney's content, got when first asked for, from the client
// and box of the session that asks (the box may be empty). A content still
// to be fetched is fetched under the asking session's credentials: no entry
// keeps a session's client.
using PowerOfAttorneyContentSource = std::function<std::shared_ptr<power_of_attorney::PowerOfAttorneyContent>(
    const Api& api, const std::shared_ptr<box::Box>& box)>;

BoxCache& ProcessBoxCache();
utils::cache::ThreadSafeCache<OperatorCache>& ProcessRoamingOperators();
utils::cache::ThreadSafeCache<WorkflowSettingsCache>& ProcessWorkflowSettings();
SharedCache<power_of_attorney::POAId, PowerOfAttorneyPtr>& ProcessPowersOfAttorney();
SharedCache<power_of_attorney::POAId, PowerOfAttorneyContentSource>& ProcessPowerOfAttorneyContents();

// The operators of the list in list order, keyed by their ids; of two with
// one id the first stays.
OperatorCache MakeOperatorCache(const Zendra::Api::Proto::RoamingOperatorList& list);

// The settings of the list in list order, keyed by their workflow ids; of
// two with one id the first stays.
WorkflowSettingsCache MakeWorkflowSettingsCache(const Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList& list);

// Stores the power of attorney under its own id; returns the stored one.
PowerOfAttorneyPtr GetOrAdd(SharedCache<power_of_attorney::POAId, PowerOfAttorneyPtr>& cache,
                            const PowerOfAttorneyPtr& powerOfAttorney);

}  // namespace core::zendra::api

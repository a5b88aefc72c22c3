#pragma once

// The lookups that many objects repeat, answered from the process-wide
// caches and sent to the service only on a miss. Misses are not remembered:
// a key the service does not know costs a request every time. No cache lock
// is held across a request, so two threads that miss one key both ask, and
// both get the entry that was stored first.

#include <future>
#include <memory>
#include <string>

#include "core/api/api.h"
#include "core/api/box_cache.h"
#include "core/domain/document/document_id.h"
#include "core/domain/power_of_attorney/poa_id.h"

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorney;
}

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

  // The power of attorney attached under `document`, fetched with its
  // delegation chain on a miss. The fetch also caches a content source for
  // it and for each chain entry, all served by one content request that is
  // sent only when one of them is first asked for. A 404 caches a power of
  // attorney holding only the id, and no content source. A reply that
  // describes another id is an error, and nothing is cached for it.
  std::shared_ptr<power_of_attorney::PowerOfAttorney> GetPowerOfAttorneyInfo(const power_of_attorney::POAId& id,
                                                                             const document::DocumentId& document);
  // Never sends a request.
  std::shared_ptr<power_of_attorney::PowerOfAttorney> GetCachedPowerOfAttorney(const power_of_attorney::POAId& id);
  // Empty when no content source is cached for the id; otherwise its
  // content, empty when the reply had none for the id. A content request
  // not yet answered is sent on this thread with this cache's client and box,
  // whichever session cached the source, and its error raised; a failed
  // request keeps nothing, so the next call asks the service again.
  std::shared_ptr<power_of_attorney::PowerOfAttorneyContent> GetCachedPowerOfAttorneyContent(
      const power_of_attorney::POAId& id);
  // Stores the future, made shared, unless the id has a content source.
  void CachePowerOfAttorney(const power_of_attorney::POAId& id,
                            std::future<std::shared_ptr<power_of_attorney::PowerOfAttorneyContent>> content);

 private:
  void AddPowerOfAttorney(const power_of_attorney::POAId& id, const document::DocumentId& document,
                          const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorney& message);

  std::shared_ptr<Api> api;
  std::shared_ptr<box::Box> box;
};

}  // namespace core::zendra::api

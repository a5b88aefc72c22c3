#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api/api.h"
#include "core/api/api_cache.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/id/fns_participant_id.h"
#include "foundation/core/utils/http_transport/http_settings.h"

namespace core::zendra::api {

class BoxContext;

// A signed-in connection: its Api (which alone owns the connection's HTTP
// client), the HTTP settings that client follows, and the connection's record.
// Made with std::make_shared by the sign-in; it starts fetching the current
// user at once, on the thread pool.
class AuthorizedContext {
 public:
  // Kinds of box context: 0 for the host's objects (my employee from the
  // service); 1 and 2 for the diagnostics object (made-up administrator or
  // not).
  AuthorizedContext(std::shared_ptr<Api> api, std::shared_ptr<utils::http_transport::HttpSettings> settings,
                    info::AuthorizedContextInfo info);
  // Waits for the user fetch if it still runs, as the last holder of a
  // standard asynchronous task would, so that no fetch outlives its
  // connection.
  ~AuthorizedContext();
  AuthorizedContext(const AuthorizedContext&) = delete;
  AuthorizedContext& operator=(const AuthorizedContext&) = delete;

  const info::AuthorizedContextInfo& GetInfo() const { return info; }
  const std::shared_ptr<Api>& GetApi() const { return api; }
  const std::shared_ptr<utils::http_transport::HttpSettings>& GetSettings() const { return Settings; }

  // One box per organization of the user, loaded at the first call; an
  // empty list is asked for again next time.
  const std::vector<std::shared_ptr<box::Box>>& GetMyOrganizations();
  void LoadMyOrganizations();
  // The fetch started at construction; its failure is thrown here, at every
  // call, while the rest of the connection keeps working.
  const std::shared_ptr<user::User>& GetMyUser();
  void LoadMyUser();

  // Kind 0 looks among the user's own boxes (E_ZENDRA_BOX_ACCESS_ERROR when
  // the box is not one of them); other kinds take any box the service gives.
  // Every call makes a new context.
  std::shared_ptr<BoxContext> GetBoxContext(const id::BoxId& boxId, int kind);
  std::shared_ptr<BoxContext> GetBoxContextByFnsParticipantId(const id::FnsParticipantId& participantId, int kind);
  std::shared_ptr<BoxContext> MakeBoxContext(std::shared_ptr<box::Box> box, int kind);

  // The connection's client follows the new settings; the process-wide
  // settings stay.
  void UpdateHttpSettings(const utils::http_transport::HttpSettings& settings);

 private:
  std::shared_ptr<BoxContext> OpenBox(std::shared_ptr<box::Box> box, int kind);

  std::shared_ptr<Api> api;
  std::shared_ptr<utils::http_transport::HttpSettings> Settings;
  info::AuthorizedContextInfo info;
  ApiCache cache;
  std::vector<std::shared_ptr<box::Box>> boxes;
  std::shared_future<std::shared_ptr<user::User>> userTask;
  // The host calls from one thread, but nothing stops a script's background
  // work from opening a box at the same time: the one-time fills are locked.
  std::mutex loadLock;
};

}  // namespace core::zendra::api

/*
 * Holds one signed-in connection: it starts the current-user fetch on the thread pool at
 * construction, loads the user's organizations on first use, and opens box contexts. Both one-time
 * fills run under loadLock and land in fields, so concurrent callers share one result. Kind 0
 * finds a box among the user's own organizations; other kinds go through the connection's cache,
 * which has no box of its own. Opening any box waits for the user first, so a failed user fetch
 * stops every box from opening.
 */
#include "core/api/authorized_context.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/user/user.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/run_async.h"
#include "foundation/errors/errors.h"
#include "zendra/api/proto/common.pb.h"

namespace core::zendra::api {

namespace {

std::shared_ptr<user::User> FetchMyUser(const Api& api) {
  return std::make_shared<user::User>(ParseReply<Zendra::Api::Proto::UserV2>(api.GetMyUser()));
}

[[noreturn]] void NoAccess() { throw utils::exception::Exception(addin::errors::E_ZENDRA_BOX_ACCESS_ERROR); }

}  // namespace

AuthorizedContext::AuthorizedContext(std::shared_ptr<Api> api,
                                     std::shared_ptr<utils::http_transport::HttpSettings> settings,
                                     info::AuthorizedContextInfo info)
    : api(std::move(api)), Settings(std::move(settings)), info(std::move(info)), cache(this->api, nullptr) {
  // The task owns its copy of the Api: the pool's futures do not wait for
  // their task when destroyed, so the task may outlive this context.
  userTask = utils::RunAsync([api = this->api] { return FetchMyUser(*api); }).share();
}

AuthorizedContext::~AuthorizedContext() {
  // wait() rather than get(), so a failed fetch throws nothing from the destructor.
  if (userTask.valid()) userTask.wait();
}

void AuthorizedContext::LoadMyOrganizations() {
  std::lock_guard lock(loadLock);
  // Any non-empty list counts as loaded; an empty reply leaves boxes empty and the next call asks
  // again.
  if (!boxes.empty()) return;
  const auto list = ParseReply<Zendra::Api::Proto::OrganizationList>(api->GetMyOrganizations());
  std::vector<std::shared_ptr<box::Box>> loaded;
  loaded.reserve(list.organizations_size());
  for (const auto& organization : list.organizations()) {
    auto box = box::MakeBoxFromOrganization(organization);
    // A roaming box looks up its operator with a box id; the connection's
    // cache has none, so each box is put through a cache over itself.
    ApiCache(api, box).PutBox(box);
    loaded.push_back(std::move(box));
  }
  // Assigned only after every box is built, so a throw partway leaves boxes empty rather than half
  // filled.
  boxes = std::move(loaded);
}

const std::vector<std::shared_ptr<box::Box>>& AuthorizedContext::GetMyOrganizations() {
  LoadMyOrganizations();
  return boxes;
}

void AuthorizedContext::LoadMyUser() {
  std::lock_guard lock(loadLock);
  // Once set, the user is kept; until then each call reads the shared future, which rethrows a
  // stored failure every time.
  if (info.MyUser) return;
  if (!userTask.valid()) throw std::future_error(std::future_errc::no_state);
  info.MyUser = userTask.get();
}

const std::shared_ptr<user::User>& AuthorizedContext::GetMyUser() {
  LoadMyUser();
  return info.MyUser;
}

std::shared_ptr<BoxContext> AuthorizedContext::GetBoxContext(const id::BoxId& boxId, int kind) {
  std::shared_ptr<box::Box> box;
  if (kind != info::BoxContextInfo::kEmployeeFromService) {
    // Mode 0 fetches on a miss and treats a 404 as an error, so any box the service knows can be
    // opened.
    box = cache.GetBox(boxId, 0);
  } else {
    for (const auto& mine : GetMyOrganizations())
      if (mine->GetBoxId().Text() == boxId.Text()) {
        box = mine;
        break;
      }
  }
  if (!box) NoAccess();
  return OpenBox(std::move(box), kind);
}

std::shared_ptr<BoxContext> AuthorizedContext::GetBoxContextByFnsParticipantId(
    const id::FnsParticipantId& participantId, int kind) {
  std::shared_ptr<box::Box> box;
  if (kind != info::BoxContextInfo::kEmployeeFromService) {
    box = cache.GetOrganizationByFnsParticipantId(participantId.Text(), 0);
  } else {
    for (const auto& mine : GetMyOrganizations())
      if (mine->GetFnsParticipantId() == participantId) {
        box = mine;
        break;
      }
  }
  if (!box) NoAccess();
  return OpenBox(std::move(box), kind);
}

std::shared_ptr<BoxContext> AuthorizedContext::MakeBoxContext(std::shared_ptr<box::Box> box, int kind) {
  if (!box) NoAccess();
  return OpenBox(std::move(box), kind);
}

std::shared_ptr<BoxContext> AuthorizedContext::OpenBox(std::shared_ptr<box::Box> box, int kind) {
  // Waits for the user fetch before building the context, so a failed fetch throws here and no
  // context is made.
  LoadMyUser();
  return std::make_shared<BoxContext>(api, info, std::move(box), kind);
}

void AuthorizedContext::UpdateHttpSettings(const utils::http_transport::HttpSettings& settings) {
  // Changes the shared settings object in place, which the connection's client follows.
  Settings->Update(settings);
}

}  // namespace core::zendra::api

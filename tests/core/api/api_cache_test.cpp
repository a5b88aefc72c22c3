// The API cache against the loopback service: what it fetches, how often,
// and what the process-wide caches then answer. The caches keep what earlier
// tests of the process stored, so each test keys its entries with ids of its
// own.

#include "core/api/api_cache.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/domain/document/workflow_settings.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/errors/errors.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::Api;
using core::zendra::api::ApiCache;
using core::zendra::api::ProcessBoxCache;
using core::zendra::id::BoxId;
using core::zendra::id::FnsParticipantId;
using core::zendra::id::OrgId;
using test_support::Gate;
using test_support::Reply;
using test_support::TestService;
namespace proto = Zendra::Api::Proto;

proto::Organization Organization(const std::string& orgId, const std::string& participantId, bool roaming) {
  proto::Organization organization;
  organization.set_orgid(orgId);
  organization.set_inn("7700000000");
  organization.set_shortname("Org");
  organization.set_counteragentscope(proto::AllOrganizations);
  organization.set_fnsparticipantid(participantId);
  organization.set_isroaming(roaming);
  return organization;
}

std::string BoxReply(const std::string& boxId, const std::string& orgId, const std::string& participantId,
                     bool roaming = false) {
  proto::Box box;
  box.set_boxid(boxId);
  box.set_extratext2("");
  box.set_extratext6("");
  *box.mutable_organization() = Organization(orgId, participantId, roaming);
  return box.SerializeAsString();
}

std::string OperatorList(std::initializer_list<std::pair<const char*, const char*>> operators) {
  proto::RoamingOperatorList list;
  for (const auto& [id, name] : operators) {
    auto* entry = list.add_roamingoperators();
    entry->set_id(id);
    entry->set_name(name);
    entry->set_isactive(true);
  }
  return list.SerializeAsString();
}

class ApiCacheTest : public ::testing::Test {
 protected:
  ApiCacheTest() : api(std::make_shared<Api>(Client())) {}

  std::shared_ptr<UpdatableHttpClient> Client() {
    auto client = std::make_shared<UpdatableHttpClient>(std::make_shared<HttpSettings>());
    client->SetBaseUrl(service.url());
    return client;
  }

  std::size_t Sent(const std::string& path) const { return service.sent(path); }

  TestService service;
  std::shared_ptr<Api> api;
  const std::string kBox = api_test::NewId();
  const std::string kOrg = api_test::NewId();
  const std::string kOtherBox = api_test::NewId();
  const std::string kParticipant = api_test::NewParticipantId();
};

TEST_F(ApiCacheTest, ABoxIsFetchedOnceAndThenFoundUnderAllThreeIds) {
  service.Script("GET", "/GetBox", Reply::With(200, BoxReply(kBox, kOrg, kParticipant)));
  ApiCache cache(api, nullptr);

  EXPECT_EQ(nullptr, cache.GetBox(BoxId(std::string_view()), 0));
  EXPECT_EQ(nullptr, cache.GetBox(BoxId(std::string_view(kBox)), 1));
  EXPECT_EQ(0u, service.request_count());

  auto box = cache.GetBox(BoxId(std::string_view(kBox)), 0);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(kBox, box->GetBoxId().Text());
  EXPECT_EQ(box, cache.GetBox(BoxId(std::string_view(kBox)), 0));
  EXPECT_EQ(box, cache.GetOrganizationByOrgId(OrgId(std::string_view(kOrg)), 1));
  // The participant id compares without regard to case.
  EXPECT_EQ(box, cache.GetOrganizationByFnsParticipantId(api_test::LowerCase(kParticipant), 1));
  EXPECT_EQ(nullptr, cache.GetOrganizationByFnsParticipantId("", 0));
  EXPECT_EQ(1u, Sent("/GetBox?boxId="));
  EXPECT_EQ(1u, service.request_count());
}

TEST_F(ApiCacheTest, AnIdAlreadyCachedKeepsItsBoxWhileTheOtherIdsAreAdded) {
  // Same box id, another organization and participant: only those two
  // indexes take the second box.
  const std::string secondOrg = api_test::NewId();
  const std::string secondParticipant = api_test::NewParticipantId();
  proto::Box second;
  second.set_boxid(kBox);
  second.set_extratext2("");
  second.set_extratext6("");
  *second.mutable_organization() = Organization(secondOrg, secondParticipant, false);
  ApiCache cache(api, nullptr);
  service.Script("GET", "/GetBox", Reply::With(200, BoxReply(kBox, kOrg, kParticipant)));
  auto first = cache.GetBox(BoxId(std::string_view(kBox)), 0);
  auto other = core::zendra::box::MakeBoxFromBox(second);
  cache.PutBox(other);
  EXPECT_EQ(first, cache.GetBox(BoxId(std::string_view(kBox)), 1));
  EXPECT_EQ(other, cache.GetOrganizationByOrgId(OrgId(std::string_view(secondOrg)), 1));
  EXPECT_EQ(other, cache.GetOrganizationByFnsParticipantId(secondParticipant, 1));
}

TEST_F(ApiCacheTest, ABoxTheServiceDoesNotKnow) {
  service.Script("GET", "/GetBox", Reply::With(404, "no such box"));
  ApiCache cache(api, nullptr);
  const BoxId id{std::string_view(kOtherBox)};

  try {
    cache.GetBox(id, 0);
    FAIL() << "no exception";
  } catch (const core::utils::exception::WebException& e) {
    EXPECT_EQ(404, e.status);
  }
  // Mode 2: a box that holds only the id, handed out but never cached, so
  // that once the service knows the box the real one is fetched.
  auto placeholder = cache.GetBox(id, 2);
  ASSERT_NE(nullptr, placeholder);
  EXPECT_EQ(kOtherBox, placeholder->GetBoxId().Text());
  EXPECT_EQ(nullptr, cache.GetBox(id, 1));
  EXPECT_EQ(2u, Sent("/GetBox?boxId="));

  service.Script("GET", "/GetBox", Reply::With(200, BoxReply(kOtherBox, kOrg, kParticipant)));
  auto real = cache.GetBox(id, 2);
  ASSERT_NE(nullptr, real);
  EXPECT_NE(placeholder, real);
  EXPECT_EQ(kParticipant, real->GetFnsParticipantId().Text());
  EXPECT_EQ(3u, Sent("/GetBox?boxId="));
}

TEST_F(ApiCacheTest, RoamingOperatorsComeFromTheListOfTheContextBox) {
  // Operator codes of this test alone: the list that a miss fetches stays
  // cached for the process.
  const std::string code = api_test::NewOperatorCode();
  const std::string unlisted = api_test::NewOperatorCode();
  service.Script("GET", "/GetRoamingOperators",
                 Reply::With(200, OperatorList({{code.c_str(), "first"},
                                                {code.c_str(), "second"},
                                                {api_test::NewOperatorCode().c_str(), "other"}})));
  auto myBox = core::zendra::box::MakePlaceholderBox(BoxId(std::string_view(kBox)));
  ApiCache session(api, nullptr);
  ApiCache boxCache(api, myBox);

  EXPECT_EQ(nullptr, boxCache.GetRoamingOperator(code.substr(0, 2)));
  EXPECT_EQ(0u, service.request_count());
  try {
    session.GetRoamingOperator(code + "-123");
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("E_EMPTY_MY_BOX")) << e.what();
  }

  // A roaming box gets its operator when it is put into the cache.
  service.Script("GET", "/GetBox", Reply::With(200, BoxReply(kOtherBox, kOrg, code + "-123", /*roaming=*/true)));
  auto roaming = boxCache.GetBox(BoxId(std::string_view(kOtherBox)), 0);
  ASSERT_NE(nullptr, roaming);
  ASSERT_NE(nullptr, roaming->GetRoamingOperator());
  EXPECT_EQ("first", roaming->GetRoamingOperator()->GetName());
  EXPECT_EQ(1u, Sent(std::string("/GetRoamingOperators?boxId=") + kBox));
  // Now cached: the session's cache answers without a box.
  EXPECT_EQ(roaming->GetRoamingOperator(), session.GetRoamingOperator(code + "-999"));

  // An operator the list lacks is not remembered as missing.
  EXPECT_EQ(nullptr, boxCache.GetRoamingOperator(unlisted + "-1"));
  EXPECT_EQ(nullptr, boxCache.GetRoamingOperator(unlisted + "-1"));
  EXPECT_EQ(3u, Sent("/GetRoamingOperators"));
}

TEST_F(ApiCacheTest, TwoConcurrentMissesBothAskAndBothGetTheFirstStoredBox) {
  Gate gate;
  service.Script("GET", "/GetBox", Reply::With(200, BoxReply(kBox, kOrg, kParticipant)).Until(gate));
  ApiCache cache(api, nullptr);
  auto first = std::async(std::launch::async, [&] { return cache.GetBox(BoxId(std::string_view(kBox)), 0); });
  auto second = std::async(std::launch::async, [&] { return cache.GetBox(BoxId(std::string_view(kBox)), 0); });
  // Both misses are in flight before either reply is released.
  ASSERT_TRUE(service.WaitForRequests(2));
  gate.Open();
  auto a = first.get();
  auto b = second.get();
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(2u, Sent("/GetBox?boxId="));
  EXPECT_EQ(a, ProcessBoxCache().FindByOrgId(OrgId(std::string_view(kOrg))));
}

}  // namespace

namespace {

std::string WorkflowList(std::initializer_list<std::pair<int, int>> workflows) {
  Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList list;
  for (const auto& [id, participants] : workflows) {
    auto* entry = list.add_workflowsettings();
    entry->set_workflowid(id);
    for (int i = 0; i < participants; ++i) entry->add_participants();
  }
  return list.SerializeAsString();
}

TEST_F(ApiCacheTest, WorkflowSettingsComeFromTheListOfTheContextBox) {
  // Workflow ids of this test alone: the list that a miss fetches stays
  // cached for the process.
  const int three = api_test::NewWorkflowId();
  const int five = api_test::NewWorkflowId();
  const int unlisted = api_test::NewWorkflowId();
  service.Script("GET", "/GetWorkflowsSettings", Reply::With(200, WorkflowList({{three, 2}, {three, 0}, {five, 1}})));
  auto myBox = core::zendra::box::MakePlaceholderBox(BoxId(std::string_view(kBox)));
  ApiCache session(api, nullptr);
  ApiCache boxCache(api, myBox);

  try {
    session.GetWorkflowsSettings(three);
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("E_EMPTY_MY_BOX")) << e.what();
  }
  EXPECT_EQ(0u, service.request_count());

  auto settings = boxCache.GetWorkflowsSettings(three);
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ(three, settings->GetWorkflowId());
  EXPECT_EQ(2u, settings->GetParticipants().size());  // of two with one id the first stays
  EXPECT_EQ(1u, Sent(std::string("/GetWorkflowsSettings?boxId=") + kBox));
  // Cached: the session's cache answers without a box.
  EXPECT_EQ(settings, session.GetWorkflowsSettings(three));
  const auto other = session.GetWorkflowsSettings(five);
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(1u, other->GetParticipants().size());

  // A workflow the list lacks is not remembered as missing.
  EXPECT_EQ(nullptr, boxCache.GetWorkflowsSettings(unlisted));
  EXPECT_EQ(nullptr, boxCache.GetWorkflowsSettings(unlisted));
  EXPECT_EQ(3u, Sent("/GetWorkflowsSettings"));
}

}  // namespace

// The organization's users and the box's employees: when they are requested,
// how the employee pages are fetched and merged, and what a failure leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/core/utils/exception/web_exception.h"

namespace reference_data_test {
namespace {

using test_support::Gate;
using test_support::Received;
using test_support::Reply;

template <typename T>
std::vector<std::string> Ids(const std::vector<std::shared_ptr<T>>& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record->user->id);
  return ids;
}

// The page number a GetEmployees request asked for.
int PageOf(const Received& request) {
  const auto at = request.target.find("&page=");
  return at == std::string::npos ? 0 : std::stoi(request.target.substr(at + 6));
}

TEST_F(ReferenceDataTest, AnOrdinaryEmployeeGetsTheUsersListInOrderOnEveryCall) {
  service.Script("GET", "/GetOrganizationUsers",
                 {Reply::With(200, UsersReply({"b", kMe, "a", "b"})), Reply::With(200, UsersReply({"c"}))});
  auto data = Make(false);
  EXPECT_EQ(0u, service.request_count());

  // Reply order kept; a repeated id keeps its first record.
  const auto employees = data->GetEmployees();
  ASSERT_EQ((std::vector<std::string>{"b", kMe, "a"}), Ids(employees));
  EXPECT_EQ(1u, Sent("/GetOrganizationUsers?orgId=" + std::string(kOrg)));
  // Made from the users list: only the signed-in user shares the employee
  // record's permissions.
  EXPECT_EQ(nullptr, employees[0]->permissions);
  EXPECT_EQ(myEmployee->permissions, employees[1]->permissions);
  EXPECT_EQ(employees[0], data->GetUser("b"));
  EXPECT_EQ(1u, service.request_count());

  // Every list call reloads; the new list replaces the old one whole.
  EXPECT_EQ((std::vector<std::string>{"c"}), Ids(data->GetUsers()));
  EXPECT_EQ(2u, Sent("/GetOrganizationUsers"));
  EXPECT_EQ(0u, Sent("/GetEmployees"));
}

TEST_F(ReferenceDataTest, TheSignedInUserIsAnsweredWithoutARequestEvenWhenNoLongerListed) {
  service.Script("GET", "/GetOrganizationUsers", Reply::With(200, UsersReply({"a"})));
  auto data = Make(false);

  EXPECT_EQ(myEmployee, data->GetUser(kMe));
  EXPECT_EQ(nullptr, data->GetUser(""));
  EXPECT_EQ(nullptr, data->GetEmployee(""));
  EXPECT_EQ(0u, service.request_count());

  ASSERT_NE(nullptr, data->GetUser("a"));
  EXPECT_EQ(1u, service.request_count());
  EXPECT_EQ(myEmployee, data->GetUser(kMe));
  // A known id is answered from the cache.
  EXPECT_EQ(data->GetUser("a"), data->GetUser("a"));
  EXPECT_EQ(1u, service.request_count());

  // The employee lookup has no such shortcut, and finds no "me" in the list.
  EXPECT_EQ(nullptr, data->GetEmployee(kMe));
  EXPECT_EQ(2u, service.request_count());
}

TEST_F(ReferenceDataTest, AnUnknownIdCostsOneReloadOnEveryLookup) {
  service.Script("GET", "/GetOrganizationUsers", Reply::With(200, UsersReply(UserIds(3))));
  service.Script("GET", "/GetEmployees", Reply::With(200, EmployeesReply({"u1", "u2", "u3"})));
  auto data = Make(true);

  EXPECT_EQ(nullptr, data->GetUser("nobody"));
  EXPECT_EQ(1u, Sent("/GetOrganizationUsers"));
  EXPECT_EQ(1u, Sent("/GetEmployees"));
  EXPECT_EQ(nullptr, data->GetUser("nobody"));
  EXPECT_EQ(nullptr, data->GetEmployee("nobody"));
  EXPECT_EQ(3u, Sent("/GetOrganizationUsers"));
  EXPECT_EQ(3u, Sent("/GetEmployees"));

  // Found afterwards without a request, in both caches.
  ASSERT_NE(nullptr, data->GetUser("u2"));
  ASSERT_NE(nullptr, data->GetEmployee("u2"));
  EXPECT_EQ("u2", data->GetEmployee("u2")->user->id);
  EXPECT_EQ(6u, service.request_count());
}

TEST_F(ReferenceDataTest, AnAdministratorRequestsOnePagePerFiftyUsers) {
  struct Case {
    std::size_t users;
    std::vector<int> pages;
  };
  for (const auto& c : std::vector<Case>{{0, {}}, {50, {1}}, {51, {1, 2}}, {100, {1, 2}}, {101, {1, 2, 3}}}) {
    SCOPED_TRACE(c.users);
    service.Script("GET", "/GetOrganizationUsers", Reply::With(200, UsersReply(UserIds(c.users))));
    service.Handle("GET", "/GetEmployees", [](const Received& request, std::size_t) {
      return Reply::With(200, EmployeesReply({"p" + std::to_string(PageOf(request))}));
    });
    const auto before = service.request_count();
    auto data = Make(true);

    std::vector<std::string> expected;
    std::vector<int> asked;
    for (int page : c.pages) expected.push_back("p" + std::to_string(page));
    EXPECT_EQ(expected, Ids(data->GetEmployees()));
    const auto requests = service.requests();
    for (auto at = before; at < requests.size(); ++at)
      if (requests[at].target.rfind("/GetEmployees?boxId=" + std::string(kBox) + "&page=", 0) == 0)
        asked.push_back(PageOf(requests[at]));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(c.pages, asked);
    // The organization's users still come from the users list.
    EXPECT_EQ(c.users, data->GetUsers().size());
  }
}

TEST_F(ReferenceDataTest, EmployeePagesAnsweredOutOfOrderAreMergedInPageOrder) {
  service.Script("GET", "/GetOrganizationUsers", Reply::With(200, UsersReply(UserIds(101))));
  Gate firstPage;
  service.Handle("GET", "/GetEmployees", [firstPage](const Received& request, std::size_t) {
    const int page = PageOf(request);
    auto reply = Reply::With(200, EmployeesReply({"p" + std::to_string(page) + "a", "p" + std::to_string(page) + "b"}));
    if (page == 1) reply.Until(firstPage);
    return reply;
  });
  auto data = Make(true);

  auto employees = std::async(std::launch::async, [&data] { return data->GetEmployees(); });
  // The users list and all three pages are asked before page 1 is answered.
  ASSERT_TRUE(service.WaitForRequests(4));
  firstPage.Open();
  EXPECT_EQ((std::vector<std::string>{"p1a", "p1b", "p2a", "p2b", "p3a", "p3b"}), Ids(employees.get()));
}

TEST_F(ReferenceDataTest, AFailingPageLeavesOnceEveryPageHasEndedAndTheCachesKeepTheirContents) {
  service.Script("GET", "/GetOrganizationUsers", Reply::With(200, UsersReply(UserIds(160))));
  Gate thirdPage;
  std::size_t round = 0;
  auto route = service.Handle("GET", "/GetEmployees", [&round, thirdPage](const Received& request, std::size_t) {
    const int page = PageOf(request);
    if (round == 0 || page == 1) return Reply::With(200, EmployeesReply({"p" + std::to_string(page)}));
    if (page == 3) return Reply::With(200, EmployeesReply({"late"})).Until(thirdPage);
    return Reply::With(500, "page " + std::to_string(page) + " failed");
  });
  auto data = Make(true);
  EXPECT_EQ((std::vector<std::string>{"p1", "p2", "p3", "p4"}), Ids(data->GetEmployees()));
  route.Sync([&round] { round = 1; });

  auto reload = std::async(std::launch::async, [&data] { data->ReloadUsers(); });
  ASSERT_TRUE(service.WaitForRequests(10));
  // Pages 2 and 4 have failed, but page 3 is still running.
  EXPECT_EQ(std::future_status::timeout, reload.wait_for(std::chrono::milliseconds(200)));
  thirdPage.Open();
  try {
    reload.get();
    FAIL() << "no failure";
  } catch (const core::utils::exception::WebException& e) {
    // The first failing page in page order.
    EXPECT_EQ(500, e.status);
    EXPECT_EQ("page 2 failed", e.details);
  }
  const auto sent = service.request_count();
  EXPECT_NE(nullptr, data->GetUser("p4"));
  EXPECT_NE(nullptr, data->GetEmployee("u160"));
  EXPECT_EQ(sent, service.request_count());
}

TEST_F(ReferenceDataTest, AFailingUsersRequestKeepsTheCaches) {
  service.Script("GET", "/GetOrganizationUsers",
                 {Reply::With(200, UsersReply({"a"})), Reply::With(503, "busy"), Reply::With(200, "\x0a")});
  auto data = Make(false);
  ASSERT_EQ(1u, data->GetUsers().size());

  EXPECT_THROW(data->ReloadUsers(), core::utils::exception::WebException);
  // A body that does not parse.
  EXPECT_THROW(data->ReloadUsers(), std::runtime_error);
  EXPECT_NE(nullptr, data->GetUser("a"));
  EXPECT_NE(nullptr, data->GetEmployee("a"));
  EXPECT_EQ(3u, service.request_count());
}

}  // namespace
}  // namespace reference_data_test

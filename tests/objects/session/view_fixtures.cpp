/*
 * Builds the shared setup for the view tests: a protobuf organization with one box and a small
 * department tree, a box context whose HTTP client points at a loopback TestService, and helpers
 * that script that service or answer its requests. BoxFixture owns both the service and the
 * context, so the context's requests and the requests() count refer to the same service.
 * ExpectMemberIds checks late-bound dispatch ids against a member table. ScriptLoginSession must
 * script a service before OpenBoxByLogin signs in through it, because the sign-in, user,
 * organization and employee requests are answered from that script.
 */
#include "tests/objects/session/view_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "core/api/api.h"
#include "core/api/info/authorized_context_info.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/addin/component_test_module.h"
#include "tests/core/api/info/fixture.h"
#include "zendra/api/proto/key_value_storage/key_value_storage.pb.h"

namespace views_test {

namespace proto = Zendra::Api::Proto;
using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::info::AuthorizedContextInfo;

proto::Department DepartmentMessage(const std::string& id, const std::string& parentId, const std::string& name) {
  proto::Department department;
  department.set_id(id);
  department.set_parentdepartmentid(parentId);
  department.set_name(name);
  return department;
}

// The head department kHead is never added to the list; it appears only as Sales's parent id.
// kCycleA and kCycleB name each other as parent, so a walk up the parent ids from either of them
// never reaches kHead.
proto::Organization Organization() {
  proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-000000000000");
  organization.set_inn("6671000001");
  organization.set_shortname("ООО Ромашка");
  organization.set_ispilot(false);
  organization.set_istest(true);
  auto* russian = organization.mutable_address()->mutable_russianaddress();
  russian->set_zipcode("620000");
  russian->set_regioncode("66");
  auto* box = organization.add_boxes();
  box->set_boxid(kBoxId);
  box->set_extratext2("");
  box->set_extratext6("");

  proto::Department sales = DepartmentMessage(kSales, kHead, "Отдел продаж");
  sales.set_abbreviation("ОП");
  sales.set_kpp("667101001");
  auto* address = sales.mutable_address()->mutable_russianaddress();
  address->set_regioncode("66");
  address->set_city("Нижний Тагил");
  *organization.add_departments() = sales;
  proto::Department retail = DepartmentMessage(kRetail, kSales, "Розница");
  retail.clear_abbreviation();
  retail.clear_kpp();
  *organization.add_departments() = retail;
  *organization.add_departments() = DepartmentMessage(kCycleA, kCycleB, "Цикл А");
  *organization.add_departments() = DepartmentMessage(kCycleB, kCycleA, "Цикл Б");
  return organization;
}

BoxFixture::BoxFixture() {
  // The client's base URL is the loopback service's, so any request the context makes lands in
  // service_ and is counted by requests().
  auto settings = std::make_shared<HttpSettings>();
  auto client = std::make_shared<UpdatableHttpClient>(settings);
  client->SetBaseUrl(service_.url());
  auto api = std::make_shared<core::zendra::api::Api>(client);
  const proto::Organization organization = Organization();
  auto box = core::zendra::box::MakeBox(organization, organization.boxes(0));
  // A login session with the token "token-1", which is the token ScriptLoginSession's Authenticate
  // reply gives. The API client id "client-1" is the one OpenBoxByLogin puts on its root object.
  AuthorizedContextInfo info(core::zendra::api::info::UnauthorizedContextInfo(), "token-1",
                             core::zendra::api::info::Credentials{"login", "password"});
  info.ApiClientId = "client-1";
  context_ = std::make_shared<core::zendra::api::BoxContext>(
      api, info, box, core::zendra::api::info::BoxContextInfo::kEmployeeFromService);
}

BoxFixture::~BoxFixture() = default;

std::shared_ptr<core::zendra::box::Department> BoxFixture::department(const std::string& id) const {
  return box().GetDepartment(id);
}

RecordedEvents::RecordedEvents() {
  // Events an earlier test left queued go out now, to no recording.
  core::metrics::FlushAll(core::metrics::GetRozozirClient());
  // Recording starts only after the flush. With these two steps swapped, stale events from an
  // earlier test would show up in Take().
  recording_.emplace("ZN_Statistics");
}

// Keeps the recording's order and joins each event's category and action with one dot: category
// "Box" with action "Open" gives "Box.Open".
std::vector<std::string> RecordedEvents::Take() {
  std::vector<std::string> names;
  for (const auto& event : recording_->Take()) names.push_back(event.category + "." + event.action);
  return names;
}

std::string Utf8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

namespace {

// Only code units below 0x80 change case, so ASCII letters flip and Cyrillic ones pass through
// unchanged: u"GetДата" with upper set becomes u"GETДата".
std::u16string Cased(const char16_t* name, bool upper) {
  std::u16string text(name);
  for (auto& c : text) {
    if (c < 0x80) c = static_cast<char16_t>(upper ? std::toupper(c) : std::tolower(c));
  }
  return text;
}

}  // namespace

// The first id is 0x60000000 with depth placed from bit 16 up, so depth 2 gives 0x60020000 and
// depth 3 gives 0x60030000. Each name is asked as written, then in ASCII upper case and lower
// case, and all three spellings must give S_OK and the same id.
void ExpectMemberIds(const ztest::LateBoundObject& object, const std::vector<Member>& members, int depth) {
  DISPID expected = 0x60000000 | (depth << 16);
  for (const Member& member : members) {
    for (const std::u16string& name :
         {std::u16string(member.name), Cased(member.name, true), Cased(member.name, false)}) {
      DISPID id = 0;
      EXPECT_EQ(object.IdOf(name, &id), S_OK) << Utf8(name);
      EXPECT_EQ(id, expected) << Utf8(name);
    }
    // A member with a setter uses two ids. For {Name with a setter, Count} at depth 2, Name must
    // be 0x60020000 and Count must be 0x60020002.
    expected += member.withSetter ? 2 : 1;
  }
}

void ScriptLoginSession(test_support::TestService& service) {
  using test_support::Reply;
  namespace proto = Zendra::Api::Proto;
  proto::OrganizationList organizations;
  proto::Organization organization = Organization();
  organization.set_counteragentscope(proto::AllOrganizations);
  *organizations.add_organizations() = organization;
  proto::UserV2 user;
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  // The Authenticate reply body is the token itself.
  service.Script("POST", "/V3/Authenticate", Reply::With(200, "token-1"));
  service.Script("GET", "/V2/GetMyUser", Reply::With(200, user.SerializeAsString()));
  service.Script("GET", "/GetMyOrganizations", Reply::With(200, organizations.SerializeAsString()));
  service.Script("GET", "/GetMyEmployee",
                 Reply::With(200, reference_data_test::EmployeeMessage("user-1", false).SerializeAsString()));
}

ztest::LateBoundObject OpenBoxByLogin(const test_support::TestService& service) {
  // Each call makes a fresh root object, so ApiClientId and ServerUrl must be put before
  // CreateConnectionByLogin signs in against the scripted service.
  auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
  ztest::LateBoundObject root(itf.p);
  EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
  EXPECT_TRUE(root.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
  const ztest::CallResult connection = root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
  EXPECT_TRUE(connection.ok()) << connection;
  const ztest::CallResult opened = connection.Object().Call(u"GetOrganizationById", {zn1cutils::utf8_to_utf16(kBoxId)});
  EXPECT_TRUE(opened.ok()) << opened;
  return opened.Object();
}

// A body that does not parse gets 400 "bad body". Otherwise each asked key found in stored becomes
// one entry, in asked order, and missing keys are left out. A key asked twice is answered twice:
// keys {"a","x","a"} over {a:"1"} give the entries a=1, a=1.
test_support::Reply KeyValueReply(const test_support::Received& request,
                                  const std::map<std::string, std::string>& stored) {
  namespace kv = Zendra::Api::Proto::KeyValueStorage;
  kv::KeyValueStorageApiGetRequest asked;
  if (!asked.ParseFromString(request.body)) return test_support::Reply::With(400, "bad body");
  kv::KeyValueStorageApiGetResponse reply;
  for (const std::string& key : asked.keys()) {
    if (auto found = stored.find(key); found != stored.end()) {
      auto* entry = reply.add_entries();
      entry->set_key(key);
      entry->set_value(found->second);
    }
  }
  return test_support::Reply::With(200, reply.SerializeAsString());
}

}  // namespace views_test

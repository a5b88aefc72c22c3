// The project's demonstration, run by scripts/demo and in CI: the loopback
// service plays a small organization, and a late-bound session goes through
// the component as a host's script would drive it (sign in, list the boxes,
// read one with its departments, send a request of its own), printing what
// the script would see.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "foundation/zn1cutils/encoding.h"
#include "platform/objbase.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/employees/employees.pb.h"

namespace {

using test_support::Reply;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace proto = Zendra::Api::Proto;

std::string Utf8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

proto::Department Department(const std::string& id, const std::string& parent, const std::string& name) {
  proto::Department department;
  department.set_id(id);
  department.set_parentdepartmentid(parent);
  department.set_name(name);
  return department;
}

std::string Organizations() {
  proto::OrganizationList list;
  auto* organization = list.add_organizations();
  organization->set_orgid("aaaaaaaa-0000-0000-0000-000000000001");
  organization->set_inn("6671000001");
  organization->set_kpp("667101001");
  organization->set_shortname("ООО Ромашка");
  organization->set_fnsparticipantid("2BM-6671000001-667101001");
  organization->set_counteragentscope(proto::AllOrganizations);
  auto* box = organization->add_boxes();
  box->set_boxid("11111111-0000-0000-0000-000000000001");
  box->set_extratext2("");
  box->set_extratext6("");
  const std::string head = "00000000-0000-0000-0000-000000000000";
  *organization->add_departments() = Department("10000000-0000-0000-0000-000000000001", head, "Бухгалтерия");
  *organization->add_departments() = Department("10000000-0000-0000-0000-000000000002", head, "Отдел продаж");
  return list.SerializeAsString();
}

std::string MyUser() {
  proto::UserV2 user;
  user.set_id("user-1");
  user.set_extratext2("");
  user.set_extraflag4(false);
  user.mutable_fullname()->set_lastname("Иванова");
  user.mutable_fullname()->set_firstname("Мария");
  return user.SerializeAsString();
}

// Each line as the script would print it.
void Show(const std::string& what, const std::u16string& value) { std::cout << what << ": " << Utf8(value) << "\n"; }

TEST(Demo, ASessionThroughTheComponent) {
  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  service.Script("POST", "/V3/Authenticate", Reply::With(200, "demo-token"));
  service.Script("GET", "/V2/GetMyUser", Reply::With(200, MyUser()));
  service.Script("GET", "/GetMyOrganizations", Reply::With(200, Organizations()));
  service.Script("GET", "/status", Reply::With(200, "ok", {{"Content-Type", "text/plain; charset=utf-8"}}));

  void* library = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library, "DllInstall"));
  ASSERT_EQ(install(TRUE, u"user"), S_OK);
  {
    LateBoundObject api = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
    ASSERT_TRUE(api);
    Show("Component", api.Call(u"GetFullVersion").Text());
    ASSERT_TRUE(api.Put(u"ApiClientId", u"demo-client").ok());
    ASSERT_TRUE(api.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());

    const CallResult signIn = api.Call(u"CreateConnectionByLogin", {u"maria@example.org", u"secret"});
    ASSERT_TRUE(signIn.ok()) << signIn;
    const LateBoundObject connection = signIn.Object();
    Show("Signed in as", connection.Get(u"Login").Text());
    Show("Sign-in kind", connection.Get(u"AuthenticateType").Text());
    Show("Current user", connection.Call(u"GetMyUser").Object().Get(u"LastName").Text());

    const LateBoundObject boxes = connection.Call(u"GetOrganizationList").Object();
    ASSERT_TRUE(boxes);
    const LONG count = boxes.Get(u"Count").Long();
    std::cout << "Boxes: " << count << "\n";
    ASSERT_EQ(count, 1);
    const LateBoundObject box = boxes.Call(u"GetItem", {0}).Object();
    Show("  Name", box.Get(u"Name").Text());
    Show("  INN/KPP", box.Get(u"Inn").Text() + u"/" + box.Get(u"Kpp").Text());
    Show("  Id", box.Get(u"Id").Text());
    Show("  FNS participant", box.Get(u"FnsParticipantId").Text());
    const LateBoundObject departments = box.Get(u"Departments").Object();
    ASSERT_EQ(departments.Get(u"Count").Long(), 2);
    for (LONG i = 0; i < departments.Get(u"Count").Long(); ++i) {
      Show("  Department", departments.Call(u"GetItem", {static_cast<int>(i)}).Object().Get(u"Name").Text());
    }

    // A request of the host's own, over the session's proxy and TLS settings.
    const LateBoundObject transport = connection.Call(u"CreateHttpTransport").Object();
    ASSERT_TRUE(transport);
    const LateBoundObject request = transport.Call(u"CreateRequest").Object();
    ASSERT_TRUE(request.Put(u"Uri", zn1cutils::utf8_to_utf16(service.url() + "/status")).ok());
    ASSERT_TRUE(request.Put(u"Method", u"GET").ok());
    const CallResult response = transport.Call(u"Send", {request});
    ASSERT_TRUE(response.ok()) << response;
    const LONG status = response.Object().Get(u"StatusCode").Long();
    std::cout << "Own request GET /status: " << status << "\n";
    EXPECT_EQ(status, 200);
  }
  ::dlclose(library);
}

}  // namespace

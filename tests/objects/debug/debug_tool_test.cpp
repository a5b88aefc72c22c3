// The debug tool as the host's scripts use it, late-bound: made by the
// creator over a connection's box, its box object, and the event after which
// the feed reaches a given event.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/debug/debug_tool_creator.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/foreign_dispatch.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

using test_support::Received;
using test_support::Reply;
using test_support::TestService;
using ztest::CallResult;
using ztest::LateBoundObject;
namespace events = Zendra::Api::Proto::Events;

// Signs in against a scripted test service and builds debug tools through the creator over that
// connection and a box id. GetEvent knows only the event "t", whose ticks the test can change, and
// GetNewEvents serves pages keyed by the id they follow while recording each id asked for.
// GetPreviousEventId reads pages until one holds an event at least as recent as the target, and
// answers the id that page was read after. Failures come back as call errors. kInterfaceCast is
// the error expected when a foreign object claims the connection interface.
constexpr HRESULT kInterfaceCast = static_cast<HRESULT>(0x800406B5u);

std::string Query(const std::string& target, const std::string& key) {
  const std::string marker = "&" + key + "=";
  const auto at = target.find(marker);
  if (at == std::string::npos) return "<none>";
  const auto end = target.find('&', at + 1);
  return target.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
}

events::BoxEvent PatchEvent(const std::string& id, std::int64_t ticks) {
  events::BoxEvent event;
  event.set_eventid(id);
  auto* patch = event.mutable_patch();
  // The message id is derived from the event id, so each patch differs only by its id and ticks.
  patch->set_messageid("m-" + id);
  patch->set_timestampticks(ticks);
  patch->set_extratext13("");
  patch->set_extrakind15(static_cast<events::MessagePatchEnum15>(0));
  return event;
}

// A feed of pages keyed by the id they are read after ("" for the first);
// GetEvent answers the target "t" with the given ticks.
class DebugTool : public ::testing::Test {
 protected:
  DebugTool() {
    // The service is scripted before the root object exists, so sign-in and box reads can find
    // their answers.
    views_test::ScriptLoginSession(service);
    Zendra::Api::Proto::Box box;
    box.set_boxid(views_test::kBoxId);
    box.set_extratext2("");
    box.set_extratext6("");
    *box.mutable_organization() = views_test::Organization();
    box.mutable_organization()->set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
    service.Script("GET", "/GetBox", Reply::With(200, box.SerializeAsString()));
    service.Handle("GET", "/V2/GetEvent", [this](const Received& request, std::size_t) {
      // Any event id other than "t" gets a 404 with a text the failure test looks for.
      if (Query(request.target, "eventId") != "t") return Reply::With(404, "no such event");
      return Reply::With(200, PatchEvent("t", targetTicks).SerializeAsString());
    });
    service.Handle("GET", "/V5/GetNewEvents", [this](const Received& request, std::size_t) {
      const std::string after = Query(request.target, "afterEventId");
      asked.push_back(after);
      events::BoxEventList page;
      page.set_extrakind3(events::BoxEventListEnum3_0);
      // A request with no afterEventId reads the "" page. Because operator[] inserts an empty page
      // for any unknown id, the feed ends at the first id with no entry.
      for (const auto& event : feed[after == "<none>" ? "" : after]) *page.add_events() = event;
      return Reply::With(200, page.SerializeAsString());
    });
    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    root = LateBoundObject(itf.p);
    EXPECT_TRUE(root.Put(u"ApiClientId", u"client-1").ok());
    EXPECT_TRUE(root.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
    const CallResult signedIn = root.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
    EXPECT_TRUE(signedIn.ok()) << signedIn;
    connection = signedIn.Object();
    auto [creatorItf, creatorObject] = CDebugToolCreator::CreateInstance();
    creator = LateBoundObject(creatorItf.p);
  }

  // Each call makes a new tool over the same connection and box id.
  LateBoundObject Tool() const {
    const CallResult made = creator.Call(u"CreateDebugTool", {connection, zn1cutils::utf8_to_utf16(views_test::kBoxId)});
    EXPECT_TRUE(made.ok()) << made;
    return made.Object();
  }

  ztest::TemporaryPlatformHome home;
  TestService service;
  // The GetEvent handler reads this field through this each time it is called, so changing it
  // between calls moves the target for the next call.
  std::int64_t targetTicks = 500;
  std::map<std::string, std::vector<events::BoxEvent>> feed;
  std::vector<std::string> asked;
  LateBoundObject root;
  LateBoundObject connection;
  LateBoundObject creator;
};

TEST_F(DebugTool, GivesTheSameBoxObjectEveryTime) {
  const LateBoundObject tool = Tool();
  // The tool exposes exactly the two members Organization and GetPreviousEventId.
  views_test::ExpectMemberIds(tool, {{u"Organization"}, {u"GetPreviousEventId"}});
  const LateBoundObject box = tool.Get(u"Organization").Object();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.get(), tool.Get(u"Organization").Object().get());
  // The box object's Guid is the box id the tool was made with.
  EXPECT_EQ(box.Get(u"Guid").Text(), zn1cutils::utf8_to_utf16(views_test::kBoxId));
}

// With ticks 500, the event "c2" is on the page read after "b2", so the tool answers "b2" after
// three requests. With 150, the first page's "a2" at 200 reaches the target, and the answer is the
// start id "". With 300 and start "a2", "b1" is on the first page read, so the answer is "a2".
TEST_F(DebugTool, FindsTheEventAfterWhichTheFeedReachesTheTarget) {
  feed[""] = {PatchEvent("a1", 100), PatchEvent("a2", 200)};
  feed["a2"] = {PatchEvent("b1", 300), PatchEvent("b2", 400)};
  feed["b2"] = {PatchEvent("c1", 450), PatchEvent("c2", 500)};
  const LateBoundObject tool = Tool();
  // On the third page: the last id of the second.
  EXPECT_EQ(tool.Call(u"GetPreviousEventId", {u"t"}).Text(), u"b2");
  EXPECT_EQ(asked, (std::vector<std::string>{"<none>", "a2", "b2"}));
  // On the first page read: the start id unchanged, empty or given.
  targetTicks = 150;
  const CallResult first = tool.Call(u"GetPreviousEventId", {u"t"});
  ASSERT_TRUE(first.ok()) << first;
  EXPECT_EQ(first.vt(), VT_BSTR);
  EXPECT_EQ(first.Text(), u"");
  targetTicks = 300;
  EXPECT_EQ(tool.Call(u"GetPreviousEventId", {u"t", u"a2"}).Text(), u"a2");
  // Nothing at least as recent: the feed runs to its end.
  targetTicks = 900;
  asked.clear();
  EXPECT_EQ(tool.Call(u"GetPreviousEventId", {u"t"}).Text(), u"Not found");
  EXPECT_EQ(asked, (std::vector<std::string>{"<none>", "a2", "b2", "c2"}));
}

TEST_F(DebugTool, FailuresAreTheCallsErrors) {
  feed[""] = {PatchEvent("a1", 100), PatchEvent("a2", 200)};
  // Reading after "a2" returns "a2" again. The tool stops after the second request and names that
  // id in its error instead of asking forever.
  feed["a2"] = {PatchEvent("a2", 200)};  // a feed that repeats its last event
  const LateBoundObject tool = Tool();
  const CallResult repeating = tool.Call(u"GetPreviousEventId", {u"t"});
  EXPECT_FALSE(repeating.ok());
  EXPECT_EQ(repeating.source, u"DebugTool.GetPreviousEventId") << repeating;
  EXPECT_NE(repeating.description.find(u"a2"), std::u16string::npos) << repeating;
  EXPECT_EQ(asked.size(), 2u);

  // The 404 text from GetEvent is passed through in the call's description.
  const CallResult unknown = tool.Call(u"GetPreviousEventId", {u"nope"});
  EXPECT_FALSE(unknown.ok());
  EXPECT_NE(unknown.description.find(u"no such event"), std::u16string::npos) << unknown;
}

// The argument is declared a connection, so an object that is none never
// reaches the member; one of another server that claims to be one is refused
// by the member itself.
TEST_F(DebugTool, TheConnectionMustBeOneOfOurs) {
  // The root object is not a connection, so the host's argument coercion refuses it with
  // DISP_E_TYPEMISMATCH.
  const CallResult notAConnection =
      creator.Call(u"CreateDebugTool", {root, zn1cutils::utf8_to_utf16(views_test::kBoxId)});
  EXPECT_EQ(notAConnection.error(), DISP_E_TYPEMISMATCH) << notAConnection;
  ztest::ForeignDispatch foreign({IID_IZendraConnection});
  const CallResult wrongObject = creator.Call(
      u"CreateDebugTool", {static_cast<IDispatch*>(&foreign), zn1cutils::utf8_to_utf16(views_test::kBoxId)});
  EXPECT_EQ(wrongObject.error(), kInterfaceCast) << wrongObject;
  EXPECT_EQ(wrongObject.source, u"DebugToolCreator.CreateDebugTool");
  // A null dispatch is refused with E_POINTER even though the box id argument is not passed at
  // all.
  const CallResult none = creator.Call(u"CreateDebugTool", {static_cast<IDispatch*>(nullptr)});
  EXPECT_EQ(none.error(), E_POINTER) << none;
}

// The name of the library type that `type` points to, through `info`.
std::u16string PointedType(ITypeInfo* info, const TYPEDESC& type) {
  // The type must be a pointer to a user-defined type. Each failing step returns its own marker
  // text, so a failed comparison shows which step broke.
  if (type.vt != VT_PTR || type.lptdesc->vt != VT_USERDEFINED) return u"<not a pointer to a library type>";
  ATL::CComPtr<ITypeInfo> target;
  if (FAILED(info->GetRefTypeInfo(type.lptdesc->hreftype, &target))) return u"<unresolved>";
  ATL::CComBSTR name;
  if (FAILED(target->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return u"<unnamed>";
  return std::u16string(name.m_str, name.Length());
}

// As a host's type browser reads the method: a connection in, a debug tool
// out.
TEST_F(DebugTool, TheCreatorDeclaresAConnectionInAndADebugToolOut) {
  ATL::CComPtr<ITypeInfo> info;
  ASSERT_EQ(creator.get()->GetTypeInfo(0, 0, &info), S_OK);
  DISPID id = 0;
  ASSERT_EQ(creator.IdOf(u"CreateDebugTool", &id), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // The function count is copied before the attributes are released, because attr must not be read
  // after ReleaseTypeAttr.
  const WORD count = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  bool found = false;
  for (UINT i = 0; i < count && !found; ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &function), S_OK);
    // The function is matched by the dispatch id the host resolved from the name, not by its
    // position in the type information.
    if (function->memid == id) {
      found = true;
      EXPECT_EQ(function->invkind, INVOKE_FUNC);
      ASSERT_EQ(function->cParams, 3);
      // The first parameter must resolve to IZendraConnection, and the return type to IDebugTool.
      EXPECT_EQ(PointedType(info, function->lprgelemdescParam[0].tdesc), u"IZendraConnection");
      EXPECT_EQ(PointedType(info, function->elemdescFunc.tdesc), u"IDebugTool");
    }
    info->ReleaseFuncDesc(function);
  }
  EXPECT_TRUE(found);
}

}  // namespace

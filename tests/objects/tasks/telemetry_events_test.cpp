// The richer usage events as the collector receives them: each member called
// late-bound over the loopback service, the test service also standing in
// for the collector named in the registry. The collector sees the variables
// as one JSON object (keys sorted), so each event's object is compared whole:
// every variable with its kind and value, nothing more, nothing missing.
// The process reads the setting that names the collector once, when it makes
// its metrics client, so each test runs alone in a new process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "objects/document/document_package.h"
#include "objects/session/box.h"
#include "package_task_fixture.h"
#include "patch_task_fixture.h"
#include "support/fresh_process.h"
#include "support/named_collector.h"
#include "support/platform_home.h"
#include "telemetry/metrics/telemetry.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using test_support::JsonVariable;
using test_support::NamedCollector;
using test_support::TextVariable;
using ztest::CallResult;
using ztest::LateBoundObject;
using json = nlohmann::json;

constexpr char kStatistics[] = "ZN_Statistics";

// Sends what is queued and returns the one merged event of category.action.
json TheEvent(const NamedCollector& collector, const std::string& category, const std::string& action) {
  core::metrics::FlushAll(core::metrics::GetRozozirClient());
  const auto found = collector.Named(kStatistics, category, action);
  EXPECT_EQ(found.size(), 1u) << category << "." << action << ": " << collector.AllBodies();
  return found.empty() ? json() : found[0];
}

// The variables of a box-context event of `box` followed by `own`, and the
// two that every event gets on the way ("Count" and "MachineId", empty
// without a key).
json BoxVariables(const std::string& apiClientId, const std::string& box, json own, int count = 1,
                  bool isTest = false) {
  json variables = {{"ApiClientId", TextVariable(apiClientId)},
                    {"BoxId", TextVariable(box)},
                    {"IsPilot", JsonVariable(false)},
                    {"IsTest", JsonVariable(isTest)},
                    {"Count", JsonVariable(count)},
                    {"MachineId", TextVariable("")}};
  variables.update(own);
  return variables;
}

std::string TraceOf(const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  return context->GetInfo().SessionId.to_string(false);
}

// The package send task: an add counted with the host's triple although it
// fails, and a send that lists the documents to send.
class PackageEvents : public package_task_test::PackageTaskTest {
 protected:
  PackageEvents() : PackageTaskTest({"Plain"}) {}
  NamedCollector collector;
};

TEST_F(PackageEvents, AnAddAndASendCarryTheirDocuments) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  const LateBoundObject task = NewTask(u"CreatePackageSendTask2");
  ASSERT_TRUE(task.Put(u"CounteragentId", package_task_test::U16(package_task_test::kOtherBox)).ok());
  // "Plain" has no schema to fill it by: the add fails after it was counted.
  EXPECT_FALSE(task.Call(u"AddDocument", {u"Plain", u"default", u"v1"}).ok());
  const CallResult first = task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"PGEvPg=="});
  ASSERT_TRUE(first.ok()) << first;
  ASSERT_TRUE(first.Object().Put(u"WorkflowId", 7).ok());
  ASSERT_TRUE(first.Object().Put(u"EditingSettingId", u"setting-1").ok());
  ASSERT_TRUE(task.Call(u"AddDocumentFromBase64", {u"Plain", u"default", u"v1", u"PGIvPg=="}).ok());
  ASSERT_TRUE(task.Put(u"LockMode", u"Send").ok());
  ASSERT_TRUE(task.Put(u"LockDraft", true).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());

  const json added = TheEvent(collector, "PackageSendTask2", "AddDocument");
  EXPECT_EQ(added["variables"], BoxVariables("", package_task_test::kOwnBox,
                                             {{"TypeNamedId", TextVariable("Plain")},
                                              {"Function", TextVariable("default")},
                                              {"Version", TextVariable("v1")}}));
  const json sent = TheEvent(collector, "PackageSendTask2", "Send");
  const json documents = json::array(
      {{{"EditingSettingId", "setting-1"}, {"Function", "default"}, {"TypeNamedId", "Plain"}, {"Version", "v1"},
        {"WorkflowId", 7}},
       {{"EditingSettingId", ""}, {"Function", "default"}, {"TypeNamedId", "Plain"}, {"Version", "v1"}}});
  EXPECT_EQ(sent["variables"], BoxVariables("", package_task_test::kOwnBox,
                                            {{"ProxyBoxId", JsonVariable(false)},
                                             {"IsDraft", JsonVariable(false)},
                                             {"IsLockedDraft", JsonVariable(true)},
                                             {"StrictDraftValidation", JsonVariable(false)},
                                             {"LockMode", JsonVariable(true)},
                                             {"DelaySend", JsonVariable(false)},
                                             {"DocumentsToSend", JsonVariable(documents)}}));
  // The keys of a document to send arrive in byte order, as every object.
  EXPECT_NE(collector.AllBodies().find(
                R"({"EditingSettingId":"setting-1","Function":"default","TypeNamedId":"Plain","Version":"v1","WorkflowId":7})"),
            std::string::npos);
  EXPECT_EQ(added["traceId"], sent["traceId"]);
}

// A search of a login session's box.
class SearchEvents : public ::testing::Test {
 protected:
  SearchEvents() {
    views_test::ScriptLoginSession(service);
    Zendra::Api::Proto::Documents::DocumentList empty;
    empty.set_totalcount(0);
    service.Script("GET", "/V3/GetDocuments", test_support::Reply::With(200, empty.SerializeAsString()));
  }
  ztest::TemporaryPlatformHome home;
  NamedCollector collector;
  test_support::TestService service;
};

TEST_F(SearchEvents, ASearchRecordsItsCategoryAndFlagsButNoOtherFilter) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  const LateBoundObject box = views_test::OpenBoxByLogin(service);
  const CallResult made = box.Call(u"GetDocumentsTask");
  ASSERT_TRUE(made.ok()) << made;
  const LateBoundObject task = made.Object();
  ASSERT_TRUE(task.Put(u"Category", u"Invoice.Inbound").ok());
  ASSERT_TRUE(task.Put(u"Top100", true).ok());
  ASSERT_TRUE(task.Put(u"DetectCustomPrintForms", true).ok());
  ASSERT_TRUE(task.Put(u"CounteragentId", u"99999999-8888-7777-6666-555555555555").ok());
  const CallResult found = task.Call(u"GetDocuments");
  ASSERT_TRUE(found.ok()) << found;

  const json search = TheEvent(collector, "SearchDocumentTask", "GetDocuments");
  EXPECT_EQ(search["variables"], BoxVariables("client-1", views_test::kBoxId,
                                              {{"Category", TextVariable("Invoice.Inbound")},
                                               {"RequireOneSDocumentId", JsonVariable(false)},
                                               {"ExcludeSubdepartments", JsonVariable(false)},
                                               {"Top100", JsonVariable(true)},
                                               {"DetectCustomPrintForm", JsonVariable(true)}},
                                              1, true));  // the session's box is a test box
  // The session's trace, given at the sign-in.
  EXPECT_EQ(search["traceId"], TheEvent(collector, "ZendraAPI", "CreateConnectionByLogin")["traceId"]);
  EXPECT_EQ(collector.AllBodies().find("99999999-8888-7777-6666-555555555555"), std::string::npos);
}

// A patch task, a package and box events over the patch fixture's box.
class DocumentEvents : public patch_tasks::PatchService {
 protected:
  // A UTD of message `message`, entity `entity`, in `direction`.
  static std::shared_ptr<core::zendra::document::Document> Doc(int message, int entity, int direction = 1) {
    auto record = document_fixtures::Record(operations::MessageId(message), operations::EntityId(entity), direction);
    record.mutable_origin()->set_messagetype(Zendra::Api::Proto::Documents::Letter);
    core::zendra::document::DocumentAdapter adapter(record);
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    return std::make_shared<core::zendra::document::Document>(
        std::move(adapter), document_fixtures::TypeInfo(), own,
        document_fixtures::MakeBox(document_fixtures::kOtherBox), own, nullptr, nullptr);
  }

  LateBoundObject Box() const { return LateBoundObject(CBox::Wrap(context).p); }

  // The first event of the box's feed: the letter of message 1 with its UTD.
  LateBoundObject FirstBoxEvent() {
    auto letter = operations::Letter(operations::MessageId(1), {1});
    letter.mutable_entities(0)->mutable_documentinfo()->set_documenttype(
        Zendra::Api::Proto::Documents::DocumentTypeEnum::UniversalTransferDocument);
    Serve(letter);
    namespace events = Zendra::Api::Proto::Events;
    events::BoxEventList page;
    auto* received = page.add_events();
    received->set_eventid("e1");
    *received->mutable_message() = letter;
    page.set_extranumber2(1);
    page.set_extrakind3(events::BoxEventListEnum3_0);
    service.Script("GET", "/V5/GetNewEvents", test_support::Reply::With(200, page.SerializeAsString()));
    const CallResult list = Box().Call(u"GetDocumentEventList", {u""});
    EXPECT_TRUE(list.ok()) << list;
    return list.Object().Call(u"GetItem", {0}).Object();
  }

  ztest::TemporaryPlatformHome home;
  NamedCollector collector;
};

TEST_F(DocumentEvents, APatchSendRecordsItsDurationAndEachPatch) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  const CallResult made = Box().Call(u"CreatePatchTask");
  ASSERT_TRUE(made.ok()) << made;
  const LateBoundObject task = made.Object();
  ASSERT_TRUE(task.Call(u"AddToPatch", {Object(Doc(1, 1)), u"Approve"}).ok());
  ASSERT_TRUE(task.Call(u"Send").ok());

  const json sent = TheEvent(collector, "PatchTask", "Send");
  ASSERT_TRUE(sent["variables"]["SendTimespan"]["value"].is_number_integer()) << sent;
  EXPECT_GE(sent["variables"]["SendTimespan"]["value"].get<std::int64_t>(), 0);
  const json item = {{"WorkflowId", 0}, {"Type", "UniversalTransferDocument"}, {"Function", "СЧФДОП"},
                     {"Version", "utd970"}};
  const json patches = json::array(
      {{{"Direction", "Inbound"}, {"IsDraft", false}, {"DocumentsCount", 1}, {"Documents", {item}}}});
  EXPECT_EQ(sent["variables"],
            BoxVariables("", document_fixtures::kOwnBox,
                         {{"SendTimespan", sent["variables"]["SendTimespan"]},
                          {"PatchCount", JsonVariable(1)},
                          {"Patches", JsonVariable(patches)}}));
  EXPECT_EQ(sent["traceId"], TraceOf(context));

  const json added = TheEvent(collector, "PatchTask", "AddToPatch");
  const json document = {{"Type", "UniversalTransferDocument"}, {"Function", "СЧФДОП"}, {"Version", "utd970"},
                         {"OriginMessageType", "Letter"}};
  EXPECT_EQ(added["variables"], BoxVariables("", document_fixtures::kOwnBox,
                                             {{"Action", JsonVariable("Approve")},
                                              {"InputType", TextVariable("Document")},
                                              {"DocumentsCount", JsonVariable(1)},
                                              {"Documents", JsonVariable(json::array({document}))}}));
}

TEST_F(DocumentEvents, APackagesReplyTaskIsCountedWithItsDocumentsBeforeTheTypeIsChecked) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  std::list<std::shared_ptr<core::zendra::document::Document>> documents{Doc(1, 1), Doc(1, 2, 2), Doc(1, 3, 0)};
  const LateBoundObject package(ATL::CComPtr<IDispatch>(CDocumentPackage::Wrap(documents, context).p));
  EXPECT_FALSE(package.Call(u"CreateReplySendTask2", {u"NoSuchReply"}).ok());

  const json made = TheEvent(collector, "DocumentPackage", "CreateReplySendTask2");
  const auto document = [](const char* direction) {
    return json{{"Direction", direction}, {"Type", "UniversalTransferDocument"}, {"Function", "СЧФДОП"},
                {"Version", "utd970"}};
  };
  EXPECT_EQ(made["variables"],
            BoxVariables("", document_fixtures::kOwnBox,
                         {{"ReplyType", TextVariable("NoSuchReply")},
                          {"DocumentsCount", JsonVariable(3)},
                          {"Documents", JsonVariable(json::array({document("Inbound"), document("Outbound"),
                                                                  document("UnknownDocumentDirection")}))}}));
}

TEST_F(DocumentEvents, ABoxEventRecordsTheTextsItShows) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  service.Script("GET", "/V4/GetEntityContent", test_support::Reply::With(200, "act"));
  const LateBoundObject event = FirstBoxEvent();
  const auto path = home.path() / "act.bin";
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(event.Call(u"GetFileContent", {path.u16string()}).ok());

  const json opened = TheEvent(collector, "BoxEvent", "GetFileContent");
  EXPECT_EQ(opened["variables"], BoxVariables("", document_fixtures::kOwnBox,
                                              {{"DocumentType", TextVariable("UniversalTransferDocument")},
                                               {"DocumentDirection", TextVariable("Inbound")},
                                               {"EventType", TextVariable("New")}},
                                              2));
  EXPECT_EQ(opened["traceId"], TraceOf(context));
}

// Error events carry the HRESULT and fixed texts only: never the details, the
// host's arguments or the server's reply. The details that must not arrive
// hold letters and dashes where no GUID, time, counter or version string that
// the collector receives has them, so that finding none is never chance.
class ErrorEvents : public DocumentEvents {
 protected:
  // The "ErrMessage" of the one error event of category.action.
  std::string ErrMessage(const std::string& category, const std::string& action) {
    core::metrics::FlushAll(core::metrics::GetRozozirClient());
    const auto found = collector.Named("ZN_Logs", category, action);
    EXPECT_EQ(found.size(), 1u) << category << "." << action << ": " << collector.AllBodies();
    if (found.empty()) return {};
    EXPECT_EQ(found[0]["variables"].size(), 3u) << found[0];  // with "Count" and "MachineId"
    EXPECT_FALSE(found[0].contains("traceId"));
    return found[0]["variables"]["ErrMessage"]["value"];
  }
};

TEST_F(ErrorEvents, AReadOnlyPutGivesTheErrorsTextWithoutTheValue) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  auto record = document_fixtures::Record(operations::MessageId(1), operations::EntityId(1), 1);
  auto* number = record.add_metadata();
  number->set_key("DocumentNumber");
  number->set_value("A-1");
  auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
  const LateBoundObject document = Object(std::make_shared<core::zendra::document::Document>(
      core::zendra::document::DocumentAdapter(record), document_fixtures::TypeInfo(), own,
      document_fixtures::MakeBox(document_fixtures::kOtherBox), own, nullptr, nullptr));
  const LateBoundObject item = document.Get(u"Metadata").Object().Call(u"GetItem", {0}).Object();
  EXPECT_EQ(item.Put(u"Value", u"INN-7700000009").error(), static_cast<HRESULT>(0x800406B2u));

  EXPECT_EQ(ErrMessage("MetadataItem", "Value"), "0x800406B2 Объект доступен только для чтения");
  EXPECT_EQ(collector.AllBodies().find("INN-7700000009"), std::string::npos);
}

TEST_F(ErrorEvents, AMissingPowerOfAttorneyContentGivesTheErrorsTextWithoutItsId) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  auto letter = operations::Letter(operations::MessageId(1), {1});
  letter.mutable_entities(0)->set_filename("act.xml");
  *letter.add_entities() = fixtures::Signature("sig-1", operations::EntityId(1), fixtures::Minute(2));
  auto poa = fixtures::Attachment("poa", "sig-1", 77, fixtures::Minute(3));
  poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_registrationnumber("MCHD-77-1");
  poa.mutable_powerofattorneyinfo()->mutable_fullid()->set_issuerinn("INN-7700000009");
  *letter.add_entities() = poa;
  Serve(letter);
  service.Script("GET", "/V4/GetEntityContent", test_support::Reply::With(200, "content"));
  service.Script("GET", "/GeneratePrintForm", test_support::Reply::With(200, "print form"));
  service.Script("GET", "/GetPowerOfAttorneyInfo",
                 test_support::Reply::With(
                     200, fixtures::PowerOfAttorneyDescription("MCHD-77-1", "INN-7700000009").SerializeAsString()));
  // The service answers with the content of another power of attorney.
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyContentResponse other;
  other.mutable_content()->set_content("poa xml");
  other.mutable_content()->set_signature("poa signature");
  other.mutable_content()->mutable_fullid()->set_registrationnumber("MCHD-77-2");
  other.mutable_content()->mutable_fullid()->set_issuerinn("INN-7700000009");
  service.Script("GET", "/V2/GetPowerOfAttorneyContent", test_support::Reply::With(200, other.SerializeAsString()));

  const auto directory = home.path() / "saved";
  std::filesystem::create_directory(directory);
  const CallResult saved = Object(Doc(1, 1)).Call(u"SaveAllContent", {directory.u16string()});
  EXPECT_EQ(saved.error(), static_cast<HRESULT>(0x800404C7u)) << saved;
  EXPECT_NE(views_test::Utf8(saved.description).find("POA: MCHD-77-1:INN-7700000009"), std::string::npos)
      << "the host still sees it";

  EXPECT_EQ(ErrMessage("DocumentBase", "SaveAllContent"), "0x800404C7 Контент МЧД не найден");
  for (const char* detail : {"MCHD-77-1", "INN-7700000009", "POA:"})
    EXPECT_EQ(collector.AllBodies().find(detail), std::string::npos) << detail;
}

TEST_F(ErrorEvents, AServerErrorGivesItsStatusWithoutItsText) {
  if (ztest::RanInFreshProcess()) return;  // the collector is named once per process
  const LateBoundObject event = FirstBoxEvent();
  service.Script("GET", "/V4/GetEntityContent", test_support::Reply::With(500, "INN-7700000009: хранилище недоступно"));
  const CallResult failed = event.Call(u"GetFileContent", {(home.path() / "act.bin").u16string()});
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(views_test::Utf8(failed.description).find("INN-7700000009"), std::string::npos) << failed;

  EXPECT_EQ(ErrMessage("BoxEvent", "GetFileContent"), "0x800405E8 ##100[Ошибка сервера Зендра]code:500");
  EXPECT_EQ(collector.AllBodies().find("INN-7700000009"), std::string::npos);
}

}  // namespace

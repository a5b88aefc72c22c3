// Which events and topics the collector gets, and what the log says of the rest.

#include "telemetry/rozozir/validate.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "fixtures.h"
#include "telemetry/rozozir/exception.h"
#include "telemetry/rozozir/sinks/validation.h"

namespace {

using rozozir::Event;
using rozozir_test::EventRecorder;
using rozozir_test::Filled;
using rozozir_test::Log;

// The function name that validate logs under; messages() picks out lines by it.
constexpr char kFunction[] = "rozozir::validate";
// Every failed check logs one line made of this prefix and the check's text.
const std::string kPrefix = "Rozozir event validation failed: ";
const std::string kCategory = kPrefix + "event category can't be empty or contain only whitespaces";
const std::string kAction = kPrefix + "event action can't be empty or contain only whitespaces";
const std::string kView = kPrefix + "event path can be empty, but it can't contain only whitespaces";
const std::string kLabel = kPrefix + "event label can be empty, but it can't contain only whitespaces";
const std::string kVariable = kPrefix + "variable name can't be empty or contain only whitespaces";
const std::string kOsName = kPrefix + "application context can't have empty os name";
const std::string kOsRelease = kPrefix + "application context can't have empty os release";
const std::string kOsVersion = kPrefix + "application context can't have non-semantic and non-Windows version os release";
const std::string kClientName = kPrefix + "client name can't be empty";
const std::string kGuid = kPrefix + "guid can't be empty";

TEST(Validation, EventLines) {
  struct Case {
    const char* name;
    std::function<void(Event&)> change;
    std::vector<std::string> lines;  // none: valid
  } cases[] = {
      {"filled", [](Event&) {}, {}},
      {"blank category", [](Event& e) { e.category = "  "; }, {kCategory}},
      {"empty action", [](Event& e) { e.action = ""; }, {kAction}},
      {"both, and nothing after",
       [](Event& e) {
         // "\r\n" counts as whitespace, and once category and action both fail, the blank variable
         // name adds no line.
         e.category = "";
         e.action = "\r\n";
         e.variables.emplace_back(" ", std::string("x"));
       },
       {kCategory, kAction}},
      {"view of a blank", [](Event& e) { e.view = " "; }, {kView}},
      {"label of a tab", [](Event& e) { e.label = "\t"; }, {kLabel}},
      {"view and label given", [](Event& e) { e.view = "v"; e.label = "l"; }, {}},
      {"blank variable name, first only",
       [](Event& e) {
         // Only one line for the two bad names that follow the valid "x"; a variable whose text
         // value is empty is fine.
         e.variables.emplace_back("x", std::string());
         e.variables.emplace_back(" ", nlohmann::json(1));
         e.variables.emplace_back("", std::string("y"));
       },
       {kVariable}},
      {"variable with an empty text", [](Event& e) { e.variables.emplace_back("x", std::string()); }, {}},
      {"semantic OS version", [](Event& e) { e.appContext.os.version = "1.2.3-beta.1+build.5"; }, {}},
      {"two-part OS version", [](Event& e) { e.appContext.os.version = "1.2"; }, {}},
      {"five-part OS version", [](Event& e) { e.appContext.os.version = "10.0.19045.2364.1"; }, {kOsVersion}},
      {"OS version v10", [](Event& e) { e.appContext.os.version = "v10"; }, {kOsVersion}},
      {"OS version of other digits", [](Event& e) { e.appContext.os.version = "\xd9\xa1\x2e\x32"; }, {kOsVersion}},
      {"empty OS name", [](Event& e) { e.appContext.os.name = ""; }, {kOsName}},
      {"empty OS version", [](Event& e) { e.appContext.os.version = ""; }, {kOsRelease, kOsVersion}},
      {"empty client name", [](Event& e) { e.clientInfo.clientName = ""; }, {kClientName}},
      {"nil instance id", [](Event& e) { e.clientInstanceId = libsystem::Guid(); }, {kGuid}},
      {"no instance id", [](Event& e) { e.clientInstanceId.reset(); }, {}},
      {"never filled by a client", [](Event& e) { e = Event("A", "B", "", ""); }, {kOsName, kOsRelease, kOsVersion}},
  };
  // Each case starts from a filled event that passes, then applies a single change.
  for (const Case& c : cases) {
    Log log;
    Event event = Filled();
    c.change(event);
    // validate returns true exactly when it logs no line.
    EXPECT_EQ(rozozir::validate(event), c.lines.empty()) << c.name;
    EXPECT_EQ(log.messages(kFunction), c.lines) << c.name;
  }
}

// Source and key must be non-empty and made of word characters; a hyphen, a space or a non-ASCII
// letter fails, and when both fail the key is reported first.
TEST(Validation, TopicKeysAndSources) {
  const std::string kKey = kPrefix + "event topic key can't be empty and it can contain only \"word\" characters";
  const std::string kSource = kPrefix + "event source id can't be empty and it can contain only \"word\" characters";
  struct Case {
    rozozir::Topic topic;
    std::vector<std::string> lines;
  } cases[] = {
      {{"1C_ZendraCom", "ZN_Statistics"}, {}},
      {{"1C_ZendraCom", "ZN-Statistics"}, {kKey}},
      {{"1C_ZendraCom", "ZN Statistics"}, {kKey}},
      {{"1C_ZendraCom", ""}, {kKey}},
      {{"1C_ZendraCom", "ZN_\xd0\xa1tatistics"}, {kKey}},  // a Cyrillic letter
      {{"", "ZN_Logs"}, {kSource}},
      {{"1C.Zendra", "a b"}, {kKey, kSource}},
  };
  for (const Case& c : cases) {
    Log log;
    EXPECT_EQ(rozozir::validate(c.topic), c.lines.empty()) << c.topic.topicKey;
    EXPECT_EQ(log.messages(kFunction), c.lines) << c.topic.topicKey;
  }
}

TEST(Validation, StageHandsOnTheValidEventsInOrder) {
  Log log;
  auto record = std::make_shared<EventRecorder::Record>();
  rozozir::sinks::Validation stage(std::make_unique<EventRecorder>(record));
  // Of the five events, A, B and D pass, and the blank category and empty action fail.
  std::vector<Event> events{Filled("A", "1"), Filled(" ", "2"), Filled("B", "3"), Filled("C", ""), Filled("D", "4")};
  stage.send(std::move(events));
  stage.send(Filled("E", "5"));
  stage.send(Filled("", "6"));
  stage.send(std::vector<Event>{Filled("", "7")});  // an empty list still goes on
  stage.flush();

  std::vector<std::string> passed;
  for (const auto& event : record->events) passed.push_back(event.category);
  EXPECT_EQ(passed, (std::vector<std::string>{"A", "B", "D", "E"}));
  // A list is passed on as one list even when every event in it fails, so the lists are 3 and 0;
  // the single event E goes on as a single send.
  EXPECT_EQ(record->lists, (std::vector<std::size_t>{3, 0}));
  EXPECT_EQ(record->flushes, 1);
  // One summary line per send that dropped anything: a single send says "event", a list says
  // "events", whatever the count.
  EXPECT_EQ(log.messages("rozozir::sinks::Validation::send"),
            (std::vector<std::string>{"Rozozir skips 2 events due to validation",
                                      "Rozozir skips 1 event due to validation",
                                      "Rozozir skips 1 events due to validation"}));
}

// A failure further down the chain costs that event or list only.
TEST(Validation, FailuresOfLaterStagesAreLoggedAndGoNoFurther) {
  Log log(liblog::kError);
  auto record = std::make_shared<EventRecorder::Record>();
  rozozir::sinks::Validation stage(std::make_unique<EventRecorder>(record));
  // A library exception is logged as its formatted text, a standard exception as its message, and
  // anything else as a fixed line; none of them leaves stage.send.
  record->on_send = [] { throw rozozir::RozozirException(rozozir::errors::kUnknownValueType, "op", ""); };
  stage.send(Filled());
  record->on_send = [] { throw std::runtime_error("refused"); };
  stage.send(std::vector<Event>{Filled()});
  record->on_send = [] { throw 42; };
  stage.send(Filled());
  EXPECT_EQ(log.messages("rozozir::sinks::Validation::send"),
            (std::vector<std::string>{"ROZOZIR[0x00000001]op unknown metrics event value type", "refused",
                                      "Unhandled exception."}));
}

}  // namespace

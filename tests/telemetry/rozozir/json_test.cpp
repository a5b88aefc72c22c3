// The collector's JSON of an event, and merging equal events with a count.

#include "telemetry/rozozir/json.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "telemetry/rozozir/exception.h"
#include "telemetry/rozozir/sinks/serialize.h"
#include "telemetry/rozozir/sinks/unique_event_storage.h"

namespace {

using rozozir::Event;
using rozozir_test::EventRecorder;
using rozozir_test::Filled;
using rozozir_test::Log;
using rozozir_test::TextRecorder;

// Builds a guid whose 16 bytes count up from `first`, so 0x10 gives bytes 10, 11 … 1f, and the
// expected text can be read straight off in the JSON below.
libsystem::Guid GuidOf(std::uint8_t first) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::uint8_t i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return libsystem::Guid(bytes);
}

// A JSON value whose making fails, to leave a variable without a kind.
struct Unwritable {};
// nlohmann::json finds this overload by argument-dependent lookup when it is built from an
// Unwritable, and the overload always throws.
[[noreturn]] void to_json(nlohmann::json&, const Unwritable&) { throw std::runtime_error("no value"); }

// emplace destroys the old alternative before it builds the new one, so the throw leaves the
// variant holding nothing; such a variable makes an event impossible to write or to hash.
void LeaveWithoutKind(rozozir::Variable& variable) {
  try {
    variable.value.emplace<nlohmann::json>(Unwritable{});
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(variable.value.valueless_by_exception());
}

// Keys come out sorted at every level, including inside Nested, where "b" is given before "a" but
// "a" is written first.
TEST(Json, WholeEventInKeyOrder) {
  Event event("PackageSendTask", "Send", "view", "label");
  event.id = GuidOf(0x10);
  event.clientInstanceId = GuidOf(0xa0);
  event.traceId = "trace";
  event.clientTime = libsystem::DateTime(1709626150123, 0);  // 2024-03-05T08:09:10.123Z
  event.sendFromClientTime = libsystem::DateTime(1709626151000, 0);
  // The OS version's fourth part is written after a plus ("10.0.22631+3155"), as is the app
  // version's ("5.52.4+991"); bitness 64 becomes bitset "x64", and the client version keeps only
  // three parts.
  event.appContext.os = {"Windows NT", "10.0.22631.3155", "Windows 11 Professional 64-bit", 64, "", std::nullopt};
  event.appContext.appVersion = {5, 52, 4, 991};
  event.clientInfo = {"rozozir_cpp", {1, 0, 0, 0}};
  event.variables.emplace_back("Text", std::string("first"));
  event.variables.emplace_back("Id", GuidOf(0x01));
  event.variables.emplace_back("Flag", nlohmann::json(true));
  event.variables.emplace_back("Nested", nlohmann::json{{"b", 1}, {"a", {1, 2}}});
  event.variables.emplace_back("Text", std::string("кириллица"));  // the later one wins

  // dump writes compact JSON with no spaces, and non-ASCII text such as the last variable's value
  // stays as it is rather than being escaped.
  EXPECT_EQ(rozozir::dump(rozozir::to_json(event)),
            R"({"appContext":{"appVersion":"5.52.4+991","os":{"bitset":"x64","name":"Windows 11 Professional 64-bit",)"
            R"("version":"10.0.22631+3155"}},"clientInfo":{"clientName":"rozozir_cpp","clientVersion":"1.0.0"},)"
            R"("clientInstanceId":"a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf","id":"10111213-1415-1617-1819-1a1b1c1d1e1f",)"
            R"("path":{"action":"Send","category":"PackageSendTask","label":"label","view":"view"},)"
            R"("time":{"clientTime":"2024-03-05T08:09:10.123Z","sendFromClientTime":"2024-03-05T08:09:11.000Z"},)"
            R"("traceId":"trace","variables":{"Flag":{"type":"json","value":true},)"
            R"("Id":{"type":"uuid","value":"01020304-0506-0708-090a-0b0c0d0e0f10"},)"
            R"("Nested":{"type":"json","value":{"a":[1,2],"b":1}},"Text":{"type":"string","value":"кириллица"}}})");
}

TEST(Json, KeysLeftOutAndPlainValues) {
  Event event("Box", "Name", "", "");
  // Bitness 32 is written as "x86", and an OS version with only three parts is written unchanged.
  event.appContext.os = {"Windows NT", "6.1.0", "Linux 6.1.0-18-amd64", 32, "", std::nullopt};
  const nlohmann::json json = rozozir::to_json(event);
  EXPECT_EQ(json["path"], (nlohmann::json{{"action", "Name"}, {"category", "Box"}}));
  // An event with no variables, an empty traceId and no instance id leaves those keys out, just as
  // the path leaves out an empty view and label.
  for (const char* key : {"variables", "traceId", "clientInstanceId"}) EXPECT_FALSE(json.contains(key)) << key;
  EXPECT_EQ(json["appContext"]["os"]["version"], "6.1.0");
  EXPECT_EQ(json["appContext"]["os"]["bitset"], "x86");
  // A send time that was never set is written as the epoch start.
  EXPECT_EQ(json["time"]["sendFromClientTime"], "1970-01-01T00:00:00.000Z");

  // The flag decides whether the fourth part goes after a plus; when it is false, that part is
  // dropped.
  EXPECT_EQ(rozozir::version_to_string({5, 52, 4, 991}, true), "5.52.4+991");
  EXPECT_EQ(rozozir::version_to_string({1, 0, 0, 0}, false), "1.0.0");
  // Bytes that are not UTF-8 are written, not refused.
  EXPECT_EQ(rozozir::dump(nlohmann::json("a\xff" "b")), "\"a\xef\xbf\xbd" "b\"");
}

// An event that cannot be written is dropped alone; the others are stamped and go on.
TEST(Json, SerializeStageWritesEachEventOnItsOwn) {
  // Only error lines are kept, which is where the stage reports the event it could not write.
  Log log(liblog::kError);
  auto record = std::make_shared<TextRecorder::Record>();
  rozozir::sinks::Serialize stage(std::make_unique<TextRecorder>(record));
  Event broken = Filled("Broken", "Send");
  broken.variables.emplace_back("X", std::string());
  LeaveWithoutKind(broken.variables.back());
  // The broken event is first shown to throw from to_json directly, so that the stage below has a
  // failure to catch.
  EXPECT_THROW(rozozir::to_json(broken), rozozir::RozozirException);

  Event odd = Filled("Odd", "Send");
  odd.label = "\xc3";  // cut in the middle of a character
  // All three go in one list, but the stage writes each event on its own and passes each one on as
  // a single text, not as a list.
  stage.send(std::vector<Event>{Filled("A", "Send"), broken, odd});
  stage.flush();

  // Two texts, A and odd; the broken event is missing from between them.
  ASSERT_EQ(record->texts.size(), 2u);
  const auto first = nlohmann::json::parse(record->texts[0]);
  EXPECT_EQ(first["path"]["category"], "A");
  // The stage stamps the send time before writing, and Filled leaves that time unset, so a value
  // other than the epoch start proves the stamp.
  EXPECT_NE(first["time"]["sendFromClientTime"], "1970-01-01T00:00:00.000Z");
  // The cut byte does not get the event refused; the event goes on, with its label written as
  // replacement text.
  EXPECT_EQ(nlohmann::json::parse(record->texts[1])["path"]["label"], "\xef\xbf\xbd");
  EXPECT_EQ(record->flushes, 1);
  // One line for the dropped event: the exception's text with its code prefix.
  EXPECT_EQ(log.messages("rozozir::sinks::Serialize::send"),
            (std::vector<std::string>{"ROZOZIR[0x00000001] unknown metrics event value type"}));
}

// A merging stage that sends once it holds 1000 distinct events, in front of a recorder; CountOf
// reads the Count variable the stage appends last to each merged event.
struct Storage {
  std::shared_ptr<EventRecorder::Record> record = std::make_shared<EventRecorder::Record>();
  rozozir::sinks::UniqueEventStorage stage{std::make_unique<EventRecorder>(record), 1000};

  std::uint32_t CountOf(const Event& event) const {
    const auto& last = event.variables.back();
    EXPECT_EQ(last.name, "Count");
    return std::get<nlohmann::json>(last.value).get<std::uint32_t>();
  }
};

TEST(UniqueEventStorage, RepeatsAreCountedOnTheFirstEvent) {
  Storage storage;
  Event first = Filled();
  first.variables.emplace_back("ApiClientId", std::string("client"));
  const auto id = first.id;
  // Filled() gives every event its own id and instance id, yet the four without a variable merge
  // into one, so neither id takes part in the comparison.
  for (int i = 0; i < 5; ++i) storage.stage.send(i == 0 ? first : Filled());  // a repeat with no variable differs
  for (int i = 0; i < 4; ++i) storage.stage.send(first);

  Event trace = first;  // only the trace differs
  trace.traceId = "other";
  storage.stage.send(trace);
  Event renamed = first;  // only a variable's name differs
  renamed.variables[0].name = "Other";
  storage.stage.send(renamed);
  Event valued = first;  // a variable's value differs
  valued.variables[0].value = std::string("client-2");
  storage.stage.send(valued);
  // Nothing is passed on before a flush while fewer than 1000 distinct events are held.
  EXPECT_TRUE(storage.record->events.empty());

  storage.stage.flush();
  // One list of the three distinct events: "client", "client-2", and the one without a variable.
  ASSERT_EQ(storage.record->lists, (std::vector<std::size_t>{3}));
  std::map<std::string, std::uint32_t> counts;
  for (const Event& event : storage.record->events) {
    const std::string key = event.variables.size() == 1 ? "none" : std::get<std::string>(event.variables[0].value);
    counts[key] = storage.CountOf(event);
    if (key == "client") {
      // The merged event keeps the first event's id, its empty traceId and its variable name, even
      // though repeats with another trace or name were counted into it.
      EXPECT_EQ(event.id, id);
      EXPECT_TRUE(event.traceId.empty());
      EXPECT_EQ(event.variables[0].name, "ApiClientId");
    }
  }
  // "client" counts 1 + 4 repeats + the trace copy + the renamed copy = 7; only the changed value
  // starts a new entry.
  EXPECT_EQ(counts, (std::map<std::string, std::uint32_t>{{"client", 7}, {"client-2", 1}, {"none", 4}}));
  EXPECT_EQ(storage.record->flushes, 1);

  storage.stage.flush();  // empty: an empty list, then the flush
  EXPECT_EQ(storage.record->lists, (std::vector<std::size_t>{3, 0}));
}

// A JSON value enters the hash as its compact text, so it hashes like a text
// variable holding that text.
TEST(UniqueEventStorage, JsonValuesHashAsTheirText) {
  // Each JSON value paired with its compact text, for example a string is quoted with its inner
  // quote escaped.
  const std::pair<nlohmann::json, const char*> cases[] = {
      {true, "true"},     {false, "false"},        {42u, "42"}, {-7, "-7"}, {nullptr, "null"},
      {"a\"b", "\"a\\\"b\""}, {{{"k", 1}}, "{\"k\":1}"},
  };
  for (const auto& [value, text] : cases) {
    Event as_json = Filled();
    as_json.variables.emplace_back("V", value);
    Event as_text = Filled();
    as_text.variables.emplace_back("V", std::string(text));
    // Each pair must hash the same, so a JSON value and a string holding that value's text are
    // counted as one event.
    EXPECT_EQ(rozozir::event_hash(as_json), rozozir::event_hash(as_text)) << text;
  }
}

TEST(UniqueEventStorage, TheThousandthDistinctEventSendsAll) {
  Storage storage;
  const auto numbered = [](int i) {
    Event event = Filled();
    event.variables.emplace_back("N", nlohmann::json(i));
    return event;
  };
  // 999 distinct events, then a repeat of 0, which adds no new entry, so the store holds 999 and
  // has sent nothing.
  for (int i = 0; i < 999; ++i) storage.stage.send(numbered(i));
  storage.stage.send(numbered(0));
  EXPECT_TRUE(storage.record->lists.empty());
  // The 1000th distinct event sends all 1000 in one list at once, with no flush.
  storage.stage.send(numbered(999));
  ASSERT_EQ(storage.record->lists, (std::vector<std::size_t>{1000}));
  storage.stage.send(numbered(0));  // starts again
  storage.stage.flush();
  ASSERT_EQ(storage.record->lists, (std::vector<std::size_t>{1000, 1}));
  // The store was emptied by that send, so the count of this new 0 starts again at 1.
  EXPECT_EQ(storage.CountOf(storage.record->events.back()), 1u);
}

TEST(UniqueEventStorage, AnEventThatCannotBeHashedIsDroppedAlone) {
  Log log(liblog::kError);
  Storage storage;
  Event broken = Filled();
  broken.variables.emplace_back("X", std::string());
  LeaveWithoutKind(broken.variables.back());
  // The broken event is logged and left out, and the other event in the list is still stored.
  storage.stage.send(std::vector<Event>{broken, Filled()});
  storage.record->on_send = [] { throw std::runtime_error("refused"); };
  storage.stage.flush();  // the batch is lost, the flush goes on
  EXPECT_EQ(storage.record->flushes, 1);
  storage.record->on_send = nullptr;
  storage.stage.flush();
  // The failing send threw before the recorder noted its list, and the store was emptied anyway,
  // so the second flush sends only an empty list.
  EXPECT_EQ(storage.record->lists, (std::vector<std::size_t>{0}));
  EXPECT_EQ(log.messages("rozozir::sinks::UniqueEventStorage::send").size(), 1u);
  // One line from send for the event that could not be hashed, and one from send_all carrying the
  // refused batch's exception text.
  EXPECT_EQ(log.messages("rozozir::sinks::UniqueEventStorage::send_all"), (std::vector<std::string>{"refused"}));
}

}  // namespace

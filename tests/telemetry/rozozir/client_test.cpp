// The metrics client: what it adds to every event and where it sends it.

#include "telemetry/rozozir/client.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "fixtures.h"
#include "telemetry/rozozir/validate.h"

namespace {

using rozozir::Client;
using rozozir::Event;
using rozozir::Topic;
using rozozir::Variable;
using rozozir_test::EventRecorder;
using rozozir_test::Log;

// Hands the client a recording sink for one topic and returns the shared record, so the test can
// still read what arrives after the client owns the sink; a refused attach fails the calling test
// through EXPECT_TRUE but does not stop it.
std::shared_ptr<EventRecorder::Record> Attach(Client& client, const Topic& topic) {
  auto record = std::make_shared<EventRecorder::Record>();
  EXPECT_TRUE(client.attach_sink(topic, std::make_unique<EventRecorder>(record)));
  return record;
}

TEST(Client, CompletesEveryEventWithTheClientsIdentity) {
  // The constructor takes the application version, the variables added to every event and the
  // client's own source; every field set on `first` below differs from these, so each later check
  // shows which side wins.
  Client client(libsystem::Version{5, 52, 4, 991}, {Variable("MachineId", std::string("machine"))}, "1C_ZendraCom");
  const auto record = Attach(client, {"1C_ZendraCom", "ZN_Statistics"});

  Event first("Box", "GetDocuments", "", "");
  first.variables.emplace_back("MachineId", std::string("own"));
  first.clientInfo = {"other", libsystem::Version{9, 9, 9, 9}};
  first.appContext.appVersion = libsystem::Version{1, 1, 1, 1};
  // A fresh id of the event's own, so the later comparison with clientInstanceId() shows that the
  // client overwrites it rather than keeping it.
  first.clientInstanceId = libsystem::Guid::generate();
  client.push({"SomeOtherSource", "ZN_Statistics"}, first);  // the client's own source replaces the event's
  client.push({"1C_ZendraCom", "ZN_Statistics"}, Event("Box", "Name", "", ""));

  ASSERT_EQ(record->events.size(), 2u);
  // Both events, one with its own identity fields set and one with none, must come out with the
  // same client-supplied values.
  for (const Event& event : record->events) {
    EXPECT_EQ(event.clientInstanceId, client.clientInstanceId());
    EXPECT_EQ(event.clientInfo.clientName, "rozozir_cpp");
    // The client name and version come from the library itself, not from the constructor, and they
    // replace the event's "other" and 9.9.9.9.
    EXPECT_EQ(event.clientInfo.clientVersion, (libsystem::Version{1, 0, 0, 0}));
    EXPECT_EQ(event.appContext.appVersion, (libsystem::Version{5, 52, 4, 991}));
    EXPECT_EQ(event.appContext.os.name, client.appContext().os.name);
    EXPECT_EQ(event.appContext.os.version, client.appContext().os.version);
    // validate passes only because the client filled the OS name and version from the machine
    // running the test.
    EXPECT_TRUE(rozozir::validate(event));  // this machine's description passes
  }
  // The event's own variables first, then the client's.
  const auto& variables = record->events[0].variables;
  // The client appends its MachineId even though the event already has a variable with that name,
  // so there are two with no merging at this stage.
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(std::get<std::string>(variables[0].value), "own");
  EXPECT_EQ(variables[1].name, "MachineId");
  EXPECT_EQ(std::get<std::string>(variables[1].value), "machine");
  // A default Guid is the nil id, which the client's generated id must differ from.
  EXPECT_NE(client.clientInstanceId(), libsystem::Guid());
}

// Built before the client so that the log lines written by push are captured.
TEST(Client, DropsEventsOfInvalidOrUnknownTopics) {
  Log log;
  Client client(libsystem::Version{}, {}, "");
  const auto record = Attach(client, {"1C_ZendraCom", "ZN_Statistics"});
  // Valid topics that have no attached chain are dropped quietly, unlike the invalid topics below,
  // which each log a line.
  client.push({"1C_ZendraCom", "ZN_Logs"}, Event("A", "B", "", ""));  // no chain
  EXPECT_TRUE(log.messages("rozozir::Client::push").empty());
  client.push({"1C_ZendraCom", ""}, Event("A", "B", "", ""));
  client.push({"", "ZN_Statistics"}, Event("A", "B", "", ""));  // an empty source is not replaced
  // Exactly two lines: one for each invalid topic, and none for the quiet drop above.
  EXPECT_EQ(log.messages("rozozir::Client::push"),
            (std::vector<std::string>{"skip event with invalid topic", "skip event with invalid topic"}));
  client.push({"1C_ZendraCom", "ZN_Statistics"}, Event("A", "B", "", ""));
  // Of the four pushes, only the one whose topic is valid and attached reaches the recorder.
  EXPECT_EQ(record->events.size(), 1u);
  // routes answers what push would do with the same topic.
  EXPECT_TRUE(client.routes({"1C_ZendraCom", "ZN_Statistics"}));
  // An attached key is not enough: routes also refuses a topic whose key has no chain or whose
  // source or key is empty.
  EXPECT_FALSE(client.routes({"1C_ZendraCom", "ZN_Logs"}));
  EXPECT_FALSE(client.routes({"1C_ZendraCom", ""}));
  EXPECT_FALSE(client.routes({"", "ZN_Statistics"}));
}

TEST(Client, RoutesATopicOfAnotherSourceToItsOwnChain) {
  Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  Attach(client, {"1C_ZendraCom", "ZN_Statistics"});
  // The source is ignored because the client's own replaces it; only the key decides, so an
  // attached key routes and an unattached one does not.
  EXPECT_TRUE(client.routes({"SomeOtherSource", "ZN_Statistics"}));
  EXPECT_FALSE(client.routes({"SomeOtherSource", "ZN_Logs"}));
}

TEST(Client, KeepsTheFirstChainOfATopicAndDeletesTheSecond) {
  Client client(libsystem::Version{}, {}, "1C_ZendraCom");
  const auto first = Attach(client, {"1C_ZendraCom", "ZN_Logs"});
  auto second = std::make_shared<EventRecorder::Record>();
  // attach_sink returns false when the topic already has a chain, and the refused sink is
  // destroyed at once rather than kept.
  EXPECT_FALSE(client.attach_sink({"1C_ZendraCom", "ZN_Logs"}, std::make_unique<EventRecorder>(second)));
  EXPECT_TRUE(second->destroyed);
  client.push({"1C_ZendraCom", "ZN_Logs"}, Event("A", "B", "", ""));
  // The flush reaches the kept chain exactly once, and that chain is still alive afterwards.
  client.flush();
  EXPECT_EQ(first->events.size(), 1u);
  EXPECT_EQ(first->flushes, 1);
  EXPECT_FALSE(first->destroyed);
}

// Without a Windows to name, the running kernel describes the system.
TEST(Client, DescribesTheKernelWhereNoWindowsIsNamed) {
  using rozozir::details::describe_kernel;
  // A kernel release string and the OS version that describe_kernel should take from it.
  struct Case {
    const char* release;
    const char* version;
  } cases[] = {
      {"6.1.0-18-amd64", "6.1.0"}, {"5.15.0", "5.15.0"}, {"1.2.3.4.5-x", "1.2.3.4"}, {"6.", "6"}, {"rc1", ""},
  };
  for (const Case& c : cases) {
    // Its third field, the name, is empty, so the kernel is used: the name becomes sysname, a
    // space and the release, and the bitness is passed through unchanged.
    const auto os = describe_kernel({"Windows NT", "", "", 0, "", std::nullopt}, "Linux", c.release, 64);
    EXPECT_EQ(os.name, std::string("Linux ") + c.release);
    EXPECT_EQ(os.version, c.version) << c.release;
    EXPECT_EQ(os.bitness, 64);
  }
  const libsystem::environment::OsVersion windows{"Windows NT", "10.0.19045.2364", "Windows 10 64-bit", 64, "", 0};
  // Once the Windows description has a name, that name is used, even though a kernel is also
  // given.
  EXPECT_EQ(describe_kernel(windows, "Linux", "6.1.0", 32).name, "Windows 10 64-bit");

  // The real client is checked against uname on the running machine, and its bitness against the
  // pointer width, for example 8 bytes times 8 gives 64.
  struct utsname kernel {};
  ASSERT_EQ(::uname(&kernel), 0);
  const Client client(libsystem::Version{}, {}, "");
  EXPECT_EQ(client.appContext().os.name, std::string(kernel.sysname) + " " + kernel.release);
  EXPECT_EQ(client.appContext().os.bitness, static_cast<int>(sizeof(void*) * 8));
}

}  // namespace

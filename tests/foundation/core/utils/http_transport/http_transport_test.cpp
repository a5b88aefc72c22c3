/*
 * Tests the HTTP transport layer. HttpSettings holds proxy, SSL, logon and configuration values
 * and notifies subscribers when Update is called. UpdatableHttpClient follows its settings through
 * those updates, stamps requests with a User-Agent and default headers, and holds an update back
 * while requests are in flight. ProtobufInputStream hands a body out in fixed blocks. Client tests
 * send real requests to a local TestService scripted per path and check the requests it recorded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/protobuf_input_stream.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/iostreams/memory_stream.h"
#include "support/test_service.h"

namespace core::utils::http_transport {
namespace {

using test_support::Reply;
using test_support::TestService;

// Builds a GET for a bare path, which the client joins to the base URL set on it.
libhttp::HttpRequest Get(const char* path) { return libhttp::HttpRequest(libhttp::HttpMethod::Get, libhttp::Uri::parse(path, false)); }

TEST(HttpSettings, DefaultsAndTransliteratedConfiguration) {
  HttpSettings settings;
  EXPECT_EQ(settings.GetProxySettings().access_type, 0);
  EXPECT_TRUE(settings.GetVerifySslCertificate());
  EXPECT_EQ(settings.GetAutoLogonPolicy(), -1);
  EXPECT_EQ(settings.GetOneSConfiguration(), "");
  // Non-ASCII configuration text is transliterated, and a character with no mapping becomes '#'.
  settings.SetOneSConfiguration(u"\u0411\u0443\u0445 3\u2603");
  EXPECT_EQ(settings.GetOneSConfiguration(), "Bukh 3#");
  EXPECT_EQ(GlobalHttpSettings(), GlobalHttpSettings());
}

TEST(UpdatableHttpClient, UserAgentFollowsUpdatesNotSetters) {
  TestService service;
  service.Script("GET", "/ua", Reply::With(200));
  auto settings = std::make_shared<HttpSettings>();
  auto client = std::make_shared<UpdatableHttpClient>(settings);
  client->SetBaseUrl(service.url());
  auto request = Get("/ua");
  client->Send(request);

  settings->SetOneSConfiguration(u"Trade");  // a setter notifies nobody
  auto second = Get("/ua");
  client->Send(second);

  HttpSettings source;
  source.SetOneSConfiguration(u"Trade");
  // Only Update reaches the client, so only the third request carries the configuration.
  settings->Update(source);
  auto third = Get("/ua");
  client->Send(third);

  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 3u);
  // The server drops the trailing blank of a header value, as HTTP allows.
  EXPECT_EQ(MakeUserAgent(""), "ZendraClient v5.52.4.991 ");
  EXPECT_EQ(seen[0].Header("User-Agent"), "ZendraClient v5.52.4.991");
  EXPECT_EQ(seen[1].Header("User-Agent"), "ZendraClient v5.52.4.991");
  EXPECT_EQ(seen[2].Header("User-Agent"), "ZendraClient v5.52.4.991 Trade");
}

TEST(UpdatableHttpClient, DefaultHeaders) {
  TestService service;
  service.Script("GET", "/h", Reply::With(200));
  auto client = std::make_shared<UpdatableHttpClient>(std::make_shared<HttpSettings>());
  client->SetBaseUrl(service.url());
  // Header names match without regard to case; Append joins text directly and creates a missing
  // header, while Add joins a later value with a comma and a blank.
  client->AppendToDefaultHeader("X-New", "suffix");
  client->AddDefaultHeader("Authorization", "ZendraAuth znauth_api_client_id=id");
  client->AppendToDefaultHeader("authorization", ",znauth_token=t");
  client->AddDefaultHeader("x-new", "more");
  auto request = Get("/h");
  client->Send(request);
  const auto seen = service.requests().at(0);
  EXPECT_EQ(seen.Header("X-New"), "suffix, more");
  EXPECT_EQ(seen.Header("Authorization"), "ZendraAuth znauth_api_client_id=id,znauth_token=t");
}

TEST(UpdatableHttpClient, AnUpdateWaitsForTheRequestsInFlight) {
  TestService service;
  test_support::Gate replies;
  // Replies to this path are held until the gate opens, keeping both requests in flight.
  service.Script("GET", "/slow", Reply::With(200).Until(replies));
  auto settings = std::make_shared<HttpSettings>();
  auto client = std::make_shared<UpdatableHttpClient>(settings);
  client->SetBaseUrl(service.url());
  std::vector<std::thread> requests;
  for (int i = 0; i < 2; ++i) {
    requests.emplace_back([&] {
      auto request = Get("/slow");
      client->Send(request);
    });
  }
  // Both requests must have reached the service first, or the update could start with nothing in
  // flight and return at once.
  ASSERT_TRUE(service.WaitForRequests(2));
  std::atomic<bool> released{false};
  auto update = std::async(std::launch::async, [&] {
    HttpSettings source;
    source.SetOneSConfiguration(u"New");
    settings->Update(source);
    return released.load();  // an update that did not wait returns before the replies are let go
  });
  // Time for an update that does not wait to show it; one that waits cannot
  // return while the replies are held, however long this takes.
  EXPECT_EQ(update.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // Set before the gate opens, so an update that waited for the replies reads true.
  released = true;
  replies.Open();
  EXPECT_TRUE(update.get());
  for (auto& t : requests) t.join();
}

// Logs its id into a shared vector on each notification, so the test can read the order of
// notifications.
struct Recorder : core::utils::Publisher<HttpSettings>::Subscriber {
  Recorder(std::shared_ptr<HttpSettings> settings, std::vector<int>& log, int id)
      : Subscriber(std::move(settings)), log(log), id(id) {
    // Subscribes from the constructor, once the base already holds the settings.
    Subscribe();
  }
  void Update(const HttpSettings&) override { log.push_back(id); }
  std::vector<int>& log;
  int id;
};

TEST(HttpSettings, NotifiesSubscribersInOrderAndForgetsDestroyedOnes) {
  auto settings = std::make_shared<HttpSettings>();
  std::vector<int> log;
  auto first = std::make_unique<Recorder>(settings, log, 1);
  auto second = std::make_unique<Recorder>(settings, log, 2);
  HttpSettings source;
  source.SetAutoLogonPolicy(2);
  settings->Update(source);
  EXPECT_EQ(settings->GetAutoLogonPolicy(), 2);
  // Destroying a subscriber takes it out of the list, so the second update reaches only the second
  // recorder.
  first.reset();
  settings->Update(source);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 2}));
}

TEST(HttpSettings, UpdatesInOppositeDirectionsDoNotDeadlock) {
  auto a = std::make_shared<HttpSettings>();
  auto b = std::make_shared<HttpSettings>();
  // Each thread updates one object from the other in opposite directions; the test has no
  // assertions and passes by finishing both loops.
  std::thread one([&] {
    for (int i = 0; i < 2000; ++i) a->Update(*b);
  });
  std::thread two([&] {
    for (int i = 0; i < 2000; ++i) b->Update(*a);
  });
  one.join();
  two.join();
}

TEST(ProtobufInputStream, ReadsTheBodyInBlocks) {
  {
    // An empty stream yields no block at all.
    ProtobufInputStream empty(std::make_unique<iostreams::MemoryStream<std::byte>>(), -1);
    const void* data = nullptr;
    int size = 0;
    EXPECT_FALSE(empty.Next(&data, &size));
  }
  std::vector<std::byte> bytes(10);
  for (int i = 0; i < 10; ++i) bytes[i] = std::byte(i);
  // Ten bytes 0 to 9, read in blocks of four.
  ProtobufInputStream stream(std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(bytes)), 4);
  const void* data = nullptr;
  int size = 0;
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(size, 4);
  // After the first four-byte block and a skip of three, the next block starts at byte 7, and
  // ByteCount counts those seven plus the block just returned.
  EXPECT_TRUE(stream.Skip(3));
  ASSERT_TRUE(stream.Next(&data, &size));
  EXPECT_EQ(static_cast<const std::byte*>(data)[0], std::byte{7});
  EXPECT_EQ(stream.ByteCount(), 7 + size);
}

}  // namespace
}  // namespace core::utils::http_transport

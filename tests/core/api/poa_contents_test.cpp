// Powers of attorney and their contents through the API cache, against the
// loopback service: what is cached, what is sent, and when. The process-wide
// caches keep what earlier tests of the process stored, so each test's
// powers of attorney are issued under an INN of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/api/api_cache.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

using core::utils::http_transport::HttpSettings;
using core::utils::http_transport::UpdatableHttpClient;
using core::zendra::api::Api;
using core::zendra::api::ApiCache;
using core::zendra::document::DocumentId;
using core::zendra::id::BoxId;
using core::zendra::power_of_attorney::POAId;
using core::zendra::power_of_attorney::PowerOfAttorney;
using core::zendra::power_of_attorney::PowerOfAttorneyContent;
using test_support::Gate;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace pb = Zendra::Api::Proto::PowersOfAttorney;

constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
// Paths of the description and content calls; the tests count requests by them through Sent.
constexpr char kInfoPath[] = "/GetPowerOfAttorneyInfo";
constexpr char kContentPath[] = "/V2/GetPowerOfAttorneyContent";

// Fills one content entry of a reply. The signature is built from the content, so "three" gets
// "sig three", which lets a test see that an entry's content and signature stay together. The full
// id is what the cache matches the entry against.
void SetContent(pb::PowerOfAttorneyContentV2& content, const POAId& id, const std::string& bytes) {
  content.set_content(bytes);
  content.set_signature("sig " + bytes);
  content.mutable_fullid()->set_registrationnumber(id.registrationNumber);
  content.mutable_fullid()->set_issuerinn(id.issuerInn);
}

// Reads the bytes as text so they can be compared; an empty vector gives "".
std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Treats a power of attorney without a delegation like one with an empty chain, so a test can
// compare chains with a single EXPECT_EQ.
std::vector<std::shared_ptr<PowerOfAttorney>> Chain(const std::shared_ptr<PowerOfAttorney>& poa) {
  return poa->GetDelegation() ? poa->GetDelegation()->chain : std::vector<std::shared_ptr<PowerOfAttorney>>{};
}

class PowerOfAttorneyContentsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: kInn, service, api, cache, document. Client() reads
  // service.url(), so service must stay declared before api and cache.
  PowerOfAttorneyContentsTest()
      : api(std::make_shared<Api>(Client())),
        cache(api, core::zendra::box::MakePlaceholderBox(BoxId(std::string_view(kBox)))) {}

  // Builds a new client on each call and points it at the loopback service. The Authorization
  // header is added only for a non-empty token, so the fixture's own client sends none.
  std::shared_ptr<UpdatableHttpClient> Client(const std::string& token = {}) {
    auto client = std::make_shared<UpdatableHttpClient>(std::make_shared<HttpSettings>());
    client->SetBaseUrl(service.url());
    if (!token.empty()) client->AddDefaultHeader("Authorization", token);
    return client;
  }

  // Counts by the path followed by "?", the form every target in these tests takes, since each
  // call carries a query.
  std::size_t Sent(const std::string& path) const { return service.sent(path + "?"); }

  // Every id in a test shares the fixture's INN, so its numbers never meet entries cached by other
  // tests.
  POAId Id(const std::string& number) const { return POAId(number, kInn); }

  // Nested descriptions are added in the given order and have no chain of their own. For example,
  // Description("N-3", {"N-0", "N-1", "N-2"}) describes N-3 with three flat nested entries.
  pb::PowerOfAttorney Description(const std::string& number, const std::vector<std::string>& chain = {}) const {
    auto message = fixtures::PowerOfAttorneyDescription(number, kInn);
    for (const auto& entry : chain) *message.add_nestedpowersofattorney() = Description(entry);
    return message;
  }

  // {number, content bytes}: the first is the asked one, the rest the chain.
  std::string Contents(const std::vector<std::pair<std::string, std::string>>& contents) const {
    // contents must not be empty. Its first pair becomes the main content and each later pair a
    // chain content, so {{"N-3", "three"}, {"N-2", "two"}} gives N-3's content plus one chain
    // entry for N-2. Duplicate numbers are kept as given.
    pb::PowerOfAttorneyContentResponse reply;
    SetContent(*reply.mutable_content(), Id(contents[0].first), contents[0].second);
    for (std::size_t i = 1; i < contents.size(); ++i)
      SetContent(*reply.add_chaincontents(), Id(contents[i].first), contents[i].second);
    return reply.SerializeAsString();
  }

  // "N-3" described with the chain N-0, N-1, N-2, attached under the document.
  std::shared_ptr<PowerOfAttorney> AskWithChain() {
    // Scripts a single reply, so only one description request is answered; this step sends no
    // content request.
    service.Script("GET", kInfoPath, Reply::With(200, Description("N-3", {"N-0", "N-1", "N-2"}).SerializeAsString()));
    return cache.GetPowerOfAttorneyInfo(Id("N-3"), document);
  }

  // Made anew for each fixture instance, that is for each test, and declared first because Id()
  // and Description() use it.
  const std::string kInn = api_test::NewInn();
  TestService service;
  std::shared_ptr<Api> api;
  ApiCache cache;
  // The document the description is asked under; its message and entity ids reappear in the
  // expected content targets.
  const DocumentId document{"message-1", "entity-1"};
};

TEST_F(PowerOfAttorneyContentsTest, ADescriptionCachesItsChainEachEntryDelegatedByThoseBeforeIt) {
  auto asked = AskWithChain();
  ASSERT_NE(nullptr, asked);
  EXPECT_EQ(Id("N-3"), asked->GetId());
  ASSERT_EQ(1u, service.request_count());
  // The description is asked for with the box and with the document it is attached under.
  EXPECT_EQ(std::string(kInfoPath) + "?boxid=" + kBox + "&messageId=message-1&entityId=entity-1",
            service.requests()[0].target);

  std::vector<std::shared_ptr<PowerOfAttorney>> chain;
  // Each chain entry is cached under its own id, not only reachable through the asked one.
  for (const char* number : {"N-0", "N-1", "N-2"}) {
    chain.push_back(cache.GetCachedPowerOfAttorney(Id(number)));
    ASSERT_NE(nullptr, chain.back()) << number;
  }
  EXPECT_EQ(chain, Chain(asked));
  // Each entry's delegation lists the entries before it: N-0 has none, N-1 has [N-0], and N-2 has
  // [N-0, N-1].
  EXPECT_EQ(nullptr, chain[0]->GetDelegation());
  EXPECT_EQ((std::vector{chain[0]}), Chain(chain[1]));
  EXPECT_EQ((std::vector{chain[0], chain[1]}), Chain(chain[2]));

  // Hits send nothing; nor does caching four content sources.
  EXPECT_EQ(asked, cache.GetPowerOfAttorneyInfo(Id("N-3"), document));
  EXPECT_EQ(asked, cache.GetCachedPowerOfAttorney(Id("N-3")));
  // An unknown id gives null from both lookups and sends nothing, as the count below stays at 1.
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorney(Id("N-9")));
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id("N-9")));
  EXPECT_EQ(1u, service.request_count());

  // A chain entry already cached keeps its delegation and its content
  // source, which still belongs to the first batch.
  service.Script("GET", kInfoPath, Reply::With(200, Description("M-1", {"N-2"}).SerializeAsString()));
  // M-1's chain reuses the N-2 object that is already cached instead of a new one from this reply,
  // and N-2 keeps the chain it got first.
  auto other = cache.GetPowerOfAttorneyInfo(Id("M-1"), DocumentId("message-2", "entity-2"));
  EXPECT_EQ((std::vector{chain[2]}), Chain(other));
  EXPECT_EQ((std::vector{chain[0], chain[1]}), Chain(chain[2]));
  // N-2's content source is still the N-3 batch. The reply serves N-2, and the request goes out
  // under message-1/entity-1, not under message-2, which M-1 came with.
  service.Script("GET", kContentPath, Reply::With(200, Contents({{"N-3", "three"}, {"N-2", "two"}})));
  EXPECT_EQ("two", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-2"))->content));
  ASSERT_EQ(1u, Sent(kContentPath));
  EXPECT_EQ(std::string(kContentPath) + "?boxid=" + kBox + "&messageId=message-1&entityId=entity-1",
            service.requests().back().target);
}

TEST_F(PowerOfAttorneyContentsTest, OneContentRequestServesTheAskedPowerOfAttorneyAndItsChain) {
  AskWithChain();
  // Asking for a description alone never fetches content.
  EXPECT_EQ(0u, Sent(kContentPath));
  // N-1 twice: the first stays. N-2 is missing from the reply.
  service.Script("GET", kContentPath,
                 Reply::With(200, Contents({{"N-3", "three"}, {"N-0", "zero"}, {"N-1", "one"}, {"N-1", "later"}})));

  // This first wait sends the one batch request; the reply's entries are then spread over the
  // cached ids.
  auto asked = cache.GetCachedPowerOfAttorneyContent(Id("N-3"));
  ASSERT_NE(nullptr, asked);
  EXPECT_EQ(Id("N-3"), asked->id);
  EXPECT_EQ("three", Text(asked->content));
  EXPECT_EQ("sig three", Text(asked->signature));
  EXPECT_EQ("zero", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-0"))->content));
  EXPECT_EQ("one", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-1"))->content));
  // N-2 was in the chain but not in the reply, so it gets null rather than a second request, as
  // the count shows.
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id("N-2")));
  EXPECT_EQ(1u, Sent(kContentPath));
}

TEST_F(PowerOfAttorneyContentsTest, NotFoundAnswers) {
  // Description 404: a power of attorney holding only the id, cached, with
  // no content source.
  service.Script("GET", kInfoPath, Reply::With(404, "unknown"));
  // The 404 gives an object that holds just the id, with no issuer, and that object is cached like
  // any other.
  auto unknown = cache.GetPowerOfAttorneyInfo(Id("U-1"), document);
  ASSERT_NE(nullptr, unknown);
  EXPECT_EQ(Id("U-1"), unknown->GetId());
  EXPECT_EQ(nullptr, unknown->GetIssuer());
  EXPECT_EQ(unknown, cache.GetPowerOfAttorneyInfo(Id("U-1"), document));
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id("U-1")));
  // Both the repeated description and the content lookup were answered without the service.
  EXPECT_EQ(1u, service.request_count());

  // Content 404: the asked id gets an empty content, the chain nothing.
  AskWithChain();
  service.Script("GET", kContentPath, Reply::With(404, "no content"));
  auto asked = cache.GetCachedPowerOfAttorneyContent(Id("N-3"));
  ASSERT_NE(nullptr, asked);
  EXPECT_EQ(Id("N-3"), asked->id);
  EXPECT_TRUE(asked->content.empty());
  EXPECT_TRUE(asked->signature.empty());
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id("N-0")));
  // One content request covered both the asked id and its chain.
  EXPECT_EQ(1u, Sent(kContentPath));
}

TEST_F(PowerOfAttorneyContentsTest, AFailedContentRequestReachesItsWaiterAndTheNextWaitAsksAgain) {
  AskWithChain();
  // Replies are served in order: the first request gets 500 and the second gets the contents.
  service.Script(
      "GET", kContentPath,
      std::vector{Reply::With(500, "busy"), Reply::With(200, Contents({{"N-3", "three"}, {"N-0", "zero"}}))});
  try {
    cache.GetCachedPowerOfAttorneyContent(Id("N-3"));
    FAIL() << "no exception";
  } catch (const core::utils::exception::WebException& e) {
    // The waiter receives the service's error with its status rather than a null content.
    EXPECT_EQ(500, e.status);
  }
  EXPECT_EQ(1u, Sent(kContentPath));

  // The chain's sources share the failed batch: a wait for one of
  // them sends the request again, and its reply serves the rest.
  EXPECT_EQ("zero", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-0"))->content));
  // N-3 is served by the resent reply, so no third request is needed.
  EXPECT_EQ("three", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-3"))->content));
  // N-1 was in the chain but is absent from the successful reply, so it stays without content.
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id("N-1")));
  EXPECT_EQ(2u, Sent(kContentPath));
  // The descriptions were never asked again.
  EXPECT_EQ(1u, Sent(kInfoPath));
}

TEST_F(PowerOfAttorneyContentsTest, DescriptionErrorsCacheNothing) {
  // A session with no box fails before any request, as the count below shows.
  ApiCache session(api, nullptr);
  try {
    session.GetPowerOfAttorneyInfo(Id("N-3"), document);
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("E_EMPTY_MY_BOX")) << e.what();
  }
  EXPECT_EQ(0u, service.request_count());

  service.Script("GET", kInfoPath, Reply::With(500, "busy"));
  // A failed description leaves no entry, so the lookup that follows is null.
  EXPECT_THROW(cache.GetPowerOfAttorneyInfo(Id("N-3"), document), core::utils::exception::WebException);
  EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorney(Id("N-3")));

  // A reply that describes another power of attorney.
  service.Script("GET", kInfoPath, Reply::With(200, Description("N-4", {"N-0"}).SerializeAsString()));
  try {
    // The reply describes N-4 although N-3 was asked for. The call throws the common client error,
    // and its message names N-4.
    cache.GetPowerOfAttorneyInfo(Id("N-3"), document);
    FAIL() << "no exception";
  } catch (const core::utils::exception::Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("E_ZENDRA_CLIENT_COMMON_ERROR")) << e.what();
    EXPECT_NE(std::u16string::npos, e.message.find(u"N-4"));
  }
  // None of the asked id, the described one or its chain entry was cached, and none of them has a
  // content source.
  for (const char* number : {"N-3", "N-4", "N-0"}) {
    EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorney(Id(number))) << number;
    EXPECT_EQ(nullptr, cache.GetCachedPowerOfAttorneyContent(Id(number))) << number;
  }

  // Nothing was remembered: the next call asks again.
  service.Script("GET", kInfoPath, Reply::With(200, Description("N-3").SerializeAsString()));
  EXPECT_NE(nullptr, cache.GetPowerOfAttorneyInfo(Id("N-3"), document));
  // Three description requests in all: the 500, the mismatch and this one. The session without a
  // box sent none.
  EXPECT_EQ(3u, Sent(kInfoPath));
  EXPECT_EQ(0u, Sent(kContentPath));
}

TEST_F(PowerOfAttorneyContentsTest, TwoThreadsWaitingForOneBatchSendOneRequest) {
  AskWithChain();
  Gate gate;
  // The reply is held until the gate opens, so both threads wait on one pending batch.
  service.Script("GET", kContentPath, Reply::With(200, Contents({{"N-3", "three"}, {"N-2", "two"}})).Until(gate));
  auto first = std::async(std::launch::async, [&] { return cache.GetCachedPowerOfAttorneyContent(Id("N-3")); });
  auto second = std::async(std::launch::async, [&] { return cache.GetCachedPowerOfAttorneyContent(Id("N-2")); });
  // Returns once the description and one content request have arrived. A second content request
  // from the other thread would show in the count at the end.
  ASSERT_TRUE(service.WaitForRequests(2));  // the description and one content request
  // Gives the second thread time to reach the cache while the first request is still held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  gate.Open();
  EXPECT_EQ("three", Text(first.get()->content));
  EXPECT_EQ("two", Text(second.get()->content));
  EXPECT_EQ(1u, Sent(kContentPath));
}

TEST_F(PowerOfAttorneyContentsTest, AHandedInContentFutureIsStoredOnlyForAnIdWithoutOne) {
  AskWithChain();
  bool ran = false;
  const POAId handedIn = Id("X");
  // Builds a deferred future, which runs only when waited on; ran records whether any of them ran.
  // Both texts are exactly five bytes, the count that gets copied.
  auto deferred = [&ran, &handedIn](const char* bytes) {
    return std::async(std::launch::deferred, [&ran, &handedIn, bytes] {
      ran = true;
      return std::make_shared<PowerOfAttorneyContent>(
          handedIn,
          std::vector<std::byte>(reinterpret_cast<const std::byte*>(bytes),
                                 reinterpret_cast<const std::byte*>(bytes) + 5),
          std::vector<std::byte>());
    });
  };
  cache.CachePowerOfAttorney(Id("X"), deferred("first"));
  // X already has a source, so this one is dropped.
  cache.CachePowerOfAttorney(Id("X"), deferred("later"));
  // N-3 has a content source from AskWithChain, so the handed-in future is dropped as well.
  cache.CachePowerOfAttorney(Id("N-3"), deferred("later"));
  // Caching ran neither future; only a wait would.
  EXPECT_FALSE(ran);
  EXPECT_EQ("first", Text(cache.GetCachedPowerOfAttorneyContent(Id("X"))->content));

  service.Script("GET", kContentPath, Reply::With(200, Contents({{"N-3", "three"}})));
  // N-3's content comes from the service, not from the dropped future.
  EXPECT_EQ("three", Text(cache.GetCachedPowerOfAttorneyContent(Id("N-3"))->content));
}

// Two users' sessions, each with its own token and box, reading the same
// powers of attorney, which the first session described.
TEST_F(PowerOfAttorneyContentsTest, EachSessionAsksForContentsUnderItsOwnToken) {
  constexpr char kOtherBox[] = "66666666-7777-8888-9999-000000000000";
  // Each session has its own client, token and box. Both point at the same service and share the
  // process-wide caches.
  ApiCache first(std::make_shared<Api>(Client("first-token")),
                 core::zendra::box::MakePlaceholderBox(BoxId(std::string_view(kBox))));
  ApiCache second(std::make_shared<Api>(Client("second-token")),
                  core::zendra::box::MakePlaceholderBox(BoxId(std::string_view(kOtherBox))));
  // Set by the test and read by the content handler, which refuses the first token from that point
  // on.
  std::atomic<bool> firstExpired{false};
  // A request under entity-1 gets N-3 with the chain N-0; any other gets M-1 alone.
  service.Handle("GET", kInfoPath, [this](const Received& request, std::size_t) {
    const bool asked = request.target.find("entityId=entity-1") != std::string::npos;
    return Reply::With(200, (asked ? Description("N-3", {"N-0"}) : Description("M-1")).SerializeAsString());
  });
  // Once firstExpired is set, requests with the first token get 401. All others get the contents
  // that match the entity they were asked under.
  service.Handle("GET", kContentPath, [this, &firstExpired](const Received& request, std::size_t) {
    if (firstExpired && request.Header("Authorization") == "first-token") return Reply::With(401, "token expired");
    const bool asked = request.target.find("entityId=entity-1") != std::string::npos;
    return Reply::With(200, asked ? Contents({{"N-3", "three"}, {"N-0", "zero"}}) : Contents({{"M-1", "m"}}));
  });
  using Requests = std::vector<std::pair<std::string, std::string>>;  // {token, target}
  // The token and target of every content request, in the order they arrived.
  const auto sent = [this] {
    Requests tokenAndTarget;
    for (const auto& request : service.requests(kContentPath))
      tokenAndTarget.emplace_back(request.Header("Authorization").value_or(""), request.target);
    return tokenAndTarget;
  };
  const auto target = [](const char* box, const char* attachedUnder) {
    return std::string(kContentPath) + "?boxid=" + box + "&messageId=message-1&entityId=" + attachedUnder;
  };

  ASSERT_NE(nullptr, first.GetPowerOfAttorneyInfo(Id("N-3"), document));
  // The second session waits for N-0 and sends the batch request itself. It uses its own token and
  // box but the document from the first session's description.
  EXPECT_EQ("zero", Text(second.GetCachedPowerOfAttorneyContent(Id("N-0"))->content));
  // N-3 comes from that same batch, so the first session sends no request.
  EXPECT_EQ("three", Text(first.GetCachedPowerOfAttorneyContent(Id("N-3"))->content));
  EXPECT_EQ(sent(), (Requests{{"second-token", target(kOtherBox, "entity-1")}}));

  // The first session's token expires after it described a power of
  // attorney: its own request is refused, the second session's is not.
  ASSERT_NE(nullptr, first.GetPowerOfAttorneyInfo(Id("M-1"), DocumentId("message-1", "entity-2")));
  firstExpired = true;
  try {
    // The first session's own content request is refused, and the error reaches it.
    first.GetCachedPowerOfAttorneyContent(Id("M-1"));
    FAIL() << "no exception";
  } catch (const core::utils::exception::WebException& e) {
    EXPECT_EQ(401, e.status);
  }
  // The second session then resends the failed batch under its own token and gets M-1.
  EXPECT_EQ("m", Text(second.GetCachedPowerOfAttorneyContent(Id("M-1"))->content));
  // The first session now finds the content cached and sends nothing, so there are three content
  // requests in all.
  EXPECT_EQ("m", Text(first.GetCachedPowerOfAttorneyContent(Id("M-1"))->content));
  EXPECT_EQ(sent(), (Requests{{"second-token", target(kOtherBox, "entity-1")},
                              {"first-token", target(kBox, "entity-2")},
                              {"second-token", target(kOtherBox, "entity-2")}}));
  // Only the first session ever asked for descriptions.
  for (const auto& request : service.requests(kInfoPath)) EXPECT_EQ(request.Header("Authorization"), "first-token");
}

}  // namespace

// Uploading large contents to the shelf: how the content is cut, the name
// every part goes under, the last part sent alone after the others, and what
// a failing part does.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "core/posting/attachment/binary_attachment.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "posting_fixtures.h"
#include "support/test_service.h"

namespace {

using core::utils::exception::Exception;
using core::utils::exception::WebException;
using core::zendra::posting::attachment::BinaryAttachment;
using posting_fixtures::Bytes;
using posting_fixtures::MakeContext;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;

// One upload request as the service saw it: the name on the shelf, the part index, whether it
// carried isLastPart=1, and the body.
struct Part {
  std::string name;
  int index;
  bool last;
  std::string body;
};

Part Read(const Received& request) {
  // The name is captured still percent-encoded. The isLastPart group is optional, so `last` is
  // true only when it matched.
  static const std::regex target(R"(/ShelfUpload\?nameOnShelf=([^&]*)&partIndex=(\d+)(&isLastPart=1)?)");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(request.target, match, target)) << request.target;
  return {match[1], std::stoi(match[2]), match[3].matched, request.body};
}

TEST(ShelfUpload, ContentIsCutIntoPartsAndTheLastGoesLastUnderOneName) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> parts;
  };
  // Parts are 512000 bytes each. 512001 bytes give one full part and a 1-byte tail, 1024000 give
  // exactly two parts, and 1024001 give two parts and a 1-byte tail.
  for (const Case& c : {Case{512001, {512000, 1}}, Case{1024000, {512000, 512000}},
                        Case{1024001, {512000, 512000, 1}}}) {
    TestService service;
    service.Script("POST", "/ShelfUpload", Reply::With(200, "ignored"));
    const auto content = Bytes(c.size);
    BinaryAttachment attachment(MakeContext(service.url()), content);
    ASSERT_TRUE(attachment.NeedsShelf());

    const std::string name = attachment.UploadToShelf();

    // The returned name has the form of a version 4 UUID in lower-case hex.
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << name;
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), c.parts.size()) << c.size;
    std::vector<Part> parts;
    for (const auto& request : requests) parts.push_back(Read(request));
    // The service sees the last part only after every other one.
    EXPECT_TRUE(parts.back().last) << c.size;
    EXPECT_EQ(parts.back().index, static_cast<int>(c.parts.size() - 1));
    // Parts other than the last may reach the service in any order, so they are put in index order
    // before each one is checked.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.index < b.index; });
    std::string joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // The name is percent-encoded in the query like every other value.
      EXPECT_EQ(parts[k].name, "__userId__%2F" + name);
      EXPECT_EQ(parts[k].index, static_cast<int>(k));
      EXPECT_EQ(parts[k].last, k + 1 == parts.size());
      EXPECT_EQ(parts[k].body.size(), c.parts[k]) << c.size << " part " << k;
      joined += parts[k].body;
    }
    // Joined in index order, the bodies give back the whole content.
    EXPECT_EQ(joined, posting_fixtures::Text(content));
  }
}

TEST(ShelfUpload, ExactlyOnePartStaysInline) {
  TestService service;
  auto context = MakeContext(service.url());
  // 512000 bytes fit one part and stay inline; one byte more needs the shelf.
  EXPECT_FALSE(BinaryAttachment(context, Bytes(512000)).NeedsShelf());
  EXPECT_TRUE(BinaryAttachment(context, Bytes(512001)).NeedsShelf());
}

TEST(ShelfUpload, EachUploadHasANewName) {
  TestService service;
  service.Script("POST", "/ShelfUpload", Reply::With(200));
  BinaryAttachment attachment(MakeContext(service.url()), Bytes(512001));
  // Each 512001-byte upload is two parts, so two uploads make 4 requests, and each upload gets a
  // name of its own.
  EXPECT_NE(attachment.UploadToShelf(), attachment.UploadToShelf());
  EXPECT_EQ(service.request_count(), 4u);
}

TEST(ShelfUpload, EmptyContentFailsWithoutARequest) {
  TestService service;
  // An attachment built without content: the upload throws E_EMPTY_CONTENT with id 665 before any
  // request.
  BinaryAttachment attachment(MakeContext(service.url()));
  try {
    attachment.UploadToShelf();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "E_EMPTY_CONTENT");
    EXPECT_EQ(e.GetId(), 665);
  }
  EXPECT_EQ(service.request_count(), 0u);
}

// Parts 0 to 2 of a content of four parts; `failing` lists the indexes the
// service refuses.
void UploadWithFailures(TestService& service, const std::vector<int>& failing) {
  // The handler refuses a part by its index with a 500 whose body names the part, which the tests
  // then look for in the error.
  service.Handle("POST", "/ShelfUpload", [failing](const Received& request, std::size_t) {
    const int index = Read(request).index;
    if (std::find(failing.begin(), failing.end(), index) != failing.end())
      return Reply::With(500, "part " + std::to_string(index) + " lost");
    return Reply::With(200);
  });
  // 3 * 512000 + 10 bytes make four parts, indexes 0 to 3. Index 3 is the last part and is sent
  // only after parts 0 to 2.
  BinaryAttachment attachment(MakeContext(service.url()), Bytes(3 * 512000 + 10));
  attachment.UploadToShelf();
}

TEST(ShelfUpload, AFailingPartStopsTheLastPartAndReachesTheCallerUnchanged) {
  TestService service;
  try {
    UploadWithFailures(service, {1});
    FAIL() << "no exception";
  } catch (const WebException& e) {
    // A single failing part reaches the caller as the WebException its reply produced, with status
    // and body as sent.
    EXPECT_EQ(e.status, 500);
    EXPECT_EQ(e.details, "part 1 lost");
  }
  // Every parallel part ran to its end; the last one was never sent.
  EXPECT_EQ(service.request_count(), 3u);
  for (const auto& request : service.requests()) EXPECT_FALSE(Read(request).last);
}

TEST(ShelfUpload, SeveralFailingPartsBecomeOneErrorListingEach) {
  TestService service;
  try {
    UploadWithFailures(service, {0, 2});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // Two failures are merged into one general error whose message contains each failing reply's
    // body. The part between them was still sent, so there are three requests in all.
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
    EXPECT_NE(e.message.find(u"part 0 lost"), std::u16string::npos);
    EXPECT_NE(e.message.find(u"part 2 lost"), std::u16string::npos);
  }
  EXPECT_EQ(service.request_count(), 3u);
}

}  // namespace

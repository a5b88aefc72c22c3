// The host's own HTTP transport, its requests, responses, contents and
// headers, used late-bound against the loopback service.

#include "objects/http/http_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/utils/http_transport/http_settings.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/addin/component_test_module.h"

namespace {

using core::utils::http_transport::HttpSettings;
using test_support::Reply;
using test_support::TestProxy;
using test_support::TestService;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
constexpr HRESULT kWrongVariantType = static_cast<HRESULT>(0x800406B4u);
constexpr HRESULT kInterfaceCast = static_cast<HRESULT>(0x800406B5u);
constexpr HRESULT kUnsupportedParameter = static_cast<HRESULT>(0x80040496u);

// "абв" in windows-1251, UTF-8 and UTF-16LE.
const std::string kCp1251("\xE0\xE1\xE2");
const std::string kUtf8("\xD0\xB0\xD0\xB1\xD0\xB2");
const std::string kUtf16Le("\x30\x04\x31\x04\x32\x04", 6);

// Encodes each UTF-16 code unit on its own into one to three UTF-8 bytes, so failure messages stay
// readable; for example 'а' (0x430) gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x30 = 0xB0, the first two
// bytes of kUtf8.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Widens byte by byte, so it is right only for ASCII text such as the service URLs and file paths
// built in these tests.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Each test gets a temporary platform home with a files directory, one settings object shared by
// every transport the fixture makes, and a running loopback service.
class HttpTransport : public ::testing::Test {
 protected:
  HttpTransport() {
    // The transport follows the connection's settings, which by default look
    // the proxy up in the environment.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    // The files directory sits under the temporary home, so the files the tests write go away with
    // it.
    directory_ = home_.path() / "files";
    std::filesystem::create_directories(directory_);
  }

  // Each call wraps a new transport over the same settings_, so a later update to those settings
  // reaches transports made earlier.
  LateBoundObject Transport() const { return LateBoundObject(CHttpTransport::Wrap(settings_).p); }
  // Goes through a fresh transport on every call; the factory test shows that all of them hand out
  // the same factory.
  LateBoundObject Factory() const { return Transport().Call(u"CreateContentFactory").Object(); }

  // A request to the service's path with the given method.
  LateBoundObject Request(const LateBoundObject& transport, const std::string& path, std::u16string method = u"GET") {
    // The puts are only EXPECTed, so a failed put is reported but the request is still returned
    // and the test goes on.
    LateBoundObject request = transport.Call(u"CreateRequest").Object();
    EXPECT_TRUE(request.Put(u"Uri", Wide(service_.url() + path)).ok());
    EXPECT_TRUE(request.Put(u"Method", method).ok());
    return request;
  }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the bytes exactly as given, and the temporary stream flushes and closes at
    // the end of the statement.
    std::ofstream(directory_ / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    // Reads the whole file in binary mode; a missing file yields an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  ztest::TemporaryPlatformHome home_;
  std::filesystem::path directory_;
  // Shared with every transport from Transport(), which is how the proxy test changes transports
  // that already exist.
  std::shared_ptr<HttpSettings> settings_ = std::make_shared<HttpSettings>();
  // Declared last, so it is built after the home and torn down before it.
  TestService service_;
};

// Checks that dispatch ids come in the listed order from 0x60020000, each member moving the next
// id on by its slot count; for the request, Uri gets 0x60020000, Method 0x60020002 and
// RequestContent 0x60020004.
void ExpectIds(const LateBoundObject& object, const std::vector<std::pair<const char16_t*, int>>& members) {
  DISPID expected = 0x60020000;
  for (const auto& [name, slots] : members) {
    DISPID id = 0;
    EXPECT_EQ(object.IdOf(name, &id), S_OK) << Utf8(name);
    EXPECT_EQ(id, expected) << Utf8(name);
    expected += slots;
  }
}

// Pins the ids of every late-bound object the transport hands out: the transport, request,
// content, header item and response.
TEST_F(HttpTransport, MembersKeepTheirIds) {
  const LateBoundObject transport = Transport();
  ExpectIds(transport, {{u"CreateRequest", 1}, {u"CreateContentFactory", 1}, {u"Send", 1}});
  const LateBoundObject request = transport.Call(u"CreateRequest").Object();
  ExpectIds(request, {{u"Uri", 2},
                      {u"Method", 2},
                      {u"RequestContent", 2},
                      {u"ResponseContent", 2},
                      {u"Headers", 1},
                      {u"AddHeader", 1}});
  const LateBoundObject factory = transport.Call(u"CreateContentFactory").Object();
  ExpectIds(factory, {{u"CreateFileContent", 1}, {u"CreateMemoryContentFromString", 1}, {u"CreateMemoryContent", 1}});
  ExpectIds(factory.Call(u"CreateMemoryContent").Object(),
            {{u"DataString", 2}, {u"FilePath", 1}, {u"ConvertingCodePage", 2}});
  // A header item exists only after one is added, so the ids of a header are checked on the first
  // item.
  ASSERT_TRUE(request.Call(u"AddHeader", {u"A", u"1"}).ok());
  ExpectIds(request.Get(u"Headers").Object().Call(u"GetItem", {0}).Object(), {{u"Name", 1}, {u"Value", 1}});

  service_.Script("GET", "/ids", Reply::With(200, "ok"));
  // Send returns a response only for a reachable Uri, so the request is pointed at a scripted path
  // first.
  ASSERT_TRUE(request.Put(u"Uri", Wide(service_.url() + "/ids")).ok());
  ExpectIds(transport.Call(u"Send", {request}).Object(), {{u"Headers", 1}, {u"StatusCode", 1}});
}

TEST_F(HttpTransport, FactoryMakesFileAndMemoryContents) {
  // One factory for the process, whichever transport hands it out.
  const LateBoundObject factory = Factory();
  // Two different transports from Factory() give the same factory pointer.
  EXPECT_EQ(factory.get(), Factory().get());

  // Each case holds the result of a creation call and what a fresh content must show; nullCodePage
  // tells whether ConvertingCodePage is a null BSTR rather than an empty one.
  struct Case {
    const char* what;
    CallResult made;
    std::u16string filePath;
    bool nullCodePage;
    std::u16string codePage;
  } cases[] = {
      {"file, default code page", factory.Call(u"CreateFileContent", {u"/tmp/a.xml"}), u"/tmp/a.xml", false, u"utf-8"},
      {"file, empty code page", factory.Call(u"CreateFileContent", {u"/tmp/a.xml", u""}), u"/tmp/a.xml", false, u""},
      {"empty path", factory.Call(u"CreateFileContent", {u""}), u"", false, u"utf-8"},
      {"memory", factory.Call(u"CreateMemoryContent"), u"", true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.made.ok()) << c.made;
    const LateBoundObject content = c.made.Object();
    // Every fresh content, file or memory, has an empty, non-null DataString.
    const CallResult data = content.Get(u"DataString");
    ASSERT_EQ(data.vt(), VT_BSTR);
    EXPECT_NE(data.value.bstrVal, nullptr);  // empty, not null
    EXPECT_EQ(data.Text(), u"");
    EXPECT_EQ(content.Get(u"FilePath").Text(), c.filePath);
    const CallResult codePage = content.Get(u"ConvertingCodePage");
    ASSERT_TRUE(codePage.ok()) << codePage;
    // Only CreateMemoryContent gives a null code page; a file content keeps an explicitly empty
    // code page as empty, and without one it gets utf-8.
    EXPECT_EQ(codePage.value.bstrVal == nullptr, c.nullCodePage);
    EXPECT_EQ(codePage.Text(), c.codePage);
  }

  const LateBoundObject text = factory.Call(u"CreateMemoryContentFromString", {u"текст"}).Object();
  EXPECT_EQ(text.Get(u"DataString").Text(), u"текст");
  // The string holds 8 characters with a NUL after "до", and DataString keeps only the part before
  // the NUL.
  ASSERT_TRUE(text.Put(u"DataString", std::u16string(u"до\0после", 8)).ok());
  EXPECT_EQ(text.Get(u"DataString").Text(), u"до");
  ASSERT_TRUE(text.Put(u"ConvertingCodePage", u"windows-1251").ok());
  EXPECT_EQ(text.Get(u"ConvertingCodePage").Text(), u"windows-1251");
  EXPECT_FALSE(text.Put(u"FilePath", u"/tmp/x").ok());  // fixed at creation
}

TEST_F(HttpTransport, RequestContentMustBeAContent) {
  const LateBoundObject transport = Transport();
  const LateBoundObject request = transport.Call(u"CreateRequest").Object();
  // A new request defaults to GET, with a null Uri and no request content.
  EXPECT_EQ(request.Get(u"Method").Text(), u"GET");
  EXPECT_EQ(request.Get(u"Uri").value.bstrVal, nullptr);
  EXPECT_EQ(request.Get(u"RequestContent").vt(), VT_EMPTY);

  const LateBoundObject content = Factory().Call(u"CreateMemoryContent").Object();
  // Both content properties follow the same rules.
  for (const char16_t* property : {u"RequestContent", u"ResponseContent"}) {
    SCOPED_TRACE(Utf8(property));
    ASSERT_TRUE(request.Put(property, content).ok());
    EXPECT_EQ(request.Get(property).Object().get(), content.get());

    // A string is refused for its variant type, an object that is not a content for its interface,
    // and an empty variant again for its type.
    const CallResult text = request.Put(property, u"body");
    EXPECT_EQ(text.error(), kWrongVariantType) << text;
    const CallResult other = request.Put(property, Factory());
    EXPECT_EQ(other.error(), kInterfaceCast) << other;
    EXPECT_EQ(other.description, u"Неверный интерфейс COM-объекта");
    EXPECT_EQ(request.Put(property, ATL::CComVariant()).error(), kWrongVariantType);
    // A refused value leaves the content in place.
    EXPECT_EQ(request.Get(property).Object().get(), content.get());
  }
}

TEST_F(HttpTransport, BadRequestsFailBeforeAnythingIsSent) {
  const LateBoundObject transport = Transport();
  const LateBoundObject factory = Factory();
  // Each case is a request that Send must refuse; description stays empty where the test does not
  // pin the text.
  struct Case {
    const char* what;
    LateBoundObject request;
    HRESULT error;
    std::u16string description;
  };
  std::vector<Case> cases;

  cases.push_back({"no uri", transport.Call(u"CreateRequest").Object(), kComError, u"Uri must be set"});
  // Methods are matched case-sensitively against a fixed set, so lower-case "post", the empty
  // string and PATCH are all rejected.
  for (const char16_t* method : {u"post", u"", u"PATCH"}) {
    cases.push_back({"method", Request(transport, "/x", method), kComError,
                     u"Unable to parse http method. Method unknown"});
  }
  // The body file must exist; it is never created.
  LateBoundObject missingFile = Request(transport, "/x", u"PUT");
  // The put result is not checked here; the missing file must surface at Send.
  missingFile.Put(u"RequestContent", factory.Call(u"CreateFileContent", {Wide(Path("missing.bin"))}).Object());
  cases.push_back({"missing body file", missingFile, kComError, u""});
  // AddHeader already refuses header names or values that hold CR, LF or an embedded NUL, and the
  // header is not added; these requests are never sent.
  for (const auto& [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"X-A", u"1\r\nX-Injected: yes"}, {u"X-A\nB", u"1"}, {u"X-A", std::u16string(u"1\0X", 3)}}) {
    LateBoundObject injected = Request(transport, "/x");
    const CallResult added = injected.Call(u"AddHeader", {name, value});
    EXPECT_EQ(added.error(), kUnsupportedParameter) << added;
    EXPECT_EQ(injected.Get(u"Headers").Object().Get(u"Count").Long(), 0);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CallResult sent = transport.Call(u"Send", {c.request});
    EXPECT_EQ(sent.error(), c.error) << sent;
    EXPECT_EQ(sent.source, u"HttpTransport.Send");
    // The text for the missing body file is not pinned, so only the code and the source are
    // compared for it.
    if (!c.description.empty()) {
      EXPECT_EQ(sent.description, c.description);
    }
  }
  // No case reached the service, and Send did not create the missing body file.
  EXPECT_EQ(service_.request_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.bin")));
}

TEST_F(HttpTransport, SendsTheMethodHeadersAndNothingOfTheService) {
  service_.Script("POST", "/echo", Reply::With(200, "ok"));
  const LateBoundObject transport = Transport();
  // The query, with its percent escape, must reach the service byte for byte.
  const LateBoundObject request = Request(transport, "/echo?a=1&b=%20x", u"POST");
  ASSERT_TRUE(request.Call(u"AddHeader", {u"X-Pair", u"1"}).ok());
  ASSERT_TRUE(request.Call(u"AddHeader", {u"x-pair", u"2"}).ok());
  const LateBoundObject headers = request.Get(u"Headers").Object();
  // The request's Headers property returns the same collection object on every read, unlike the
  // response's.
  EXPECT_EQ(headers.get(), request.Get(u"Headers").Object().get());
  EXPECT_EQ(headers.Get(u"Count").Long(), 2);
  // Names are kept as given, so the second item is "x-pair" in lower case.
  EXPECT_EQ(headers.Call(u"GetItem", {1}).Object().Get(u"Name").Text(), u"x-pair");

  const CallResult sent = transport.Call(u"Send", {request});
  ASSERT_TRUE(sent.ok()) << sent;
  EXPECT_EQ(sent.Object().Get(u"StatusCode").Long(), 200);
  ASSERT_EQ(service_.requests().size(), 1u);
  const test_support::Received received = service_.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/echo?a=1&b=%20x");
  EXPECT_EQ(received.HeaderCount("X-Pair"), 1u);
  // The two names differ only in case and reach the service as one X-Pair header, with the values
  // joined as "1, 2".
  EXPECT_EQ(received.Header("X-Pair"), "1, 2");
  // The transport sends its own User-Agent prefix and no Authorization header.
  EXPECT_EQ(received.Header("User-Agent").value_or("").rfind("ZendraClient v", 0), 0u);
  EXPECT_FALSE(received.Header("Authorization"));

  // Upper-case scheme; a GET carries a body like any method.
  service_.Script("GET", "/upper", Reply::With(204));
  const LateBoundObject upper = transport.Call(u"CreateRequest").Object();
  // The port is widened from its decimal text, and the scheme is upper case to show that it is
  // matched without regard to case.
  upper.Put(u"Uri", u"HTTP://127.0.0.1:" + Wide(std::to_string(service_.port())) + u"/upper");
  upper.Put(u"RequestContent", Factory().Call(u"CreateMemoryContentFromString", {u"q"}).Object());
  EXPECT_EQ(transport.Call(u"Send", {upper}).Object().Get(u"StatusCode").Long(), 204);
  // Memory content with no Content-Type goes out as UTF-16LE, so "q" becomes the two bytes 0x71
  // 0x00.
  EXPECT_EQ(service_.requests().back().body, std::string("q\0", 2));
}

TEST_F(HttpTransport, RequestBodiesFollowTheCharset) {
  service_.Script("PUT", "/body", Reply::With(200));
  const LateBoundObject transport = Transport();
  const LateBoundObject factory = Factory();
  // "абв" and a check mark, which windows-1251 lacks.
  WriteFile("body.txt", kUtf8 + "\xE2\x9C\x93");
  // Each case pairs a content and an optional Content-Type with the exact bytes the service must
  // receive.
  struct Case {
    const char* what;
    LateBoundObject content;
    std::u16string contentType;  // none when empty
    std::string sent;
  } cases[] = {
      {"memory, windows-1251", factory.Call(u"CreateMemoryContentFromString", {u"абв"}).Object(),
       u"text/plain; charset=windows-1251", kCp1251},
      {"memory, no content type", factory.Call(u"CreateMemoryContentFromString", {u"абв"}).Object(), u"", kUtf16Le},
      {"memory, no charset", factory.Call(u"CreateMemoryContentFromString", {u"абв"}).Object(), u"text/plain",
       kUtf16Le},
      {"memory, empty", factory.Call(u"CreateMemoryContent").Object(), u"text/plain; charset=utf-8", ""},
      {"file, same charset", factory.Call(u"CreateFileContent", {Wide(Path("body.txt"))}).Object(),
       u"text/xml; charset=utf-8", kUtf8 + "\xE2\x9C\x93"},
      {"file, other charset", factory.Call(u"CreateFileContent", {Wide(Path("body.txt"))}).Object(),
       u"text/xml; charset=windows-1251", kCp1251},
      {"file, no code page", factory.Call(u"CreateFileContent", {Wide(Path("body.txt")), u""}).Object(),
       u"text/xml; charset=windows-1251", kUtf8 + "\xE2\x9C\x93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LateBoundObject request = Request(transport, "/body", u"PUT");
    // Only the charset in Content-Type matters. Without a charset or without the header, memory
    // text is sent as UTF-16LE. A utf-8 file is converted to the header's charset, which drops the
    // check mark, and a file with an empty code page goes out unchanged.
    if (!c.contentType.empty()) request.Call(u"AddHeader", {u"Content-Type", c.contentType});
    ASSERT_TRUE(request.Put(u"RequestContent", c.content).ok());
    const CallResult sent = transport.Call(u"Send", {request});
    ASSERT_TRUE(sent.ok()) << sent;
    // back() is this case's request, since each iteration sends exactly one.
    EXPECT_EQ(service_.requests().back().body, c.sent);
  }
  EXPECT_EQ(ReadFile("body.txt"), kUtf8 + "\xE2\x9C\x93");  // the file is only read
}

TEST_F(HttpTransport, ResponseBodiesAreStoredByCharsetAndFraming) {
  const std::vector<std::pair<std::string, std::string>> cp1251{{"Content-Type", "text/plain; charset=windows-1251"}};
  const std::vector<std::pair<std::string, std::string>> utf8{{"Content-Type", "text/plain;charset=utf-8"}};
  struct Case {
    const char* what;
    Reply reply;
    std::u16string text;
  } cases[] = {
      {"windows-1251", Reply::With(200, kCp1251, cp1251), u"абв"},
      {"utf-8", Reply::With(200, kUtf8, utf8), u"абв"},
      // Without a charset the bytes are taken as UTF-16LE: half as many
      // characters, an odd byte dropped.
      {"no charset", Reply::With(200, kUtf8 + "!"), u"\xB0D0\xB1D0\xB2D0"},
      {"chunked", Reply::Chunked(200, kCp1251 + kCp1251, 2).Header("Content-Type", "text/plain; charset=windows-1251"),
       u"абвабв"},
      {"close-delimited",
       Reply::CloseDelimited(200, kCp1251).Header("Content-Type", "text/plain; charset=windows-1251"), u"абв"},
      {"server error", Reply::With(500, kUtf8, utf8), u"абв"},
  };
  const LateBoundObject transport = Transport();
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The status is read before the reply is moved into the script.
    const int status = c.reply.status;
    service_.Script("GET", "/reply", std::move(c.reply));
    const LateBoundObject request = Request(transport, "/reply");
    // A new memory content for each case, so each check sees only this reply.
    const LateBoundObject content = Factory().Call(u"CreateMemoryContent").Object();
    ASSERT_TRUE(request.Put(u"ResponseContent", content).ok());
    const CallResult sent = transport.Call(u"Send", {request});
    ASSERT_TRUE(sent.ok()) << sent;
    EXPECT_EQ(sent.Object().Get(u"StatusCode").Long(), status);
    // For "no charset", the seven bytes D0 B0 D0 B1 D0 B2 21 read as little-endian pairs give
    // 0xB0D0, 0xB1D0 and 0xB2D0, and the trailing 0x21 is dropped; a 500 reply is stored like any
    // other while Send still succeeds.
    EXPECT_EQ(content.Get(u"DataString").Text(), c.text);
  }
}

TEST_F(HttpTransport, ResponseBodyGoesToAFileInItsCodePage) {
  service_.Script("GET", "/file", Reply::With(200, kCp1251, {{"Content-Type", "text/xml; charset=windows-1251"}}));
  const LateBoundObject transport = Transport();
  // The old content is longer than the reply, which shows the file is replaced whole and not
  // overwritten in place.
  WriteFile("reply.xml", "old content, longer than the reply");
  // A utf-8 code page converts the windows-1251 reply to UTF-8 before writing, while an empty code
  // page stores the bytes as received.
  for (const auto& [codePage, stored] : std::vector<std::pair<std::u16string, std::string>>{
           {u"utf-8", kUtf8}, {u"", kCp1251}}) {
    const LateBoundObject request = Request(transport, "/file");
    request.Put(u"ResponseContent", Factory().Call(u"CreateFileContent", {Wide(Path("reply.xml")), codePage}).Object());
    const CallResult sent = transport.Call(u"Send", {request});
    ASSERT_TRUE(sent.ok()) << sent;
    EXPECT_EQ(ReadFile("reply.xml"), stored);
  }

  // A file that cannot be written fails the send after the server saw it.
  const LateBoundObject request = Request(transport, "/file");
  request.Put(u"ResponseContent",
              Factory().Call(u"CreateFileContent", {Wide(Path("no-such-directory/reply.xml"))}).Object());
  EXPECT_EQ(transport.Call(u"Send", {request}).error(), kComError);
  // Two earlier sends plus this one: the failing write happens only after the request reached the
  // server.
  EXPECT_EQ(service_.request_count(), 3u);
}

// Bytes no conversion keeps, several times the transport's buffers.
std::string LargeBody() {
  // 5 << 18 is 1310720, so the body is 1310725 bytes; each byte is the low eight bits of i * 13 +
  // i / 509, for example 509 * 13 + 1 = 6618, stored as 218.
  std::string bytes((5 << 18) + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 509);
  return bytes;
}

TEST_F(HttpTransport, ALargeResponseBodyGoesToItsFileWholeOrNotAtAll) {
  const std::string body = LargeBody();
  const LateBoundObject transport = Transport();
  // File contents made here take the default code page.
  const auto send = [&](const std::string& path, const std::string& file) {
    const LateBoundObject request = Request(transport, path);
    request.Put(u"ResponseContent", Factory().Call(u"CreateFileContent", {Wide(Path(file))}).Object());
    return transport.Call(u"Send", {request});
  };
  // Lists the files directory in sorted order, to show that no temporary file is left beside the
  // target.
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(directory_)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The same body, sent with a length, in chunks, and delimited by closing the connection, must
  // land in the file byte for byte each time.
  for (Reply reply : {Reply::With(200, body), Reply::Chunked(200, body, 70000), Reply::CloseDelimited(200, body)}) {
    WriteFile("big.bin", "old");
    service_.Script("GET", "/big", std::move(reply));
    const CallResult sent = send("/big", "big.bin");
    ASSERT_TRUE(sent.ok()) << sent;
    // Compared through EXPECT_TRUE so that a failure does not print megabytes of bytes.
    EXPECT_TRUE(ReadFile("big.bin") == body);
    EXPECT_EQ(files(), std::vector<std::string>{"big.bin"});
  }

  // Cut midway: the send fails, the old file stays as it was and no other
  // is left beside it; where there was none, none is made.
  service_.Script("GET", "/cut", Reply::With(200, body).CutAfter(body.size() / 2));
  const CallResult cut = send("/cut", "big.bin");
  EXPECT_EQ(cut.error(), kComError) << cut;
  // The same cut aimed at a file that does not exist yet fails with the same description.
  EXPECT_EQ(send("/cut", "new.bin").description, cut.description);
  // The same failure as a body bound for memory meets.
  const LateBoundObject inMemory = Request(transport, "/cut");
  inMemory.Put(u"ResponseContent", Factory().Call(u"CreateMemoryContent").Object());
  EXPECT_EQ(transport.Call(u"Send", {inMemory}).description, cut.description);
  EXPECT_TRUE(ReadFile("big.bin") == body);
  // Still one file, so the cut send to new.bin created nothing.
  EXPECT_EQ(files(), std::vector<std::string>{"big.bin"});

  // The body file of the request may be the file the response replaces.
  service_.Script("PUT", "/echo", Reply::With(200, "echoed"));
  const LateBoundObject request = Request(transport, "/echo", u"PUT");
  // One content object serves as both the request body and the response target, so the whole old
  // file must go out before the response replaces it.
  const LateBoundObject file = Factory().Call(u"CreateFileContent", {Wide(Path("big.bin"))}).Object();
  request.Put(u"RequestContent", file);
  request.Put(u"ResponseContent", file);
  const CallResult echoed = transport.Call(u"Send", {request});
  ASSERT_TRUE(echoed.ok()) << echoed;
  EXPECT_TRUE(service_.requests().back().body == body);
  EXPECT_EQ(ReadFile("big.bin"), "echoed");
}

TEST_F(HttpTransport, ResponseHeadersAreShownAsReceived) {
  // A HEAD reply with a repeated X-Twice header and a value that contains semicolons.
  service_.Script("HEAD", "/h", Reply::With(200, "", {{"X-Twice", "a"}, {"X-Twice", "b"}, {"X-Name", "Value; with=parts"}}));
  const LateBoundObject transport = Transport();
  const LateBoundObject response = transport.Call(u"Send", {Request(transport, "/h", u"HEAD")}).Object();
  const LateBoundObject headers = response.Get(u"Headers").Object();
  EXPECT_NE(headers.get(), response.Get(u"Headers").Object().get());  // a new collection on every read
  std::vector<std::pair<std::u16string, std::u16string>> seen;
  // The order of the items is not pinned, so each expected pair is searched for.
  for (int i = 0; i < headers.Get(u"Count").Long(); ++i) {
    const LateBoundObject header = headers.Call(u"GetItem", {i}).Object();
    seen.emplace_back(header.Get(u"Name").Text(), header.Get(u"Value").Text());
  }
  // Repeated response headers come out as one item with their values joined by ", ", and a value
  // with parameters stays whole.
  EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair<std::u16string, std::u16string>(u"X-Twice", u"a, b")),
            seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair<std::u16string, std::u16string>(u"X-Name", u"Value; with=parts")),
            seen.end());
}

TEST_F(HttpTransport, FollowsTheConnectionsProxySettingsWhenTheyChange) {
  service_.Script("GET", "/via", Reply::With(200, "through", {{"Content-Type", "text/plain; charset=utf-8"}}));
  // The proxy answers 407 until a request carries these credentials.
  TestProxy proxy("proxy-user", "proxy-password");
  const LateBoundObject transport = Transport();  // made before the update

  // What the root object's UpdateProxySettings does to the connection's settings.
  HttpSettings root;
  root.SetProxyAccessType(3);
  const std::string address = proxy.address();
  // The address is widened byte by byte.
  root.SetProxy(std::u16string(address.begin(), address.end()));
  root.SetProxyUser("proxy-user");
  root.SetProxyPassword("proxy-password");
  settings_->Update(root);

  const LateBoundObject request = Request(transport, "/via");
  const LateBoundObject content = Factory().Call(u"CreateMemoryContent").Object();
  request.Put(u"ResponseContent", content);
  const CallResult sent = transport.Call(u"Send", {request});
  ASSERT_TRUE(sent.ok()) << sent;
  EXPECT_EQ(sent.Object().Get(u"StatusCode").Long(), 200);
  EXPECT_EQ(content.Get(u"DataString").Text(), u"through");
  // The first try goes without Proxy-Authorization and gets 407; the transport repeats it with the
  // credentials, and only that one is forwarded to the service.
  ASSERT_EQ(proxy.requests().size(), 2u);  // the 407, then with credentials
  EXPECT_FALSE(proxy.requests()[0].Header("Proxy-Authorization"));
  EXPECT_TRUE(proxy.requests()[1].Header("Proxy-Authorization"));
  EXPECT_EQ(service_.request_count(), 1u);

  // Wrong credentials: the proxy's 407 is the host's response, not an error.
  root.SetProxyPassword("wrong");
  settings_->Update(root);
  // No response content is set here; only the status is checked.
  const CallResult refused = transport.Call(u"Send", {Request(transport, "/via")});
  ASSERT_TRUE(refused.ok()) << refused;
  EXPECT_EQ(refused.Object().Get(u"StatusCode").Long(), 407);
  // The count is still one, so the refused request never got past the proxy.
  EXPECT_EQ(service_.request_count(), 1u);
}

}  // namespace

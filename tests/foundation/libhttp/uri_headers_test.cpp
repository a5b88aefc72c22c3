/*
 * Tests the HTTP helpers: splitting a URI into components with percent-encoding, resolving a
 * reference against a base, header collections that ignore name case, the single-line and
 * raw-block header parsers, stream-backed request content, and parsing and choosing from proxy
 * lists. The library reports rejected input as LibHttpException, and CodeOf turns that into a
 * number so each bad input can be checked against its expected code. Table-driven cases run
 * through one loop per test, with SCOPED_TRACE or a streamed message naming the input that failed.
 */
#include <gtest/gtest.h>

#include "foundation/iostreams/memory_stream.h"
#include "foundation/libhttp/content.h"
#include "foundation/libhttp/headers.h"
#include "foundation/libhttp/libhttp_exception.h"
#include "foundation/libhttp/proxy.h"
#include "foundation/libhttp/uri.h"

namespace libhttp {
namespace {

// Runs the action and returns the code of a thrown LibHttpException, or 0 when nothing is thrown.
// Other exception types pass through to the test, so a result of 0 means the input was accepted.
int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const LibHttpException& e) {
    return e.code;
  }
  return 0;
}

TEST(Uri, ParsesComponents) {
  // Each row gives the input and the expected value of every component. A port of -1 means none
  // was written, and path_and_query is the derived form with a leading slash.
  struct Case {
    const char* text;
    const char *scheme, *user_info, *host;
    int port;
    const char *path, *query, *fragment, *path_and_query;
  } cases[] = {
      {"HTTPS://u@Host.Example:8443/a/b c?x=1+2&y=?#frag ment", "https", "u", "Host.Example", 8443, "a/b%20c",
       "x=1%2B2&y=?", "frag%20ment", "/a/b%20c?x=1%2B2&y=?"},
      {"http://example.com", "http", "", "example.com", -1, "", "", "", "/"},
      {"/V3/GetDocuments?boxId=1", "", "", "", -1, "V3/GetDocuments", "boxId=1", "", "/V3/GetDocuments?boxId=1"},
      {"V3/GetDocuments", "", "", "V3", -1, "GetDocuments", "", "", "/GetDocuments"},
      {"//host/p", "", "", "host", -1, "p", "", "", "/p"},
      {"https://", "https", "", "", -1, "", "", "", "/"},
      {"/a#b#c", "", "", "", -1, "a%23b", "", "c", "/a%23b"},
      {"/p?a?b", "", "", "", -1, "p", "a?b", "", "/p?a?b"},
      {"http://h:70000/", "http", "", "h", 70000, "", "", "", "/"},
      {"/x:0", "", "", "", -1, "x:0", "", "", "/x:0"},
      {"http://[::1]:80/", "http", "", "%5B::1%5D", 80, "", "", "", "/"},
  };
  // The rows show several rules. The scheme is lower-cased while the host keeps its case, and the
  // stored path loses its leading slash. Spaces and a second '#' in the path are percent-encoded,
  // and '+' in the query becomes %2B. Text without "//", such as "V3/GetDocuments", takes its
  // first segment as the host. Brackets around an IPv6 host are encoded, and a port above 65535 is
  // kept as parsed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Passing false makes parse percent-encode the components; the check after the loop shows that
    // with true the space in the path stays raw.
    const Uri uri = Uri::parse(c.text, false);
    EXPECT_EQ(uri.scheme, c.scheme);
    EXPECT_EQ(uri.user_info, c.user_info);
    EXPECT_EQ(uri.host, c.host);
    EXPECT_EQ(uri.port, c.port);
    EXPECT_EQ(uri.path, c.path);
    EXPECT_EQ(uri.query, c.query);
    EXPECT_EQ(uri.fragment, c.fragment);
    EXPECT_EQ(uri.path_and_query(), c.path_and_query);
    EXPECT_FALSE(uri.blank);
  }
  EXPECT_EQ(Uri::parse("/a b?c d", true).path, "a b");
  EXPECT_TRUE(Uri{}.blank);
  EXPECT_TRUE(Uri::parse("https://h/", false).is_https());
}

TEST(Uri, RejectsBadShapes) {
  // Each bad shape has its own code: a non-numeric port, digits after a colon with no host, user
  // info with no host, and an empty authority before a path. ":0/p" is accepted where ":5/p" is
  // not.
  EXPECT_EQ(CodeOf([] { Uri::parse("http://h:8o/", false); }), 20);
  EXPECT_EQ(CodeOf([] { Uri::parse(":5/p", false); }), 22);
  EXPECT_EQ(CodeOf([] { Uri::parse(":0/p", false); }), 0);
  EXPECT_EQ(CodeOf([] { Uri::parse("u@/p", false); }), 23);
  EXPECT_EQ(CodeOf([] { Uri::parse("http:///path", false); }), 24);
  try {
    // A port beyond the int range does not become a LibHttpException; the std::out_of_range from
    // the standard conversion reaches the caller with its own message.
    Uri::parse("http://h:2147483648/", false);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "stoi argument out of range");
  }
  try {
    // A blank base cannot resolve a relative reference. The exception text has the library tag,
    // the code in hex and the message.
    resolve_uri(Uri{}, Uri::parse("/x", false));
    FAIL();
  } catch (const LibHttpException& e) {
    EXPECT_STREQ(e.what(), "LIBHTTP[0x00000019] can create request use relative uri only");
  }
}

TEST(Uri, PercentEncodingSets) {
  // The path and query sets differ. The path keeps '+' but encodes '?', while the query encodes
  // '+' and keeps '?' and '/'. Both leave an existing "%20" unchanged, encode '#' and brackets,
  // and pass '@' and ':'.
  EXPECT_EQ(percent_encode("a+b c%20/?#[]@:", UriComponent::Path), "a+b%20c%20/%3F%23%5B%5D@:");
  EXPECT_EQ(percent_encode("a+b c%20/?#[]@:", UriComponent::Query), "a%2Bb%20c%20/?%23%5B%5D@:");
  // The host set also encodes '/' but keeps '+'.
  EXPECT_EQ(percent_encode("h+[x]/", UriComponent::Host), "h+%5Bx%5D%2F");
  // Non-ASCII text is encoded one UTF-8 byte at a time, in upper-case hex.
  EXPECT_EQ(percent_encode("\xd0\xaf", UriComponent::Path), "%D0%AF");
  // A second pass leaves "a%20b" as it is, so encoding twice equals encoding once.
  EXPECT_EQ(percent_encode(percent_encode("a b", UriComponent::Query), UriComponent::Query), "a%20b");
}

TEST(Uri, Resolution) {
  struct Case {
    const char *base, *reference, *expected;
  } cases[] = {
      {"https://s.example/api/", "/V3/Get?x=1", "/api/V3/Get?x=1"},
      {"https://s.example/api", "/V3/Get", "/api/V3/Get"},
      {"https://s.example", "/V3/Get", "/V3/Get"},
      {"https://s.example/api", "", "/api"},
      {"https://s.example/api#f", "/x?q#g", "/api/x?q"},
  };
  // The base path goes in front of the reference path with exactly one slash between them, whether
  // or not the base ends in a slash. An empty reference gives the base path, no fragment ever
  // shows in path_and_query, and the host stays the base host.
  for (const auto& c : cases) {
    const Uri resolved = resolve_uri(Uri::parse(c.base, false), Uri::parse(c.reference, false));
    EXPECT_EQ(resolved.path_and_query(), c.expected) << c.base << " + " << c.reference;
    EXPECT_EQ(resolved.host, "s.example");
  }
  // An absolute reference replaces the base authority, so the result takes its host and port.
  const Uri absolute = resolve_uri(Uri::parse("https://a/", false), Uri::parse("http://b:81/z", false));
  EXPECT_EQ(absolute.host, "b");
  EXPECT_EQ(absolute.port, 81);
}

TEST(Headers, AddSetGetCompareNamesWithoutCase) {
  Headers headers;
  headers.add("authorization", "first");
  headers.add("Authorization", "second");
  // Adding a name that differs only in case extends the existing entry. The first spelling is kept
  // and the values are joined with ", ".
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].first, "authorization");
  EXPECT_EQ(headers[0].second, "first, second");
  // set replaces the value for any spelling of the name. get matches whole names only, so a prefix
  // finds nothing.
  headers.set("AUTHORIZATION", "only");
  EXPECT_EQ(headers.get("Authorization"), "only");
  EXPECT_EQ(headers.get("Authorizatio"), std::nullopt);
  Headers other;
  other.add("X", "1");
  other.add("authorization", "more");
  // merge joins values the same way add does. format_headers writes entries in insertion order,
  // each as "name: value" followed by CRLF.
  headers.merge(other);
  EXPECT_EQ(format_headers(headers), "authorization: only, more\r\nX: 1\r\n");
}

TEST(Headers, ParsesOneLine) {
  struct Case {
    std::string line;
    const char *name, *value;
  } good[] = {
      {"Content-Length:   0   \r\n", "Content-Length", "0"},
      {"Content-Length:\r\n", "Content-Length", ""},
      {"X: value\r\n \r\n", "X", "value"},
      {"X:\r\n\tfolded\r\n", "X", "folded"},
      {"Spaced Name : v\r\n", "Spaced Name ", "v"},
      {"X: a\rb\r\n", "X", "a\rb"},
      {"", "", ""},
  };
  // parse_header_value trims the spaces around the value but keeps spaces before the colon in the
  // name. A CRLF followed by a space or tab continues the line, and the folded text joins the
  // value. A lone CR inside the value is kept, and empty input gives an empty pair.
  for (const auto& c : good) {
    const auto [name, value] = parse_header_value(c.line.data(), c.line.size());
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
  // Each of these lines throws code 1: no final CRLF, a bare LF, no colon, an empty name, or a
  // bare LF or CR straight after the colon, which includes inside a folded continuation. A CR
  // later in the value is still allowed.
  for (std::string bad : {"X: v", "X: v\n", "no colon\r\n", ": v\r\n", "X:\nv\r\n", "X:\rv\r\n", "X: v\n \r\n"}) {
    EXPECT_EQ(CodeOf([&] { parse_header_value(bad.data(), bad.size()); }), 1) << bad;
  }
}

TEST(Headers, ParsesTheRawResponseBlock) {
  // The block is UTF-16 and its size is passed in bytes, hence the factor 2. The status line is
  // skipped, and the two Set-Cookie lines, which differ in case, merge into one entry.
  const std::u16string block = u"HTTP/1.1 200 OK\r\nA: 1\r\nSet-Cookie: x\r\nset-cookie: y\r\n\r\n";
  // A trailing NUL unit after the blank line is accepted.
  const std::u16string with_nul = block + u'\0';
  const Headers headers = parse_raw_headers(with_nul.data(), with_nul.size() * 2);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers.get("a"), "1");
  EXPECT_EQ(headers.get("Set-Cookie"), "x, y");
  // Values are converted to UTF-8, and that includes a character stored as a surrogate pair.
  const std::u16string wide = u"HTTP/1.1 200 OK\r\nX-Name: \u0416\u00e9 \U0001F600\r\n\r\n";
  EXPECT_EQ(parse_raw_headers(wide.data(), wide.size() * 2).get("x-name"), "\u0416\u00e9 \U0001F600");
  // A header line with no colon fails the whole block with the same code 1 as the single-line
  // parser.
  const std::u16string broken = u"HTTP/1.1 200 OK\r\nNoColon\r\n\r\n";
  EXPECT_EQ(CodeOf([&] { parse_raw_headers(broken.data(), broken.size() * 2); }), 1);
}

TEST(RequestStreamContent, StartsWhereTheStreamWas) {
  std::vector<std::byte> data(25);
  for (int i = 0; i < 25; ++i) data[i] = std::byte(i);
  auto stream = std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(data));
  // Length counts from the stream's position at construction, so 25 bytes read from position 10
  // give 15. The first byte read is 10, and rewind goes back to that position, not to 0.
  stream->seek(10, iostreams::SeekOrigin::Begin);
  RequestStreamContent content(std::move(stream));
  EXPECT_EQ(content.length(), 15u);
  std::byte buffer[4];
  EXPECT_EQ(content.read(buffer, 4), 4u);
  EXPECT_EQ(buffer[0], std::byte{10});
  EXPECT_TRUE(content.rewind());
  EXPECT_EQ(content.read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], std::byte{10});
}

TEST(ProxyLists, ParseAndSelect) {
  // The list splits on ';' and on whitespace, so "any:8080" after a space is its own entry and six
  // entries result. scheme_kind is 1 for "http=" and 2 for "https=". It is 0 both for an entry
  // with no scheme and for a scheme not recognised. "http=" with nothing after it gives an empty
  // proxy.
  const auto entries = parse_proxy_list(u"http=p1:80;https=p2:443 any:8080;  HTTP=up:1; ftp=f:21 ;http=");
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].scheme_kind, 1);
  EXPECT_EQ(entries[1].scheme_kind, 2);
  EXPECT_EQ(entries[2].scheme_kind, 0);
  EXPECT_EQ(entries[3].scheme_kind, 0);  // case matters
  EXPECT_EQ(entries[4].scheme_kind, 0);
  EXPECT_EQ(entries[5].proxy, u"");
  // select_proxy picks the entry whose kind matches the URL scheme. When none matches, a
  // scheme-less entry is used; with "a:1;b:2" the later one, b:2, is chosen. If nothing fits, the
  // result is empty.
  EXPECT_EQ(select_proxy(u"https://h/", entries), u"p2:443");
  EXPECT_EQ(select_proxy(u"http://h/", entries), u"p1:80");
  EXPECT_EQ(select_proxy(u"http://h/", parse_proxy_list(u"plain:1;https=s:2")), u"plain:1");
  EXPECT_EQ(select_proxy(u"https://h/", parse_proxy_list(u"a:1;b:2;http=c:3")), u"b:2");
  EXPECT_EQ(select_proxy(u"https://h/", parse_proxy_list(u"http=c:3")), u"");
}

}  // namespace
}  // namespace libhttp

// The README's own examples, run as written: the first session, with the
// sending that follows it, goes through the component late-bound against the
// loopback service playing a small organization (only the service's address is
// swapped for the loopback one), and the shell lines that name a telemetry
// collector leave a value that the platform's registry reads back.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "organization.h"
#include "platform/objbase.h"
#include "platform/winreg.h"
#include "script_runner.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

std::string Readme() {
  std::ifstream in(std::filesystem::path(ZENDRA_TEST_DATA_DIR) / ".." / ".." / "README.md", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every fenced block of the README section under `heading`, in order, as one
// script.
std::string SectionScript(const std::string& markdown, const std::string& heading) {
  const std::size_t start = markdown.find(heading);
  if (start == std::string::npos) return {};
  const std::size_t end = markdown.find("\n## ", start + heading.size());
  const std::string section = markdown.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::string script;
  for (std::size_t at = 0;;) {
    const std::size_t open = section.find("\n```", at);
    const std::size_t body = open == std::string::npos ? open : section.find('\n', open + 1);
    const std::size_t close = body == std::string::npos ? body : section.find("\n```", body);
    if (close == std::string::npos) break;
    script += section.substr(body + 1, close - body);
    at = close + 4;
  }
  return script;
}

// Registers the component for the current user, as scripts/demo does.
class Registered : public ::testing::Test {
 protected:
  void SetUp() override {
    library = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library, "DllInstall"));
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
  }
  void TearDown() override {
    if (library) ::dlclose(library);
  }

  ztest::TemporaryPlatformHome home;
  void* library = nullptr;
};

using ReadmeSession = Registered;

TEST_F(ReadmeSession, TheFirstSessionAndItsSendingRunAsWritten) {
  const std::string block = SectionScript(Readme(), "## A first session");
  ASSERT_FALSE(block.empty()) << "README.md has no code block under \"## A first session\"";
  test_support::TestService service;
  std::vector<std::string> unanswered;
  demo::PlayOrganization(service, &unanswered);
  const std::regex serverUrl(R"re((\.ServerUrl\s*=\s*)"[^"]*")re");
  ASSERT_TRUE(std::regex_search(block, serverUrl)) << block;
  const std::string script = std::regex_replace(block, serverUrl, "$1\"" + service.url() + "\"");

  demo::ScriptRun run;
  try {
    run = demo::RunScript(script);
  } catch (const demo::ScriptError& e) {
    FAIL() << e.what();
  }
  const std::string content = "Q29udHJhY3QgTm8uIDE3IG9mIDAxLjAzLjIwMjQ=";  // kContractText in Base64
  EXPECT_EQ(run.messages, (std::vector<std::string>{
                              "ООО Ромашка, INN 6671000001: 11111111000000000000000000000001@edi.zendra.ru",
                              "Nonformalized Договор поставки № 17: Подписан контрагентом",
                              "contract.txt: " + content,
                              demo::kSentId,
                          }));
  EXPECT_EQ(unanswered, std::vector<std::string>{});

  // What the service was asked: the README's login, the search, the content.
  const auto signIn = service.requests("/V3/Authenticate?type=password");
  ASSERT_EQ(signIn.size(), 1u);
  EXPECT_NE(signIn[0].body.find("maria@example.org"), std::string::npos);
  EXPECT_NE(signIn[0].Header("Authorization").value_or("").find("your-client-id"), std::string::npos);

  // The sending, signed in by password: to the counteragent's test box, the
  // document goes unsigned and marked for the test signature.
  const auto posts = service.requests("/V3/PostMessage");
  ASSERT_EQ(posts.size(), 1u);
  Zendra::Api::Proto::Events::MessageToPost posted;
  ASSERT_TRUE(posted.ParseFromString(posts[0].body));
  EXPECT_EQ(posted.toboxid(), demo::kCounteragentBoxId);
  ASSERT_EQ(posted.documentattachments_size(), 1);
  const auto& signedContent = posted.documentattachments(0).signedcontent();
  EXPECT_TRUE(signedContent.signwithtestsignature());
  EXPECT_FALSE(signedContent.has_signature());
}

// The session cannot pass by accident: a call that fails, a name the object
// lacks or a statement the runner cannot read stops it with the line.
TEST_F(ReadmeSession, AFailedCallStopsTheSessionWithItsLine) {
  for (const char* script : {
           "Api = New COMObject(\"Zendra.Api.InvoiceApi\");\nApi.NoSuchMember();",
           "Api = New COMObject(\"Zendra.Api.InvoiceApi\");\nApi.ProxyMode = \"Sometimes\";",
           "Api = New COMObject(\"Zendra.Api.InvoiceApi\");\nApi.CreateConnectionByLogin(\"a\", \"b\");",
           "Api = New COMObject(\"Zendra.Api.InvoiceApi\");\nIf Api Then",
       }) {
    try {
      demo::RunScript(script);
      ADD_FAILURE() << script;
    } catch (const demo::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("line 2: ", 0), 0u) << e.what();
    }
  }
}

TEST_F(ReadmeSession, TheTelemetryLinesNameTheCollector) {
  const std::string block = demo::FencedBlockAfter(Readme(), "## Settings on disk");
  ASSERT_FALSE(block.empty());
  std::smatch url;
  ASSERT_TRUE(std::regex_search(block, url, std::regex(R"(url=(\S+))")));
  // The hive already holds the registration; the lines add to it.
  ASSERT_EQ(std::system(("/bin/sh -e -c '" + std::regex_replace(block, std::regex("'"), "'\\''") + "'").c_str()), 0);
  char16_t value[256] = {};
  DWORD size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Zendra\\AddInZendraAPI\\Telemetry", u"CollectorUrl",
                         RRF_RT_REG_SZ, nullptr, value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(zn1cutils::utf16_to_utf8(value), url[1].str());
  // The registration the hive held is still there.
  HKEY classes = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Classes\\Zendra.Api.InvoiceApi", 0, KEY_READ, &classes),
            ERROR_SUCCESS);
  if (classes) RegCloseKey(classes);
}

}  // namespace

// The project's demonstration, run by scripts/demo and in CI: the loopback
// service plays a small organization, and the session in demo.bsl runs
// through the component as the host runs a script. Each statement is printed
// as written, then what came back.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "organization.h"
#include "platform/objbase.h"
#include "script_runner.h"
#include "support/platform_home.h"
#include "support/test_service.h"

namespace {

TEST(Demo, ASessionThroughTheComponent) {
  // The platform home must exist before the component is loaded and registered.
  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  std::vector<std::string> unanswered;
  // Scripts every reply before the session starts; requests outside the script end up in
  // unanswered.
  demo::PlayOrganization(service, &unanswered);

  std::ifstream in(std::filesystem::path(ZENDRA_TEST_DATA_DIR) / "demo.bsl", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Swaps whatever quoted URL follows ".ServerUrl =" in the script for the loopback service's URL;
  // $1 keeps the assignment and its spacing.
  const std::string script = std::regex_replace(text.str(), std::regex(R"re((\.ServerUrl\s*=\s*)"[^"]*")re"),
                                                "$1\"" + service.url() + "\"");

  // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-script.
  void* library = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library, "DllInstall"));
  // Registration must succeed before the script can create the component's objects.
  ASSERT_EQ(install(TRUE, u"user"), S_OK);
  std::cout << "DllInstall(TRUE, \"user\"): the component's classes are registered for this user\n\n";
  demo::ScriptRun run;
  try {
    run = demo::RunScript(script, [](const std::string& statement, const std::string* result) {
      std::cout << statement << "\n";
      const std::size_t indent = statement.find_first_not_of(' ');
      // A blank statement gets no indent; a statement without a result prints only itself.
      if (result) std::cout << std::string(indent == std::string::npos ? 0 : indent, ' ') << "    = " << *result << "\n";
    });
  } catch (const demo::ScriptError& e) {
    // The failure is non-fatal, so the library is still closed and the checks below still run on
    // whatever messages were collected.
    ADD_FAILURE() << e.what();
  }
  ::dlclose(library);

  EXPECT_EQ(unanswered, std::vector<std::string>{});
  ASSERT_EQ(run.messages.size(), 13u);
  EXPECT_EQ(run.messages[1], "Login");
  EXPECT_EQ(run.messages[3], "1");
  EXPECT_EQ(run.messages[4], "ООО Ромашка, INN/KPP 6671000001/667101001");
  EXPECT_EQ(run.messages[8], "Nonformalized: Договор поставки № 17");
  EXPECT_EQ(run.messages[11], "1");
  EXPECT_EQ(run.messages[12], demo::kSentId);
  // Exactly one message is posted during the session.
  EXPECT_EQ(service.requests("/V3/PostMessage").size(), 1u);
}

}  // namespace

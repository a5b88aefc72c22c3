// The object-model reference in docs/: the committed page is what the
// generator makes of the current IDL and name tables, and every class it lists
// is created by its ProgID.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/zn1cutils/encoding.h"
#include "object_model.h"
#include "object_model_sources.h"
#include "platform/objbase.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"

namespace {

const std::filesystem::path kRoot = std::filesystem::path(ZENDRA_TEST_DATA_DIR) / ".." / "..";

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ObjectModelPage, TheCommittedPageIsWhatTheSourcesMake) {
  const std::string made = objref::Render(objref::ReadSources(kRoot.string()));
  const std::string committed = Read(kRoot / "docs" / "object-model.md");
  // Not EXPECT_EQ: a diff of two 3,000-line pages helps nobody.
  EXPECT_TRUE(made == committed)
      << "docs/object-model.md is out of date: run `cmake --build <build directory> --target object-model` "
         "and commit the page";
}

TEST(ObjectModelPage, ItNamesEveryInterfaceWithItsMembersAndTexts) {
  const std::string page = Read(kRoot / "docs" / "object-model.md");
  for (const char* line : {
           "| `Zendra.Api.InvoiceApi` | ZendraApiInvoiceApi | [`IZendraApiInvoiceApi`](#izendraapiinvoiceapi) |",
           "| `ProxyMode` | property |  | `BSTR` ([ProxyMode](#proxymode-texts)) |",
           "| `Name` | property, read-only |  | `BSTR` |",
           "| `GetDocumentById` | method | `DocumentId` `BSTR`; `with_external_id` `BOOL` (optional, default false) | "
           "[`IDocumentBase`](#idocumentbase) |",
           "`UseDefaultProxy`, `NoProxy`, `UseProxy`.",
       }) {
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
}

TEST(ObjectModelPage, TheDataFileNamesOnlyWhatExists) {
  objref::Sources sources = objref::ReadSources(kRoot.string());
  for (const char* bad : {"text IBox.NoSuchMember ProxyMode\n", "text IBox.Name NoSuchTable\n",
                          "text IBox.GetDocumentById(nope) ProxyMode\n", "class NoSuchClass No.Such\n", "junk\n"}) {
    objref::Sources broken = sources;
    broken.data += bad;
    EXPECT_THROW(objref::Render(broken), objref::Error) << bad;
  }
}

TEST(ObjectModelPage, EveryListedClassIsCreatedByItsProgId) {
  ztest::TemporaryPlatformHome home;
  void* library = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library, "DllInstall"));
  ASSERT_EQ(install(TRUE, u"user"), S_OK);
  for (const std::string& progId : objref::ProgIds(Read(kRoot / "tools" / "objref" / "object_model.txt"))) {
    ztest::LateBoundObject object;
    EXPECT_EQ(ztest::LateBoundObject::TryCreate(zn1cutils::utf8_to_utf16(progId), &object), S_OK) << progId;
  }
  ::dlclose(library);
}

}  // namespace

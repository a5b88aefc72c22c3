// The object-model reference in docs/: the committed page is what the
// generator makes of the current IDL and name tables, and every class it lists
// is created by its ProgID.

#include "object_model.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/zn1cutils/encoding.h"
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
           "| `GetDocumentById` | method | `DocumentId` `BSTR` (72 characters: the document's message id and entity "
           "id, "
           "two GUIDs written one after the other); `with_external_id` `BOOL` (optional, default false) | "
           "[`IDocumentBase`](#idocumentbase) |",
           "| `DocumentId` | property, read-only |  | `BSTR` (72 characters: the document's message id and entity "
           "id, two GUIDs written one after the other, as GetDocumentById takes it) |",
           "`UseDefaultProxy`, `NoProxy`, `UseProxy`.",
           // What collections and VARIANTs hold, an enumeration's texts included.
           "| `GetOrganizationList` | method |  | [`IValueCollection`](#ivaluecollection) of [`IBox`](#ibox) |",
           "| `Certificate` | property, read-only |  | `VARIANT`: [`ICertificateInfo`](#icertificateinfo) or empty |",
           "| `SupportedDocflows` | property, read-only |  | [`IValueCollection`](#ivaluecollection) of `BSTR` "
           "([DocflowType](#docflowtype-texts)) |",
           "| `ValidateContent` | method |  | [`IValueCollection`](#ivaluecollection), always empty |",
       }) {
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
}

// The data without its "holds" line for `key`, so that a test's own line for
// the member is the only one.
std::string WithoutHolds(std::string data, const std::string& key) {
  const std::size_t at = data.find("\nholds " + key + " ");
  if (at != std::string::npos) data.erase(at + 1, data.find('\n', at + 1) - at);
  return data;
}

TEST(ObjectModelPage, TheDataFileNamesOnlyWhatExists) {
  const objref::Sources sources = objref::ReadSources(kRoot.string());
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"text IBox.NoSuchMember ProxyMode", "no such member or argument"},
      {"text IBox.Name NoSuchTable", "no enumeration-name table"},
      {"text IBox.GetDocumentById(nope) ProxyMode", "no such member or argument"},
      {"class NoSuchClass No.Such", "which the IDL lacks"},
      {"junk", "expected"},
      // What a collection or a VARIANT holds: only interfaces the IDL has,
      // only members that give one, each once, in the line's syntax.
      {"holds INoSuchInterface.Items IBox", "no such interface"},
      {"holds IBox.NoSuchMember IBox", "no such member"},
      {"holds IBox.Name IBox", "neither a collection nor a VARIANT"},
      {"holds IBox.GetDocumentById IDocumentBase", "neither a collection nor a VARIANT"},
      {"holds IBox.SendFnsRegistrationMessage IBox", "gives nothing"},
      {"holds IBox.Certificate INoSuchInterface or empty", "INoSuchInterface is neither an interface of the IDL"},
      {"holds IBox.GetUsers collection of INoSuchItem", "INoSuchItem is neither an interface of the IDL"},
      {"holds IBox.GetUsers IOrganizationUser\nholds IBox.GetUsers IOrganizationUser", "listed twice"},
      {"holds IBox.GetUsers empty", "never empty"},
      {"holds IBox.Certificate nothing", "only a collection holds nothing"},
      {"holds IBox.GetUsers nothing or IBox", "only a collection holds nothing"},
      {"holds IBox.Certificate collection of empty", "a collection of empty"},
      {"holds IBox.Certificate ICertificateInfo empty", "joined by \"or\""},
      {"holds IBox.Certificate ICertificateInfo or", "joined by \"or\""},
      {"holds IBox.Certificate collection IBox", "collection of <item>"},
      {"holds IBox.Certificate", "expected"},
      {"holds IBox.Certificate ICertificateInfo;", "no note after it"},
      {"holds IBox.Certificate ICertificateInfo; a | b", "cannot hold"},
      // Notes go on an argument that exists, or on a result that is neither
      // a collection nor a VARIANT (whose "holds" line has the note).
      {"note IBox.GetDocumentById(nope) text", "no such member or argument"},
      {"note IBox.GetDocumentById(result) text", "no such member or argument"},
      {"note INoSuchInterface.GetDocumentById(DocumentId) text", "no such interface"},
      {"note IBox.NoSuchMember text", "no such member"},
      {"note IBox.SendFnsRegistrationMessage text", "gives nothing"},
      {"note IBox.Certificate text", "goes on its \"holds\" line"},
      {"note IBox.GetUsers text", "goes on its \"holds\" line"},
      {"note IBox.GetDocumentById", "expected"},
      {"note IBox.GetDocumentById(DocumentId) one | two", "cannot hold"},
      {"note IBox.GetDocumentById(DocumentId) again", "listed twice"},
  };
  for (const auto& c : cases) {
    objref::Sources broken = sources;
    const std::string line = c.line;
    if (line.rfind("holds ", 0) == 0) broken.data = WithoutHolds(broken.data, line.substr(6, line.find(' ', 6) - 6));
    broken.data += line + "\n";
    try {
      objref::Render(broken);
      ADD_FAILURE() << line;
    } catch (const objref::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << line << ": " << e.what();
    }
  }
}

// A member that gives a collection or a VARIANT cannot go without saying
// what it holds: the page would not say it either.
TEST(ObjectModelPage, EveryCollectionAndVariantResultSaysWhatItHolds) {
  const objref::Sources sources = objref::ReadSources(kRoot.string());
  for (const char* key : {"IBox.GetUsers", "IBox.Certificate", "IDepartment.Subdepartments"}) {
    objref::Sources broken = sources;
    broken.data = WithoutHolds(broken.data, key);
    ASSERT_NE(broken.data, sources.data) << key;
    try {
      objref::Render(broken);
      ADD_FAILURE() << key;
    } catch (const objref::Error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(" ") + key), std::string::npos) << e.what();
    }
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

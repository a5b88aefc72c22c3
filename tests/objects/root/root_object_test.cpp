// The root object as the host's scripts use it: created by ProgID and set
// up late-bound, by name.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/utils/string/transliteration.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/objbase.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"

namespace {

using ztest::CallResult;
using ztest::LateBoundObject;

// The error that enumeration-valued members and arguments return for a name they do not know. The
// tests below also check its description, which is the message, a newline and the refused text,
// and its source, which is the class and member name.
constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);

// Loads the component, registers it and creates one root object by ProgID for each test. A test
// that needs a second root object creates it the same way, once SetUp has registered the ProgID.
class RootObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load, so a library that cannot link fails here with
    // dlerror's text rather than partway through a test.
    library_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library_, "DllInstall"));
    // Registration has to come before Create, which finds the class through the ProgID. A failure
    // here stops the test before root_ is touched.
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
    root_ = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
    ASSERT_TRUE(root_);
  }
  void TearDown() override {
    // The root object is released before dlclose because its code lives in the library. Releasing
    // it after unloading would call into code that is no longer mapped.
    root_ = {};
    if (library_ != nullptr) ::dlclose(library_);
  }

  // Declared first, so it is built before SetUp runs and is destroyed after the library and root_.
  ztest::TemporaryPlatformHome home_;
  // Stays null when dlopen fails, so TearDown skips dlclose.
  void* library_ = nullptr;
  LateBoundObject root_;
};

// Pins each member's DISPID: a member that is renumbered fails here even when its name still
// resolves.
TEST_F(RootObject, MembersKeepTheirIds) {
  struct Member {
    const char16_t* name;
    DISPID id;
  };
  const Member members[] = {
      {u"ApiClientId", 0x60020000},
      {u"ServerUrl", 0x60020002},
      {u"ProxyMode", 0x60020004},
      {u"ProxySettings", 0x60020006},
      {u"AutoLogonPolicy", 0x60020007},
      {u"VerifySslCertificate", 0x60020009},
      {u"OneSConfiguration", 0x6002000b},
      {u"CreateConnectionByLogin", 0x6002000d},
      {u"CreateConnectionByCertificate2", 0x6002000e},
      {u"VerifyThatUserHasAccessToAnyBox", 0x6002000f},
      {u"GetPersonalCertificates", 0x60020010},
      {u"GetPersonalCertificate", 0x60020011},
      {u"TestConnection2", 0x60020012},
      {u"GetFullVersion", 0x60020013},
      {u"UpdateProxySettings", 0x60020014},
      {u"CreateConnectionByCertificate", 0x60020015},
      {u"TestConnection", 0x60020016},
      {u"GetVersion", 0x60020017},
      {u"HashData", 0x60020018},
      {u"HashFile", 0x60020019},
  };
  // Each name is looked up on its own, and a mismatch does not stop the loop, so one run reports
  // every moved id.
  for (const Member& member : members) {
    DISPID id = 0;
    EXPECT_EQ(root_.IdOf(member.name, &id), S_OK);
    // The name is narrowed one unit at a time into the failure message; this works because every
    // name in the table is ASCII.
    EXPECT_EQ(id, member.id) << std::string(member.name, member.name + std::char_traits<char16_t>::length(member.name));
  }
}

// These are read before anything is written: both texts start empty, the two enumerations start at
// UseDefaultProxy and Default, and certificate checking starts on.
TEST_F(RootObject, NewObjectHasTheDefaults) {
  EXPECT_EQ(root_.Get(u"ApiClientId").Text(), u"");
  EXPECT_EQ(root_.Get(u"ServerUrl").Text(), u"");
  EXPECT_EQ(root_.Get(u"ProxyMode").Text(), u"UseDefaultProxy");
  EXPECT_EQ(root_.Get(u"AutoLogonPolicy").Text(), u"Default");
  const CallResult verify = root_.Get(u"VerifySslCertificate");
  // The flag comes back as a real VT_BOOL, not as text or a number.
  EXPECT_EQ(verify.vt(), VT_BOOL);
  EXPECT_EQ(verify.value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(root_.Get(u"OneSConfiguration").Text(), u"");
}

// Each setting is written and then read at once, so a row sees the rows before it: ProxyMode goes
// UseProxy then NoProxy, and AutoLogonPolicy goes High, Default, Medium.
TEST_F(RootObject, EverySettingReadsBack) {
  const std::u16string configuration = u"Бухгалтерия предприятия";
  struct Setting {
    const char16_t* name;
    std::u16string value;
    std::u16string read;
  };
  // The third column is what reading gives back; only the OneSConfiguration row differs from what
  // was written, being the UTF-8 transliteration turned back into UTF-16.
  const Setting settings[] = {
      {u"ApiClientId", u"client-Ω-1", u"client-Ω-1"},
      {u"ServerUrl", u"https://api.example:8443/", u"https://api.example:8443/"},
      {u"ProxyMode", u"UseProxy", u"UseProxy"},
      {u"ProxyMode", u"NoProxy", u"NoProxy"},
      {u"AutoLogonPolicy", u"High", u"High"},
      {u"AutoLogonPolicy", u"Default", u"Default"},
      {u"AutoLogonPolicy", u"Medium", u"Medium"},
      {u"OneSConfiguration", configuration,
       zn1cutils::utf8_to_utf16(core::utils::string::Transliterate(configuration))},
  };
  // The write is an ASSERT because a failed write would make the read comparison meaningless.
  for (const Setting& setting : settings) {
    ASSERT_TRUE(root_.Put(setting.name, setting.value).ok());
    EXPECT_EQ(root_.Get(setting.name).Text(), setting.read);
  }
  // The configuration name is kept only in its transliterated form, so the Cyrillic text that was
  // written never reads back as it was.
  EXPECT_NE(root_.Get(u"OneSConfiguration").Text(), configuration);
  // The bool overload of Put sends a VT_BOOL, and reading it back gives VARIANT_FALSE.
  ASSERT_TRUE(root_.Put(u"VerifySslCertificate", false).ok());
  EXPECT_EQ(root_.Get(u"VerifySslCertificate").value.boolVal, VARIANT_FALSE);
}

// The client id and the server URL read back as the host wrote them,
// embedded NULs included; a text that is not UTF-16 is refused and the
// property keeps what it had.
TEST_F(RootObject, TextSettingsReadBackExactlyOrKeepTheirValue) {
  // The explicit length keeps the NUL and the Ω after it: "client" is six units, then the NUL,
  // then Ω, eight in all. Built from the pointer alone, the string would stop at six.
  const std::u16string withNul(u"client\0Ω", 8);
  // A high surrogate with no low surrogate after it, so the text is not valid UTF-16.
  const std::u16string loneSurrogate(u"id-\xD800");
  for (const char16_t* name : {u"ApiClientId", u"ServerUrl"}) {
    ASSERT_TRUE(root_.Put(name, withNul).ok());
    EXPECT_EQ(root_.Get(name).Text(), withNul);
    EXPECT_FALSE(root_.Put(name, loneSurrogate).ok());
    EXPECT_EQ(root_.Get(name).Text(), withNul);
    ASSERT_TRUE(root_.Put(name, u"").ok());
    // An empty text still comes back as a non-null BSTR of length zero, not as a null BSTR or
    // VT_EMPTY.
    const CallResult empty = root_.Get(name);
    EXPECT_EQ(empty.vt(), VT_BSTR);
    EXPECT_NE(empty.value.bstrVal, nullptr);
    EXPECT_EQ(empty.Text(), u"");
  }
}

// Enumeration names are matched exactly, case included: "noproxy" is refused even though NoProxy
// is accepted.
TEST_F(RootObject, UnknownNamesFailAndChangeNothing) {
  ASSERT_TRUE(root_.Put(u"ProxyMode", u"UseProxy").ok());
  const CallResult lower = root_.Put(u"ProxyMode", u"noproxy");
  EXPECT_EQ(lower.error(), kUnsupportedEnumValue);
  EXPECT_EQ(lower.description, u"Неверное значение перечисления\nnoproxy");
  EXPECT_EQ(lower.source, u"ZendraApiInvoiceApi.ProxyMode");
  EXPECT_EQ(root_.Get(u"ProxyMode").Text(), u"UseProxy");

  // With an empty value, the description is the message alone, with no newline and nothing after
  // it.
  const CallResult empty = root_.Put(u"AutoLogonPolicy", u"");
  EXPECT_EQ(empty.error(), kUnsupportedEnumValue);
  EXPECT_EQ(empty.description, u"Неверное значение перечисления");
  // The refused write leaves the value that was set at creation.
  EXPECT_EQ(root_.Get(u"AutoLogonPolicy").Text(), u"Default");
}

// Each read of ProxySettings gives a new wrapper, yet all wrappers of one root object read and
// write the same settings.
TEST_F(RootObject, ProxySettingsShowTheRootObjectsOwnSettings) {
  const LateBoundObject before = root_.Get(u"ProxySettings").Object();
  ASSERT_TRUE(before);
  ASSERT_TRUE(root_.Put(u"ProxyMode", u"UseProxy").ok());
  ASSERT_TRUE(before.Put(u"Url", u"http://proxy.local:3128").ok());
  ASSERT_TRUE(before.Put(u"Login", u"пользователь").ok());
  ASSERT_TRUE(before.Put(u"Password", u"p@ss word").ok());

  const LateBoundObject after = root_.Get(u"ProxySettings").Object();
  ASSERT_TRUE(after);
  // These are different objects over the same data: what was written through before reads back
  // through after.
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(after.Get(u"Url").Text(), u"http://proxy.local:3128");
  EXPECT_EQ(after.Get(u"Login").Text(), u"пользователь");
  EXPECT_EQ(after.Get(u"Password").Text(), u"p@ss word");
  EXPECT_EQ(root_.Get(u"ProxyMode").Text(), u"UseProxy");

  // A URL ends at its first NUL; nothing is checked.
  ASSERT_TRUE(after.Put(u"Url", std::u16string(u"http://a\0b", 10)).ok());
  EXPECT_EQ(before.Get(u"Url").Text(), u"http://a");
  ASSERT_TRUE(after.Put(u"Login", u"").ok());
  EXPECT_EQ(before.Get(u"Login").Text(), u"");

  // Another root object has settings of its own.
  const LateBoundObject other = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
  // Reads the other object's settings straight through the chain; the password is empty because
  // nothing was written to them.
  EXPECT_EQ(other.Get(u"ProxySettings").Object().Get(u"Password").Text(), u"");
  EXPECT_EQ(other.Get(u"ProxyMode").Text(), u"UseDefaultProxy");

  // The settings live while a proxy-settings object holds them.
  root_ = {};
  EXPECT_EQ(after.Get(u"Password").Text(), u"p@ss word");
}

// Each argument below is either an IDispatch that is not a connection or no object at all, and
// each call is refused.
TEST_F(RootObject, UpdateProxySettingsTakesOnlyConnectionsOfThisComponent) {
  const LateBoundObject other_root = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
  // A root object of the same component is still not a connection.
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {other_root}).ok());
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {root_.Get(u"ProxySettings").Object()}).ok());
  // A null dispatch pointer fails too.
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {static_cast<IDispatch*>(nullptr)}).ok());
}

// Both texts are fixed; the full version puts its prefix before the same version number.
TEST_F(RootObject, VersionsAreConstantTexts) {
  EXPECT_EQ(root_.Call(u"GetVersion").Text(), u"5.52.4.991");
  EXPECT_EQ(root_.Call(u"GetFullVersion").Text(), u"AddIn x86 5.52.4.991");
}

// Digests come back as lowercase hexadecimal text. A text value is hashed as its UTF-8 bytes, so
// the six Cyrillic letters of "Привет" are twelve bytes.
TEST_F(RootObject, HashDataDigestsTextAsUtf8AndNumbersAsDoubles) {
  const std::u16string sha256OfAbc = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  struct Case {
    const char16_t* type;
    ztest::Arg value;
    std::u16string digest;
  };
  // The MD5 row hashes zero bytes and still gives a digest, unlike HashFile on an empty file
  // further down.
  const Case cases[] = {
      {u"SHA256", u"abc", sha256OfAbc},
      {u"MD5", u"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {u"SHA1", u"abc", u"a9993e364706816aba3e25717850c26c9cd0d89d"},
      {u"SHA512", u"abc",
       u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643c"
       u"e80e2a9ac94fa54ca49f"},
      {u"SHA256", u"Привет", u"dd679c0b9fd408a04148aa7d30c9df393f67b7227f65693fffe0ed6d0f0ade59"},
  };
  for (const Case& c : cases) {
    // The brace list passes the algorithm name and the value as two VARIANT arguments.
    const CallResult result = root_.Call(u"HashData", {c.type, c.value});
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.Text(), c.digest) << std::string(c.type, c.type + 6);
  }
  // A number is the eight bytes of its double: 00 00 00 00 00 00 45 40.
  const std::u16string of42 = root_.Call(u"HashData", {u"MD5", 42}).Text();
  EXPECT_EQ(of42, u"5b21934dfd6160188b79a9f311acedb8");
  EXPECT_EQ(root_.Call(u"HashData", {u"MD5", 42.0}).Text(), of42);
  EXPECT_NE(root_.Call(u"HashData", {u"MD5", u"42"}).Text(), of42);
}

// The algorithm name is checked before the value's type: when both are wrong, the name error is
// the one returned.
TEST_F(RootObject, HashDataRefusesUnknownNamesFirstAndUnsupportedValues) {
  const CallResult lower = root_.Call(u"HashData", {u"sha256", true});
  EXPECT_EQ(lower.error(), kUnsupportedEnumValue);
  EXPECT_EQ(lower.description, u"Неверное значение перечисления\nsha256");
  EXPECT_EQ(lower.source, u"ZendraApiInvoiceApi.HashData");

  // A correct name with a boolean value fails with a type error whose description names the
  // argument's VARTYPE.
  const CallResult boolean = root_.Call(u"HashData", {u"SHA256", true});
  EXPECT_EQ(boolean.error(), static_cast<HRESULT>(0x800406B4u));
  EXPECT_EQ(boolean.description, u"Неверный тип варианты\nUnexpected VT_VARIANT: 11");
}

// HashFile digests the file's bytes, so a file holding the three bytes "abc" gives the same SHA256
// as HashData of "abc".
TEST_F(RootObject, HashFileDigestsTheWholeFile) {
  const std::filesystem::path dir = home_.path() / "hash";  // goes with the home
  std::filesystem::create_directories(dir);
  // A Cyrillic file name, so the path has to reach the file system intact from UTF-16.
  const std::filesystem::path full = dir / "файл.txt";
  const std::filesystem::path empty = dir / "empty";
  { std::ofstream(full, std::ios::binary) << "abc"; }
  { std::ofstream(empty, std::ios::binary); }

  EXPECT_EQ(root_.Call(u"HashFile", {u"SHA256", full.u16string()}).Text(),
            u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An empty file succeeds with an empty text, not with the zero-byte digest that HashData
  // returns.
  const CallResult nothing = root_.Call(u"HashFile", {u"SHA256", empty.u16string()});
  ASSERT_TRUE(nothing.ok()) << nothing;
  EXPECT_EQ(nothing.Text(), u"");

  // A missing file fails, and the path appears in the description.
  const CallResult missing = root_.Call(u"HashFile", {u"SHA256", (dir / "missing").u16string()});
  EXPECT_EQ(missing.error(), static_cast<HRESULT>(0x800405E8u));
  EXPECT_NE(missing.description.find(u"missing"), std::u16string::npos) << missing;
  // The name is checked before the file is touched.
  EXPECT_EQ(root_.Call(u"HashFile", {u"sha1", (dir / "missing").u16string()}).error(), kUnsupportedEnumValue);
}

// A refused connection is a normal negative answer from both probes, not an error.
TEST_F(RootObject, ProbesOfAClosedPortFailQuietly) {
  // Holds a port that refuses connections for as long as the test runs.
  const test_support::RefusedPort refused;
  ASSERT_TRUE(root_.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(refused.url())).ok());
  const CallResult probe = root_.Call(u"TestConnection");
  ASSERT_TRUE(probe.ok()) << probe;
  EXPECT_FALSE(probe.Bool());

  // TestConnection2 returns an object that carries the outcome and an error text.
  const LateBoundObject result = root_.Call(u"TestConnection2").Object();
  ASSERT_TRUE(result);
  // ConnectionSuccess is a number, and zero means failure.
  EXPECT_EQ(result.Get(u"ConnectionSuccess").Long(), 0);
  EXPECT_NE(result.Get(u"ErrorText").Text(), u"");
  DISPID id = 0;
  // The result object's ErrorText id is pinned in the same way as the root members' ids.
  EXPECT_EQ(result.IdOf(u"ErrorText", &id), S_OK);
  EXPECT_EQ(id, 0x60020001);
}

// The probe target is GET /GetOrganizationsByInnKpp; a bare 200 with no body counts as success for
// both probes.
TEST_F(RootObject, AProbeThatGets200Succeeds) {
  test_support::TestService service;
  service.Script("GET", "/GetOrganizationsByInnKpp", test_support::Reply::With(200));
  ASSERT_TRUE(root_.Put(u"ServerUrl", zn1cutils::utf8_to_utf16(service.url())).ok());
  EXPECT_TRUE(root_.Call(u"TestConnection").Bool());
  const LateBoundObject result = root_.Call(u"TestConnection2").Object();
  const CallResult success = result.Get(u"ConnectionSuccess");
  // Success is a VT_I4 holding -1, the VARIANT_TRUE value, rather than a VT_BOOL.
  EXPECT_EQ(success.vt(), VT_I4);
  EXPECT_EQ(success.value.lVal, -1);
  EXPECT_EQ(result.Get(u"ErrorText").Text(), u"");
}

// An address that would not go out over http or https signs in nowhere: the
// password never leaves on a plain connection it was not meant for.
TEST_F(RootObject, AServerUrlWithoutHttpOrHttpsSendsNothing) {
  test_support::TestService service;
  service.Script("POST", "/V3/Authenticate", test_support::Reply::With(200, "token"));
  // Built with no scheme, so each case can put its own in front, or none.
  const std::u16string authority = u"127.0.0.1:" + zn1cutils::utf8_to_utf16(std::to_string(service.port()));
  struct Case {
    std::u16string url;
    std::u16string description;
  } cases[] = {
      {authority, u"LIBHTTP[0x0000001F] base address must begin with http:// or https://"},
      {u"http:/" + authority, u"LIBHTTP[0x0000001F] base address must begin with http:// or https://"},
      {u"ftp://" + authority, u"LIBHTTP[0x0000001F] base address scheme must be http or https"},
      {u"file://" + authority + u"/x", u"LIBHTTP[0x0000001F] base address scheme must be http or https"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zn1cutils::utf16_to_utf8(c.url));
    // Setting the URL is accepted; the check comes only when a connection is made.
    ASSERT_TRUE(root_.Put(u"ServerUrl", c.url).ok());
    const CallResult login = root_.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
    // Every case fails with the same code, and only the description tells them apart.
    EXPECT_EQ(login.error(), static_cast<HRESULT>(0x800405E8u));
    EXPECT_EQ(login.description, c.description) << login;
  }
  // Checked after all four cases: not one request reached the service, Authenticate included.
  EXPECT_EQ(service.request_count(), 0u);
  // The scheme is read without regard to case.
  ASSERT_TRUE(root_.Put(u"ServerUrl", u"HTTP://" + authority).ok());
  // The result is ignored; all that matters is that the Authenticate request went out.
  root_.Call(u"CreateConnectionByLogin", {u"иванов", u"пароль"});
  EXPECT_EQ(service.requests("/V3/Authenticate").size(), 1u);
}

// One certificate is placed in the user's personal store and one in the machine's, each with its
// own common name, so the name read back shows which store answered.
TEST_F(RootObject, PersonalCertificatesComeFromTheChosenStore) {
  ztest::TestCa ca;
  const ztest::IssuedCertificate mine = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Пользователь"}}));
  const ztest::IssuedCertificate machine = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Машина"}}));
  ztest::Install(mine, ztest::StoreLocation::User);
  ztest::Install(machine, ztest::StoreLocation::Machine);

  // With no argument the user's store is listed; an argument of false selects the machine store.
  const LateBoundObject user = root_.Call(u"GetPersonalCertificates").Object();
  ASSERT_EQ(user.Get(u"Count").Long(), 1);
  // With a Count of one, index 0 is the only item.
  EXPECT_EQ(user.Call(u"GetItem", {0}).Object().Get(u"Name").Text(), u"Пользователь");
  const LateBoundObject local = root_.Call(u"GetPersonalCertificates", {false}).Object();
  ASSERT_EQ(local.Get(u"Count").Long(), 1);
  EXPECT_EQ(local.Call(u"GetItem", {0}).Object().Get(u"Name").Text(), u"Машина");

  // By thumbprint: the user's store first, then the machine's.
  EXPECT_EQ(root_.Call(u"GetPersonalCertificate", {zn1cutils::utf8_to_utf16(machine.thumbprint)})
                .Object()
                .Get(u"Name")
                .Text(),
            u"Машина");
  // A thumbprint that no store holds fails the same way, with the same description, in each of
  // these three members.
  for (const char16_t* member :
       {u"GetPersonalCertificate", u"CreateConnectionByCertificate", u"VerifyThatUserHasAccessToAnyBox"}) {
    const CallResult missing = root_.Call(member, {u"00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"});
    EXPECT_EQ(missing.error(), static_cast<HRESULT>(0x800405E8u));
    EXPECT_EQ(missing.description, u"##302[Ошибка CryptoPro]Не найден сертификат") << missing;
  }
  // Passing the integer 1 fails with a code of its own, different from the not-found code above.
  EXPECT_EQ(root_.Call(u"CreateConnectionByCertificate2", {1}).error(), static_cast<HRESULT>(0x800406B5u));
}

}  // namespace

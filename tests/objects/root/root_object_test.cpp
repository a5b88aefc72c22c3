// The root object as the host's scripts use it: created by ProgID and set
// up late-bound, by name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/utils/string/transliteration.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/objbase.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"

namespace {

using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);

class RootObject : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::dlsym(library_, "DllInstall"));
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
    root_ = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
    ASSERT_TRUE(root_);
  }
  void TearDown() override {
    root_ = {};
    if (library_ != nullptr) ::dlclose(library_);
  }

  ztest::TemporaryPlatformHome home_;
  void* library_ = nullptr;
  LateBoundObject root_;
};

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
  for (const Member& member : members) {
    DISPID id = 0;
    EXPECT_EQ(root_.IdOf(member.name, &id), S_OK);
    EXPECT_EQ(id, member.id) << std::string(member.name, member.name + std::char_traits<char16_t>::length(member.name));
  }
}

TEST_F(RootObject, NewObjectHasTheDefaults) {
  EXPECT_EQ(root_.Get(u"ApiClientId").Text(), u"");
  EXPECT_EQ(root_.Get(u"ServerUrl").Text(), u"");
  EXPECT_EQ(root_.Get(u"ProxyMode").Text(), u"UseDefaultProxy");
  EXPECT_EQ(root_.Get(u"AutoLogonPolicy").Text(), u"Default");
  const CallResult verify = root_.Get(u"VerifySslCertificate");
  EXPECT_EQ(verify.vt(), VT_BOOL);
  EXPECT_EQ(verify.value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(root_.Get(u"OneSConfiguration").Text(), u"");
}

TEST_F(RootObject, EverySettingReadsBack) {
  const std::u16string configuration = u"Бухгалтерия предприятия";
  struct Setting {
    const char16_t* name;
    std::u16string value;
    std::u16string read;
  };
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
  for (const Setting& setting : settings) {
    ASSERT_TRUE(root_.Put(setting.name, setting.value).ok());
    EXPECT_EQ(root_.Get(setting.name).Text(), setting.read);
  }
  EXPECT_NE(root_.Get(u"OneSConfiguration").Text(), configuration);
  ASSERT_TRUE(root_.Put(u"VerifySslCertificate", false).ok());
  EXPECT_EQ(root_.Get(u"VerifySslCertificate").value.boolVal, VARIANT_FALSE);
}

TEST_F(RootObject, UnknownNamesFailAndChangeNothing) {
  ASSERT_TRUE(root_.Put(u"ProxyMode", u"UseProxy").ok());
  const CallResult lower = root_.Put(u"ProxyMode", u"noproxy");
  EXPECT_EQ(lower.error(), kUnsupportedEnumValue);
  EXPECT_EQ(lower.description, u"Неверное значение перечисления\nnoproxy");
  EXPECT_EQ(lower.source, u"ZendraApiInvoiceApi.ProxyMode");
  EXPECT_EQ(root_.Get(u"ProxyMode").Text(), u"UseProxy");

  const CallResult empty = root_.Put(u"AutoLogonPolicy", u"");
  EXPECT_EQ(empty.error(), kUnsupportedEnumValue);
  EXPECT_EQ(empty.description, u"Неверное значение перечисления");
  EXPECT_EQ(root_.Get(u"AutoLogonPolicy").Text(), u"Default");
}

TEST_F(RootObject, ProxySettingsShowTheRootObjectsOwnSettings) {
  const LateBoundObject before = root_.Get(u"ProxySettings").Object();
  ASSERT_TRUE(before);
  ASSERT_TRUE(root_.Put(u"ProxyMode", u"UseProxy").ok());
  ASSERT_TRUE(before.Put(u"Url", u"http://proxy.local:3128").ok());
  ASSERT_TRUE(before.Put(u"Login", u"пользователь").ok());
  ASSERT_TRUE(before.Put(u"Password", u"p@ss word").ok());

  const LateBoundObject after = root_.Get(u"ProxySettings").Object();
  ASSERT_TRUE(after);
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
  EXPECT_EQ(other.Get(u"ProxySettings").Object().Get(u"Password").Text(), u"");
  EXPECT_EQ(other.Get(u"ProxyMode").Text(), u"UseDefaultProxy");

  // The settings live while a proxy-settings object holds them.
  root_ = {};
  EXPECT_EQ(after.Get(u"Password").Text(), u"p@ss word");
}

TEST_F(RootObject, UpdateProxySettingsTakesOnlyConnectionsOfThisComponent) {
  const LateBoundObject other_root = LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {other_root}).ok());
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {root_.Get(u"ProxySettings").Object()}).ok());
  EXPECT_FALSE(root_.Call(u"UpdateProxySettings", {static_cast<IDispatch*>(nullptr)}).ok());
}

TEST_F(RootObject, MembersThatNeedTheApiClientSayThatTheyAreNotThereYet) {
  struct Call {
    const char16_t* name;
    std::vector<ztest::Arg> args;
  };
  const Call calls[] = {
      {u"CreateConnectionByLogin", {u"login", u"password"}},
      {u"CreateConnectionByCertificate", {u"0011"}},
      {u"CreateConnectionByCertificate2", {1}},
      {u"VerifyThatUserHasAccessToAnyBox", {u"0011"}},
      {u"GetPersonalCertificates", {}},
      {u"GetPersonalCertificate", {u"0011"}},
      {u"TestConnection", {}},
      {u"TestConnection2", {}},
      {u"GetVersion", {}},
      {u"GetFullVersion", {}},
      {u"HashData", {u"SHA256", u"abc"}},
      {u"HashFile", {u"SHA256", u"/dev/null"}},
  };
  for (const Call& call : calls) {
    const CallResult result = root_.Call(call.name, call.args);
    EXPECT_EQ(result.error(), E_NOTIMPL) << result;
    EXPECT_NE(result.description.find(call.name), std::u16string::npos) << result;
  }
}

}  // namespace

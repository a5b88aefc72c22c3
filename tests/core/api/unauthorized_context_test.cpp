#include "core/api/unauthorized_context.h"

#include <gtest/gtest.h>

namespace {

using core::zendra::api::UnauthorizedContext;

TEST(UnauthorizedContext, StartsFromDefaultsOfItsOwn) {
  UnauthorizedContext context;
  EXPECT_EQ(context.GetApiClientId(), "");
  EXPECT_EQ(context.GetServerUrl(), "");
  const auto& settings = context.GetSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings.use_count(), 1);
  const auto proxy = settings->GetProxySettings();
  EXPECT_EQ(proxy.access_type, 0);
  EXPECT_EQ(proxy.proxy, u"");
  EXPECT_EQ(proxy.user, "");
  EXPECT_TRUE(settings->GetVerifySslCertificate());
  EXPECT_EQ(settings->GetAutoLogonPolicy(), -1);
  EXPECT_EQ(settings->GetOneSConfiguration(), "");

  UnauthorizedContext other;
  EXPECT_NE(other.GetSettings(), settings);
}

TEST(UnauthorizedContext, KeepsWhatItIsGivenUnchecked) {
  UnauthorizedContext context;
  context.SetApiClientId("not a guid");
  context.SetServerUrl("::bad url::");
  EXPECT_EQ(context.GetApiClientId(), "not a guid");
  EXPECT_EQ(context.GetServerUrl(), "::bad url::");
}

}  // namespace

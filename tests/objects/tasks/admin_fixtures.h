/*
 * Builds, in one constructor, what each administration test needs, in a fixed order: a scripted
 * login and employee reply on the loopback service, the box opened through that login, a fresh
 * root object, and two certificates from one test CA installed in the user's and the machine's
 * stores. Tests then reach certificates only through View, which asks the root for its
 * personal-certificate view by thumbprint. They check the traffic through Sent, which filters what
 * the service received by path prefix. The temporary home and the service are declared first, so
 * they exist before the constructor body uses them and outlive the box and root when the fixture
 * is destroyed.
 */
#pragma once

// What the administration and signer tests share: a login session's box on
// the loopback service (its employee an administrator or not), the root
// object for certificate views, and personal certificates in the user's and
// the machine's "MY" stores.

#include <string>
#include <vector>

#include "foundation/zn1cutils/encoding.h"
#include "objects/root/zendra_api_invoice_api.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "tests/core/api/info/fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace admin_test {

inline constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";  // views_test::Organization()'s box
inline constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);
inline constexpr HRESULT kCertEmpty = static_cast<HRESULT>(0x80040390u);
inline constexpr HRESULT kUnsupportedTitle = static_cast<HRESULT>(0x80040521u);
inline constexpr HRESULT kNotAdmin = static_cast<HRESULT>(0x80040522u);
inline constexpr HRESULT kBadEnum = static_cast<HRESULT>(0x800405F8u);
inline constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x800406B2u);
inline constexpr HRESULT kInterfaceCast = static_cast<HRESULT>(0x800406B5u);

// Turns UTF-8 test text, such as a certificate's thumbprint, into the UTF-16 that the late-bound
// calls take as arguments.
inline std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }

class Session {
 public:
  explicit Session(bool administrator = false) {
    views_test::ScriptLoginSession(service);
    // Scripted before the box is opened, so any request for /GetMyEmployee is answered with this
    // employee; the administrator flag is what decides later whether the box hands out admin
    // tools.
    service.Script("GET", "/GetMyEmployee",
                   test_support::Reply::With(
                       200, reference_data_test::EmployeeMessage("user-1", administrator).SerializeAsString()));
    box = views_test::OpenBoxByLogin(service);
    auto [itf, object] = CZendraApiInvoiceApi::CreateInstance();
    // Only the interface pointer is wrapped for late-bound calls; every test's certificate views
    // come from this root.
    root = ztest::LateBoundObject(itf.p);
    user = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Пользователь"}}));
    machine = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Машина"}}));
    // One certificate goes in each store, so tests can show that the root finds personal
    // certificates in the user's store and in the machine's store alike.
    ztest::Install(user, ztest::StoreLocation::User);
    ztest::Install(machine, ztest::StoreLocation::Machine);
  }

  // The host's view of a personal certificate.
  ztest::LateBoundObject View(const ztest::IssuedCertificate& certificate) const {
    const ztest::CallResult found = root.Call(u"GetPersonalCertificate", {U16(certificate.thumbprint)});
    // EXPECT rather than ASSERT, so a failed lookup is reported and the caller gets back the empty
    // object that the failed call holds.
    EXPECT_TRUE(found.ok()) << found;
    return found.Object();
  }

  std::vector<test_support::Received> Sent(const std::string& path) const {
    std::vector<test_support::Received> sent;
    for (const auto& request : service.requests())
      if (request.target.rfind(path, 0) == 0) sent.push_back(request);
    return sent;
  }

  ztest::TemporaryPlatformHome home;
  test_support::TestService service;
  ztest::LateBoundObject box;
  ztest::LateBoundObject root;
  ztest::TestCa ca;
  ztest::IssuedCertificate user;
  ztest::IssuedCertificate machine;
};

}  // namespace admin_test

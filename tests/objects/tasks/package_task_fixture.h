/*
 * Sets up a gtest fixture that installs a certificate issued by a test CA in the user store and
 * scripts a loopback service for the document-type catalogue, box lookups and message posts. It
 * then creates task objects late-bound from a box whose context is authorized with that
 * certificate. Members are built in declaration order, so ca exists before issued calls Issue on
 * it, and the service exists before the constructor body registers handlers that use its URL.
 * Tests write input files into the temporary home, count requests by target prefix and decode the
 * last posted message.
 */
#pragma once

// A box of a certificate session over the loopback service, for the package
// send tasks' document tests: a catalogue of the given types (function
// "default", version "v1"), the own box and kOtherBox, and a PostMessage
// that answers with an empty message. Files go to the test's home.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "objects/session/box.h"
#include "package_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/late_bound_host.h"
#include "support/platform_home.h"
#include "support/test_service.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace package_task_test {

using package_fixtures::kOtherBox;
using posting_fixtures::kOwnBox;
using test_support::Reply;

// Widens each byte to one char16_t, so the result is exact only for ASCII text; a multi-byte UTF-8
// sequence becomes several separate code units.
inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class PackageTaskTest : public ::testing::Test {
 protected:
  // An empty xsdPath gives the catalogue an empty XSD address. Otherwise the path is appended to
  // the service URL, so "/a.xsd" is served as service.url() + "/a.xsd".
  explicit PackageTaskTest(const std::vector<std::string>& types, const std::string& xsdPath = {}) {
    ztest::Install(issued, ztest::StoreLocation::User);
    service.Script("GET", "/V2/GetDocumentTypes",
                   Reply::With(200, package_fixtures::Catalogue({}, types,
                                                                xsdPath.empty() ? "" : service.url() + xsdPath)));
    // The box answered is chosen by whether the request target contains kOtherBox; any other
    // target, including one with no box id, is served the own box.
    service.Handle("GET", "/GetBox", [](const test_support::Received& request, std::size_t) {
      const bool other = request.target.find(kOtherBox) != std::string::npos;
      return Reply::With(200, package_fixtures::ServedBox(other ? kOtherBox : kOwnBox, false));
    });
    service.Script("POST", "/V3/PostMessage",
                   Reply::With(200, fixtures::MessageBuilder().Build()->SerializeAsString()));
  }

  // Builds a fresh HTTP client aimed at the loopback service and a box context authorized by the
  // installed certificate, found again by its thumbprint, then calls the named factory on the
  // wrapped box. A failed call is only a non-fatal failure, and its Object() is still returned.
  ztest::LateBoundObject NewTask(const char16_t* factory) {
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    auto context = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(client),
        core::zendra::api::info::AuthorizedContextInfo(core::zendra::api::info::UnauthorizedContextInfo(), "token",
                                                       core::utils::crypto::FindPersonalCertificate(issued.thumbprint)),
        posting_fixtures::MakeBox(), core::zendra::api::info::BoxContextInfo::kLocalEmployee);
    ATL::CComPtr<IBox> box = CBox::Wrap(std::move(context));
    const ztest::CallResult task = ztest::LateBoundObject(box.p).Call(factory);
    EXPECT_TRUE(task.ok()) << task;
    return task.Object();
  }

  // A file of `content` in the test's home directory.
  std::u16string File(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::path(home.path()) / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed back.
    std::ofstream(path, std::ios::binary) << content;
    return U16(path.string());
  }

  std::size_t Count(std::string_view prefix) const {
    std::size_t count = 0;
    // rfind(prefix, 0) == 0 is a starts-with test, so a prefix also counts longer targets that
    // begin with it; "/V3/PostMessage" would match "/V3/PostMessagePatch" too.
    for (const auto& request : service.requests()) count += request.target.rfind(prefix, 0) == 0;
    return count;
  }

  // The last message posted.
  Zendra::Api::Proto::Events::MessageToPost Posted() const {
    Zendra::Api::Proto::Events::MessageToPost posted;
    // Uses the same starts-with match as Count.
    for (const auto& request : service.requests())
      if (request.target.rfind("/V3/PostMessage", 0) == 0) {
        // ParseFromString clears the message before parsing, so each matching request replaces the
        // previous one and the last post wins; with no post, an empty message is returned.
        EXPECT_TRUE(posted.ParseFromString(request.body));
      }
    return posted;
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Seller"}}));
  test_support::TestService service;
};

}  // namespace package_task_test

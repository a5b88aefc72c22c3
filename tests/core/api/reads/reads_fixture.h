/*
 * Builds a box context wired to the loopback test service, and reads the query part of request
 * targets so tests can check what was sent. OpenBox points a new HTTP client at the service URL
 * and wraps an organization fixture that holds kBox. Query and HasKey both look only at the text
 * after the first '?'.
 */
#pragma once

// A box context over the loopback test service, opened with a local
// administrator so that it sends nothing by itself.

#include <memory>
#include <string>
#include <string_view>

#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/domain/box/box.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/common.pb.h"

namespace reads {

inline constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
inline constexpr char kOrg[] = "aaaaaaaa-0000-0000-0000-000000000000";

// Each call creates its own settings object, client and Api, all pointed at the same service.
inline std::shared_ptr<core::zendra::api::BoxContext> OpenBox(const test_support::TestService& service) {
  namespace info = core::zendra::api::info;
  auto settings = std::make_shared<core::utils::http_transport::HttpSettings>();
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(settings);
  client->SetBaseUrl(service.url());
  const auto organization = fixtures::OrganizationWithBox(kOrg, "2BM-AAA", kBox);
  return std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      core::zendra::box::MakeBoxFromOrganization(organization), info::BoxContextInfo::kLocalAdministrator);
}

// The value of a query key in a request target ("" when it is absent).
inline std::string Query(std::string_view target, std::string_view key) {
  const auto query = target.find('?');
  if (query == std::string_view::npos) return {};
  std::string_view rest = target.substr(query + 1);
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    const auto equals = pair.find('=');
    // A key that has no '=' yields "", the same as an absent key. With "?a&b=2", Query(t, "b")
    // skips "a" and returns "2". Keys must match exactly, and values are returned without
    // percent-decoding.
    if (pair.substr(0, equals) == key) return equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

inline bool HasKey(std::string_view target, std::string_view key) {
  const auto query = target.find('?');
  if (query == std::string_view::npos) return false;
  // Wrapping the query in '&' on both sides lets the first and last pairs match the same patterns
  // as the middle ones; "?a=1" becomes "&a=1&".
  const std::string text = "&" + std::string(target.substr(query + 1)) + "&";
  // Matches either "key=" or a bare "key", so HasKey is true for "?flag" even though Query returns
  // "" for it.
  return text.find("&" + std::string(key) + "=") != std::string::npos ||
         text.find("&" + std::string(key) + "&") != std::string::npos;
}

}  // namespace reads

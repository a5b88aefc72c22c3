/*
 * Gives the posting tests a Box of a fixed organization owning kOwnBox, and a BoxContext whose Api
 * sends requests to a given base URL. That context is authorized either by a certificate or by
 * login credentials, acting as the local employee. Deterministic byte buffers and conversions
 * between bytes and strings complete the helpers.
 */
#pragma once

// A box context over the loopback service, signed in by login, and the
// bytes helpers the posting tests share.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/box/box.h"
#include "crypto/certificate.h"
#include "support/message_fixtures.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"

namespace posting_fixtures {

inline constexpr char kOwnBox[] = "11111111-2222-3333-4444-555555555555";

// Each call returns a new Box object built from the organization's first box.
inline std::shared_ptr<core::zendra::box::Box> MakeBox() {
  const auto organization =
      fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-555555555555", "2BM-1111", kOwnBox);
  return std::make_shared<core::zendra::box::Box>(organization, organization.boxes(0));
}

// Signed in by `certificate`, or by login when there is none.
inline std::shared_ptr<core::zendra::api::BoxContext> MakeContext(
    const std::string& url, std::shared_ptr<core::utils::crypto::Certificate> certificate = nullptr) {
  using namespace core::zendra::api;
  // Each context gets its own client with default settings, so base URLs set in different tests do
  // not mix.
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(url);
  const info::UnauthorizedContextInfo none;
  // Both branches use the token "token"; only a null certificate selects the login-and-password
  // credentials.
  auto authorized = certificate ? info::AuthorizedContextInfo(none, "token", std::move(certificate))
                                : info::AuthorizedContextInfo(none, "token", info::Credentials{"login", "password"});
  return std::make_shared<BoxContext>(std::make_shared<Api>(client), authorized, MakeBox(),
                                      info::BoxContextInfo::kLocalEmployee);
}

// Byte i is (i*31 + seed) mod 256, e.g. seed 0 gives 0, 31, 62, 93, …, and i = 9 gives 279 & 0xff
// = 23.
inline std::vector<std::byte> Bytes(std::size_t size, std::uint8_t seed = 0) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 31 + seed) & 0xff);
  return bytes;
}

// A byte-for-byte copy of the DER data, with no parsing.
inline std::vector<std::byte> Bytes(const std::vector<std::uint8_t>& der) {
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(der.data()),
                                reinterpret_cast<const std::byte*>(der.data()) + der.size());
}

// The length is passed explicitly, so zero bytes inside the buffer survive the conversion.
inline std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace posting_fixtures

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
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "zendra/api/proto/common.pb.h"

namespace posting_fixtures {

inline constexpr char kOwnBox[] = "11111111-2222-3333-4444-555555555555";

inline std::shared_ptr<core::zendra::box::Box> MakeBox() {
  Zendra::Api::Proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-555555555555");
  organization.set_inn("7700000001");
  organization.set_shortname("Org");
  organization.set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
  organization.set_fnsparticipantid("2BM-1111");
  organization.set_isroaming(false);
  auto* box = organization.add_boxes();
  box->set_boxid(kOwnBox);
  box->set_extratext2("");
  box->set_extratext6("");
  return std::make_shared<core::zendra::box::Box>(organization, *box);
}

inline std::shared_ptr<core::zendra::api::BoxContext> MakeContext(const std::string& url) {
  using namespace core::zendra::api;
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(url);
  return std::make_shared<BoxContext>(
      std::make_shared<Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      MakeBox(), info::BoxContextInfo::kLocalEmployee);
}

inline std::vector<std::byte> Bytes(std::size_t size, std::uint8_t seed = 0) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 31 + seed) & 0xff);
  return bytes;
}

inline std::vector<std::byte> Bytes(const std::vector<std::uint8_t>& der) {
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(der.data()),
                                reinterpret_cast<const std::byte*>(der.data()) + der.size());
}

inline std::string Text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace posting_fixtures

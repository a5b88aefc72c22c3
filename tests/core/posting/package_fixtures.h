#pragma once

// What the package posting tests share: a type catalogue of Torg12 and
// Nonformalized whose one title declares the given metadata items, the
// service's record of a box, the metadata of a posted document, and bytes.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "posting_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace package_fixtures {

namespace proto = Zendra::Api::Proto;
namespace events = Zendra::Api::Proto::Events;

inline constexpr char kOtherBox[] = "b0000000-0000-0000-0000-000000000001";

struct Item {
  const char* id;
  int source;
  bool required;
};

// A catalogue of `names` (Torg12 and Nonformalized unless given), each with
// function "default", version "v1" and one title that declares `items` and,
// when `xsdUrl` is not empty, is described by the schema there.
inline std::string Catalogue(const std::vector<Item>& items,
                             const std::vector<std::string>& names = {"Torg12", "Nonformalized"},
                             const std::string& xsdUrl = {}) {
  proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  for (const auto& name : names) {
    auto* type = catalogue.add_documenttypes();
    type->set_name(name);
    type->set_title(name);
    type->set_requiresfnsregistration(false);
    auto* version = type->add_functions();
    version->set_name("default");
    auto* v1 = version->add_versions();
    v1->set_version("v1");
    v1->set_isactual(true);
    v1->set_supportscontentpatching(false);
    v1->set_supportsencrypting(false);
    v1->set_supportspredefinedrecipienttitle(false);
    v1->set_supportscorrectionrequest(false);
    auto* title = v1->add_titles();
    title->set_isformal(false);
    title->set_titleindex(0);
    if (!xsdUrl.empty()) title->set_userdataxsdurl(xsdUrl);
    title->mutable_signerinfo()->set_signertype(1);
    title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
    for (const auto& item : items) {
      auto* described = title->add_metadataitems();
      described->set_id(item.id);
      described->set_type(0);
      described->set_isrequired(item.required);
      described->set_source(item.source);
    }
  }
  return catalogue.SerializePartialAsString();
}

inline std::string ServedBox(const std::string& boxId, bool test) {
  proto::Box box;
  *box.mutable_organization() = fixtures::OrganizationWithBox("e0000000-0000-0000-0000-000000000001", "2BM-1", nullptr);
  box.mutable_organization()->set_istest(test);
  box.set_boxid(boxId);
  box.set_extratext2("");
  box.set_extratext6("");
  return box.SerializePartialAsString();
}

inline std::vector<std::pair<std::string, std::string>> Metadata(const events::DocumentAttachment& document) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : document.metadata()) items.emplace_back(item.key(), item.value());
  return items;
}

inline std::vector<std::byte> Bytes(const std::string& text) {
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                reinterpret_cast<const std::byte*>(text.data()) + text.size());
}

using posting_fixtures::Bytes;

}  // namespace package_fixtures

#pragma once

// Documents to send over a box context on the loopback service, made as the
// package send task makes them and then used late-bound only. The service
// knows three types (Torg12, Contract, AcceptanceCertificate), each with
// function "default", version "v1" and one title that declares every header
// value of the file kinds as the host's.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/api/box_context.h"
#include "objects/outgoing/document_to_send.h"
#include "support/environment.h"
#include "support/late_bound_host.h"
#include "support/test_service.h"
#include "tests/core/posting/posting_fixtures.h"
#include "tests/objects/session/view_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace outgoing_test {

inline std::vector<std::byte> Bytes(const std::string& text) {
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                reinterpret_cast<const std::byte*>(text.data()) + text.size());
}

inline std::string Catalogue() {
  namespace types = Zendra::Api::Proto::Documents::Types;
  types::GetDocumentTypesResponseV2 catalogue;
  for (const char* name : {"Torg12", "Contract", "AcceptanceCertificate"}) {
    auto* type = catalogue.add_documenttypes();
    type->set_name(name);
    type->set_title(name);
    type->set_requiresfnsregistration(false);
    auto* function = type->add_functions();
    function->set_name("default");
    auto* version = function->add_versions();
    version->set_version("v1");
    version->set_isactual(true);
    version->set_supportscontentpatching(false);
    version->set_supportsencrypting(false);
    version->set_supportspredefinedrecipienttitle(false);
    version->set_supportscorrectionrequest(false);
    auto* title = version->add_titles();
    title->set_isformal(false);
    title->set_titleindex(0);
    title->mutable_signerinfo()->set_signertype(1);
    title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
    for (const char* key : {"FileName", "DocumentNumber", "DocumentDate", "TotalSum", "TotalVat", "Grounds",
                            "ContractType", "ContractPrice"}) {
      auto* item = title->add_metadataitems();
      item->set_id(key);
      item->set_type(0);
      item->set_isrequired(false);
      item->set_source(1);
    }
  }
  return catalogue.SerializePartialAsString();
}

class OutgoingTest : public ::testing::Test {
 protected:
  OutgoingTest() {
    service.Script("GET", "/V2/GetDocumentTypes", test_support::Reply::With(200, Catalogue()));
    context = posting_fixtures::MakeContext(service.url());
  }

  // A document of the type as AddDocumentFromFile makes it (bytes "file"),
  // or as AddDocument does when `content` is nothing.
  CreatedDocumentToSend Create(const std::string& type,
                               const std::optional<std::vector<std::byte>>& content = Bytes("file")) {
    return CDocumentToSend::CreateDocumentToSend(context, type, true, content);
  }
  ztest::LateBoundObject Make(const std::string& type) {
    created.push_back(Create(type));
    return ztest::LateBoundObject(created.back().object.p);
  }
  // The attachment of the last document Make made, as its kind.
  template <class Kind>
  Kind& Attachment() const {
    return static_cast<Kind&>(*created.back().attachment);
  }

  ztest::TimeZoneFor zone{"Asia/Tokyo"};
  test_support::TestService service;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::vector<CreatedDocumentToSend> created;
};

}  // namespace outgoing_test

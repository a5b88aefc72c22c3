#pragma once

// Documents of a type that supports content patching, whose first title
// takes the given signer type, for the content patch and draft signature
// tests.

#include <memory>
#include <string>

#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "posting_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace content_patch_fixtures {

namespace description = core::zendra::document::description;

// Signer types of the type catalogue: 1 a simple signer, 2 extended signers.
inline constexpr int kSimple = 1;
inline constexpr int kExtended = 2;

inline description::FlatDocumentTypeInfo TypeInfo(int signerType, bool contentPatching = true) {
  Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 type;
  type.set_name("UniversalTransferDocument");
  type.add_functions()->set_name("СЧФ");
  auto* version = type.mutable_functions(0)->add_versions();
  version->set_version("utd820_05_01_01_hyphen");
  version->set_supportscontentpatching(contentPatching);
  auto* title = version->add_titles();
  title->set_titleindex(0);
  title->mutable_signerinfo()->set_signertype(signerType);
  auto [name, made] = description::MakeDocumentType(type);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  data->Id = {name, "СЧФ", "utd820_05_01_01_hyphen"};
  data->Type = made;
  data->Function = made->Functions.at("СЧФ");
  data->Version = data->Function->Versions.at("utd820_05_01_01_hyphen");
  return description::FlatDocumentTypeInfo(data);
}

// The outbound document `entity` of fixtures::kMessageId to `recipient`, or
// a document without a recipient when it is empty.
inline std::shared_ptr<core::zendra::document::Document> MakeDocument(int signerType, const std::string& recipient,
                                                                      bool isTest = false,
                                                                      const char* entity = "doc") {
  Zendra::Api::Proto::Documents::Document record;
  record.set_messageid(fixtures::kMessageId);
  record.set_entityid(entity);
  record.set_istest(isTest);
  if (!recipient.empty()) {
    record.set_counteragentboxid(recipient);
    record.set_documentdirection(Zendra::Api::Proto::Documents::Outbound);
  }
  return std::make_shared<core::zendra::document::Document>(core::zendra::document::DocumentAdapter(record),
                                                            TypeInfo(signerType), posting_fixtures::MakeBox(),
                                                            nullptr, nullptr, nullptr, nullptr);
}

}  // namespace content_patch_fixtures

#pragma once
// The one entry of the service replies' fuzz target, shared with the test
// that replays the seeds. The input is a reply body of status 200, read by
// the reply parser as each of the shapes that become documents: a message
// (its entity trees, every walk over them, a document from each tree, and the
// event feed's flat view of it), a document record and a docflow record.
// What hostile bytes may cause is the parse error, a bad id
// (E_INVALID_GUID), an unknown enum name (E_UNSUPPORTED_ENUM_VALUE), a tick
// count that is no date (E_FILETIME_TO_SYSTEMTIME, E_UTC_TO_LOCAL; and
// E_SYSTEMTIME_TO_FILETIME where such a time, or a missing one, is compared)
// and a message whose parent links lead nowhere; anything else is a finding.
//
// The document-level members that read a message then run on a document
// holding each of its trees, and on one whose message the service (in
// memory: fuzz/memory_service.h) answers with the input but which the
// message does not hold. Besides the failures above they may meet what the
// service in memory answers (404 for what it does not serve, so no power of
// attorney is known) and what the members' own contracts name: a title index
// past the type's titles, a power of attorney asked for without its
// information, content fetched for an entity that holds other bytes, and
// the pieces of saving all content that failed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/api/reply.h"
#include "core/domain/box/box.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document/message/old/event_message.h"
#include "core/domain/document_type/document_type.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/entity_selectors.h"
#include "core/domain/message/message.h"
#include "core/posting/attached_power_of_attorney.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/document/document_operations.h"
#include "core/posting/document/power_of_attorney_operations.h"
#include "core/posting/document/save_all_content.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/fs/directory.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/iostreams/memory_stream.h"
#include "foundation/zn1cutils/encoding.h"
#include "fuzz/memory_service.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"

namespace replies_fuzz {

[[noreturn]] inline void finding(const char* kind, const char* what) {
  std::fprintf(stderr, "replies: unexpected %s: %s\n", kind, what);
  std::abort();
}

// Runs one step; the failures that replies may cause end it quietly.
template <class Step>
void guarded(Step&& step) {
  try {
    step();
  } catch (const core::utils::exception::Exception& error) {
    const std::string_view code = error.what();
    if (code != "E_INVALID_GUID" && code != "E_UNSUPPORTED_ENUM_VALUE" && code != "E_FILETIME_TO_SYSTEMTIME" &&
        code != "E_SYSTEMTIME_TO_FILETIME" && code != "E_UTC_TO_LOCAL")
      finding("core exception", error.what());
    // The host is shown the message: it must always convert.
    (void)zn1cutils::utf16_to_utf8(error.Message());
  } catch (const std::out_of_range& error) {
    if (std::strcmp(error.what(), "invalid map<K, T> key") != 0) finding("out_of_range", error.what());
  } catch (const std::runtime_error& error) {
    if (typeid(error) != typeid(std::runtime_error) ||
        std::strncmp(error.what(), "Protobuf parse error: ", 22) != 0)
      finding("runtime_error", error.what());
  } catch (const std::exception& error) {
    finding(typeid(error).name(), error.what());
  }
}

// The bytes as the reply parser reads them: status 200, a body in memory.
template <class T>
std::shared_ptr<T> parse(const uint8_t* data, size_t size) {
  libhttp::HttpResponse response;
  response.status = 200;
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  response.body = std::make_unique<iostreams::MemoryStream<std::byte>>(std::vector<std::byte>(bytes, bytes + size));
  auto message = std::make_shared<T>();
  core::zendra::api::ParseReplyInto(response, *message);
  return message;
}

inline void touch(const std::shared_ptr<core::zendra::message::Entity>& entity) {
  (void)entity->GetDocumentId();
  (void)entity->GetContent();
  (void)entity->FindAttachment(0);
  guarded([&] { (void)entity->GetAuthorUserId(); });
}

// The document-level members over a box context whose service is in memory.
namespace members {

namespace proto = Zendra::Api::Proto;
using DocumentPtr = std::shared_ptr<core::zendra::document::Document>;
using TreePtr = std::shared_ptr<core::zendra::message::EntitiesTree>;

inline constexpr char kOwnBox[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";
inline constexpr char kOtherBox[] = "dddddddd-dddd-dddd-dddd-dddddddddddd";
inline constexpr char kMessageId[] = "11111111-1111-1111-1111-111111111111";
// The entity of the document that the message does not hold.
inline constexpr char kAbsentEntity[] = "ffffffff-ffff-ffff-ffff-ffffffffffff";

inline std::shared_ptr<core::zendra::box::Box> box(const std::string& id) {
  proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-" + id.substr(24));
  organization.set_inn("7700000001");
  organization.set_shortname("Org");
  organization.set_counteragentscope(proto::AllOrganizations);
  organization.set_fnsparticipantid("2BM-" + id.substr(0, 4));
  organization.set_isroaming(false);
  auto* record = organization.add_boxes();
  record->set_boxid(id);
  record->set_extratext2("");
  record->set_extratext6("");
  return std::make_shared<core::zendra::box::Box>(organization, *record);
}

// A UTD type of two titles, the first with a metadata item; neither has a
// schema.
inline proto::Documents::Types::DocumentTypeDescriptionV2 utd() {
  proto::Documents::Types::DocumentTypeDescriptionV2 type;
  type.set_name("UniversalTransferDocument");
  type.set_title("UTD");
  type.set_requiresfnsregistration(true);
  auto* version = type.add_functions()->add_versions();
  type.mutable_functions(0)->set_name("F");
  version->set_version("utd970");
  version->set_isactual(true);
  version->set_supportscontentpatching(false);
  version->set_supportsencrypting(false);
  version->set_supportspredefinedrecipienttitle(false);
  version->set_supportscorrectionrequest(false);
  for (int index = 0; index < 2; ++index) {
    auto* title = version->add_titles();
    title->set_isformal(true);
    title->set_titleindex(index);
    title->mutable_signerinfo()->set_signertype(1);
    title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
  }
  auto* item = version->mutable_titles(0)->add_metadataitems();
  item->set_id("DocumentNumber");
  item->set_type(0);
  item->set_isrequired(false);
  item->set_source(0);
  return type;
}

// What every run shares: the box context, the type and a directory for the
// files the members write, removed when the program ends.
struct Setting {
  Setting() {
    namespace http = core::utils::http_transport;
    namespace info = core::zendra::api::info;
    auto settings = std::make_shared<http::HttpSettings>();
    settings->SetProxyAccessType(1);
    auto client = std::make_shared<http::UpdatableHttpClient>(settings);
    client->SetBaseUrl("http://127.0.0.1");
    context = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(client),
        info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
        box(kOwnBox), info::BoxContextInfo::kLocalEmployee);
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    *catalogue.add_documenttypes() = utd();
    memory_service::Answer("/V2/GetDocumentTypes", 200, catalogue.SerializeAsString());
    memory_service::Answer("/V4/GetEntityContent", 200, "content");
    memory_service::Answer("/GeneratePrintForm", 200, "%PDF");
    // No user is known: an author's name is looked for, and not found.
    memory_service::Answer("/GetOrganizationUsers", 200, "");
    memory_service::Answer("/GetEmployees", 200, "");
    namespace description = core::zendra::document::description;
    auto [name, made] = description::MakeDocumentType(utd());
    auto data = std::make_shared<description::FlatDocumentTypeData>();
    data->Id = {name, "F", "utd970"};
    data->Type = made;
    data->Function = made->Functions.at("F");
    data->Version = data->Function->Versions.at("utd970");
    type = description::FlatDocumentTypeInfo(data);
    std::string pattern = (std::filesystem::temp_directory_path() / "zendra-replies-XXXXXX").string();
    directory = mkdtemp(pattern.data());
  }
  ~Setting() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  std::shared_ptr<core::zendra::api::BoxContext> context;
  core::zendra::document::description::FlatDocumentTypeInfo type;
  std::filesystem::path directory;
};

inline Setting& setting() {
  static Setting made;
  return made;
}

// An inbound (1) or outbound (2) UTD of the box that still needs every
// receipt its side may give, holding `tree`, or no message at all.
inline DocumentPtr document(int direction, TreePtr tree) {
  proto::Documents::Document record;
  record.set_messageid(kMessageId);
  record.set_entityid(kAbsentEntity);
  record.set_typenamedid("UniversalTransferDocument");
  record.set_documentfunction("F");
  record.set_version("utd970");
  record.set_counteragentboxid(kOtherBox);
  record.set_documentdirection(static_cast<proto::Documents::DocumentDirection>(direction));
  const auto due = proto::Documents::HaveToCreateReceipt;
  record.mutable_recipientreceiptmetadata()->set_receiptstatus(due);
  record.mutable_recipientreceiptmetadata()->mutable_confirmationmetadata()->set_receiptstatus(due);
  record.mutable_senderreceiptmetadata()->set_receiptstatus(due);
  record.mutable_confirmationmetadata()->set_receiptstatus(due);
  record.mutable_amendmentrequestmetadata()->set_receiptstatus(due);
  const auto own = setting().context->GetBox();
  const auto other = box(kOtherBox);
  return std::make_shared<core::zendra::document::Document>(core::zendra::document::DocumentAdapter(record),
                                                            setting().type, own, direction == 1 ? other : own,
                                                            direction == 1 ? own : other, nullptr, std::move(tree));
}

// Runs one member; besides what replies may cause, it may meet what the
// service in memory answers, what the members' contracts name, and the core
// errors `codes` that the caller names for it.
template <class Member>
void run(Member&& member, std::initializer_list<std::string_view> codes = {}) {
  guarded([&] {
    try {
      member();
    } catch (const core::utils::exception::WebException& error) {
      if (error.status != 404) finding("WebException", error.what());
    } catch (const core::utils::exception::Exception& error) {
      if (std::find(codes.begin(), codes.end(), std::string_view(error.what())) == codes.end()) throw;
    } catch (const std::future_error& error) {
      if (error.code() != std::future_errc::no_state) finding("future_error", error.what());
    } catch (const std::out_of_range& error) {
      if (std::strcmp(error.what(), "invalid vector subscript") != 0) throw;
    } catch (const std::logic_error& error) {
      // Content fetched for an entity that holds other bytes under a size
      // of 0, which do not count as its content.
      if (std::strcmp(error.what(), "entity content is already set") != 0) throw;
    }
  });
}

// Every member that reads the document's message, on the document.
inline void run_all(const DocumentPtr& document) {
  namespace posting = core::zendra::posting;
  auto& shared = setting();
  core::zendra::document::DocumentOperations operations(shared.context);
  const auto path = (shared.directory / "content").u16string();
  for (int title = 0; title < 3; ++title) {
    run([&] { (void)operations.GetContent(document, title); });
    run([&] { (void)operations.GetBase64Content(document, title); });
    run([&] { operations.SaveContent(document, title, path); });
    run([&] { (void)operations.GetDynamicContent(document, title); });
    run([&] { (void)operations.GetSignature(document, title, false); });
    run([&] { (void)operations.GetBase64Signature(document, title, false); });
    run([&] { (void)operations.GetSignatureEntity(document, title, false); });
  }
  for (int kind = 0; kind < 5; ++kind) run([&] { (void)operations.GetComment(document, kind); });
  run([&] { (void)operations.GetResolutions(document); });
  run([&] { (void)operations.GetResolutionRequests(document); });
  run([&] { (void)operations.GetResolutionRequestDenials(document); });
  run([&] { (void)operations.GetExternalStatuses(document); });
  run([&] {
    const core::zendra::api::BoxOperations reader(shared.context);
    (void)posting::attachment::FindReceiptTargets(reader.GetDocumentMessage(*document, false), *document);
    (void)posting::attachment::CreateReceipts(*document, shared.context, nullptr, reader);
  });
  run([&] {
    for (const auto& attached : core::zendra::document::PowerOfAttorneyOperations(shared.context)
                                    .GetPowersOfAttorney(document)) {
      (void)attached->GetDate();
      run([&] { (void)attached->GetPowerOfAttorney(); });
    }
  });
  // Pieces that fail (a file the system refuses, its name being no UTF-8
  // text say, a power of attorney the service does not know) fail once all
  // have ended: one as it came, several collected into one error.
  run(
      [&] {
        try {
          core::zendra::api::SaveAllContent(shared.context)
              .Save(*document, core::utils::fs::Directory(shared.directory.u16string()), false);
        } catch (const std::system_error&) {
        }
      },
      {"E_ZENDRA_CLIENT_COMMON_ERROR", "E_ZENDRA_POA_CONTENT_NOT_FOUND"});
  for (const auto& item : std::filesystem::directory_iterator(shared.directory)) std::filesystem::remove_all(item);
}

// The selectors on the tree itself, which may be empty.
inline void select_all(const TreePtr& tree) {
  namespace message = core::zendra::message;
  for (int title = 0; title < 3; ++title) {
    (void)message::SelectContentEntity(tree, title);
    (void)message::FindContentSignature(tree, title);
    (void)message::FindSignature(tree, title);
  }
  (void)message::FindInvoiceCorrectionRequest(tree);
  (void)message::FindSignatureRejection(tree);
  (void)message::FindInvoiceConfirmation(tree);
  (void)message::FindReceiptConfirmation(tree);
  (void)message::FindPendingRevocationRequest(tree);
}

// The members on documents holding the tree; with none, on documents that
// read the input as their message, which does not hold them.
inline void run_on(const TreePtr& tree) {
  select_all(tree);
  for (int direction : {1, 2}) run_all(document(direction, tree));
}

}  // namespace members

inline void read_message(const uint8_t* data, size_t size) {
  namespace message = core::zendra::message;
  const auto proto = parse<Zendra::Api::Proto::Events::Message>(data, size);
  guarded([&] {
    const message::Message letter(proto);
    for (const auto& tree : letter.GetTrees()) {
      const auto report = [](std::shared_ptr<message::Entity> entity, auto) { touch(entity); };
      tree->ForEachEntity(report);
      tree->ForEachExternalStatus(report);
      tree->ForEachPowerOfAttorney(report);
      tree->ForEachResolutionRequest(report);
      tree->ForEachResolutionRequestDenial(report);
      tree->ForEachFile(report);
      tree->ForEachResolution(report);
      if (letter.FindTree(tree->GetRoot()->GetEntityId()) == nullptr) finding("tree", "a root's own tree is not found");
      guarded([&] { const core::zendra::document::DocumentAdapter adapter(*tree); });
      members::run_on(tree);
    }
  });
  memory_service::Answer("/V5/GetMessage", 200, std::string(reinterpret_cast<const char*>(data), size));
  members::run_on(nullptr);
  guarded([&] {
    const core::zendra::document::message::old::EventMessage feed(*proto);
    for (const auto& entity : feed.GetEntities()) (void)feed.FindEntity(entity->GetEntityId());
  });
}

inline void read_document(const uint8_t* data, size_t size) {
  const auto record = parse<Zendra::Api::Proto::Documents::Document>(data, size);
  (void)core::zendra::document::DocumentAdapter::GetStatusName(*record);
  const core::zendra::document::DocumentAdapter adapter(*record);
}

inline void read_docflow(const uint8_t* data, size_t size) {
  const core::zendra::document::DocumentAdapter adapter(
      *parse<Zendra::Api::Proto::Docflow::DocumentWithDocflowV3>(data, size));
}

inline void run_one(const uint8_t* data, size_t size) {
  for (const auto read : {read_message, read_document, read_docflow}) guarded([&] { read(data, size); });
}

}  // namespace replies_fuzz

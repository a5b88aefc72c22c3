/*
 * Builds boxes, a UTD type description and document records locally, so document tests need no
 * service except where MakeContext points one at a url. MakeBox names each box after characters of
 * its id, TypeInfo flattens the UtdType description down to its single function and version, and
 * MakeDocument combines Record, TypeInfo and MakeBox into a document seen from the own box with no
 * message tree.
 */
#include "document_fixtures.h"

#include <cstdio>
#include <utility>

#include "core/api/info/authorized_context_info.h"
#include "core/domain/document/document_adapter.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/common.pb.h"

namespace document_fixtures {

namespace proto = Zendra::Api::Proto;
namespace description = core::zendra::document::description;

// boxId must hold at least 24 characters, since substr(24) throws std::out_of_range on a shorter
// string; for a 36-character GUID it keeps the last twelve.
std::shared_ptr<core::zendra::box::Box> MakeBox(const std::string& boxId, const std::vector<std::string>& departments) {
  proto::Organization organization;
  organization.set_orgid("aaaaaaaa-0000-0000-0000-" + boxId.substr(24));
  organization.set_inn("7700000001");
  // The name uses only the first character, e.g. kOwnBox gives "Org c", which sets these boxes
  // apart from service-made ones named "Org of <id>".
  organization.set_shortname("Org " + boxId.substr(0, 1));
  organization.set_counteragentscope(proto::AllOrganizations);
  organization.set_fnsparticipantid("2BM-" + boxId.substr(0, 4));
  organization.set_isroaming(false);
  for (const auto& id : departments) {
    auto* department = organization.add_departments();
    department->set_id(id);
    department->set_name("Department " + id);
    department->set_parentdepartmentid(std::string(core::zendra::box::kHeadDepartmentId));
  }
  auto* box = organization.add_boxes();
  box->set_boxid(boxId);
  box->set_extratext2("");
  box->set_extratext6("");
  // The box is built from the organization together with the one box entry the organization itself
  // lists.
  return std::make_shared<core::zendra::box::Box>(organization, *box);
}

proto::Documents::Types::DocumentTypeDescriptionV2 UtdType(int titles) {
  proto::Documents::Types::DocumentTypeDescriptionV2 type;
  type.set_name("UniversalTransferDocument");
  type.set_title("УПД");
  type.set_requiresfnsregistration(true);
  auto* function = type.add_functions();
  function->set_name("СЧФДОП");
  auto* version = function->add_versions();
  version->set_version("utd970");
  version->set_isactual(true);
  version->set_supportscontentpatching(false);
  version->set_supportsencrypting(false);
  version->set_supportspredefinedrecipienttitle(false);
  version->set_supportscorrectionrequest(false);
  // titles may be 0, giving a version with no titles at all; each title made gets its loop index
  // as titleindex.
  for (int index = 0; index < titles; ++index) {
    auto* title = version->add_titles();
    title->set_isformal(true);
    title->set_titleindex(index);
    title->mutable_signerinfo()->set_signertype(1);
    title->mutable_signerinfo()->set_extendeddocumenttitletype(-1);
    // Only the first title carries the two metadata items.
    if (index != 0) continue;
    for (const auto& [id, kind] : {std::pair{"DocumentNumber", 0}, std::pair{"DocumentDate", 3}}) {
      auto* item = title->add_metadataitems();
      item->set_id(id);
      item->set_type(kind);
      item->set_isrequired(false);
      item->set_source(0);
    }
  }
  return type;
}

description::FlatDocumentTypeInfo TypeInfo(int titles) {
  // Function and version are then looked up with at(), which throws std::out_of_range unless the
  // names are the ones UtdType sets.
  auto [name, made] = description::MakeDocumentType(UtdType(titles));
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  // The same name, function and version that Record writes into each record.
  data->Id = {name, "СЧФДОП", "utd970"};
  data->Type = made;
  data->Function = made->Functions.at("СЧФДОП");
  data->Version = data->Function->Versions.at("utd970");
  return description::FlatDocumentTypeInfo(data);
}

proto::Documents::Document Record(const std::string& messageId, const std::string& entityId, int direction,
                                  const std::string& counteragentBox) {
  proto::Documents::Document record;
  record.set_messageid(messageId);
  record.set_entityid(entityId);
  record.set_typenamedid("UniversalTransferDocument");
  record.set_documentfunction("СЧФДОП");
  record.set_version("utd970");
  record.set_counteragentboxid(counteragentBox);
  // The int is cast without a check, so tests pass directions, including 0, as plain numbers.
  record.set_documentdirection(static_cast<proto::Documents::DocumentDirection>(direction));
  return record;
}

std::shared_ptr<core::zendra::document::Document> MakeDocument(const proto::Documents::Document& record, bool proxy) {
  core::zendra::document::DocumentAdapter adapter(record);
  auto own = MakeBox(kOwnBox);
  auto other = MakeBox(kOtherBox);
  // A side the adapter leaves without an id falls back to the own box; any id it does give is
  // turned into a local fixture box, never fetched.
  auto from = adapter.FromBoxId ? MakeBox(adapter.FromBoxId->Text()) : own;
  auto to = adapter.ToBoxId ? MakeBox(adapter.ToBoxId->Text()) : own;
  // The last argument is the message tree, so these documents report no message.
  return std::make_shared<core::zendra::document::Document>(std::move(adapter), TypeInfo(), own, from, to,
                                                            proxy ? MakeBox(kProxyBox) : nullptr, nullptr);
}

std::shared_ptr<core::zendra::document::Document> NumberedDocument(int n, char m) {
  char entity[37];
  // %012d pads n to twelve digits, e.g. 7 gives 00000000-0000-0000-0000-000000000007, 36
  // characters plus the terminator in the 37-byte buffer.
  std::snprintf(entity, sizeof entity, "00000000-0000-0000-0000-%012d", n);
  // The message id is eight copies of m before a fixed tail, e.g. m = '1' gives
  // 11111111-1111-1111-1111-111111111111; the direction is 1.
  return MakeDocument(Record(std::string(8, m) + "-1111-1111-1111-111111111111", entity, 1));
}

std::shared_ptr<core::zendra::api::BoxContext> MakeContext(const std::string& url) {
  using namespace core::zendra::api;
  // A client with default settings whose base url is the test service.
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(url);
  // The own box is passed in ready-made, so making the context needs no GetBox request.
  return std::make_shared<BoxContext>(
      std::make_shared<Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", info::Credentials{"login", "password"}),
      MakeBox(kOwnBox), info::BoxContextInfo::kLocalEmployee);
}

}  // namespace document_fixtures

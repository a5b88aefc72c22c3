#include "core/domain/document_type/document_type.h"

#include <algorithm>
#include <stdexcept>

#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace core::zendra::document::description {

namespace {

constexpr int kDocflowUnknown = 2;
constexpr int kMetadataTypeUnknown = 5;
constexpr int kMetadataSourceUnknown = 2;

// Values beyond the named range are kept as the range's last name.
int ClampAbove(int value, int unknown) { return value > unknown ? unknown : value; }

[[noreturn]] void ThrowBadSubscript() { throw std::out_of_range("invalid vector subscript"); }

}  // namespace

MetadataInfo::MetadataInfo(std::string id, bool isRequired, int type, int source)
    : Id(std::move(id)), isRequired(isRequired), type(type), source(source) {}

void MetadataInfoContainer::Add(std::shared_ptr<MetadataInfo> item) {
  // The key views the id of the item it maps to, so a replaced item's key
  // goes with it.
  items.erase(item->GetId());
  const std::string_view key = item->GetId();
  items.emplace(key, std::move(item));
}

const std::shared_ptr<MetadataInfo>& MetadataInfoContainer::Find(std::string_view id) const {
  static const std::shared_ptr<MetadataInfo> empty;
  const auto found = items.find(id);
  return found == items.end() ? empty : found->second;
}

std::vector<std::shared_ptr<MetadataInfo>> MetadataInfoContainer::GetAll() const {
  std::vector<std::shared_ptr<MetadataInfo>> all;
  all.reserve(items.size());
  for (const auto& [id, item] : items) all.push_back(item);
  return all;
}

std::shared_ptr<MetadataInfo> MakeMetadataInfo(const proto::DocumentMetadataItemV2& message) {
  return std::make_shared<MetadataInfo>(message.id(), message.isrequired(),
                                        ClampAbove(message.type(), kMetadataTypeUnknown),
                                        ClampAbove(message.source(), kMetadataSourceUnknown));
}

std::shared_ptr<MetadataInfoContainer> MakeMetadataInfoContainer(
    const google::protobuf::RepeatedPtrField<proto::DocumentMetadataItemV2>& items) {
  auto container = std::make_shared<MetadataInfoContainer>();
  for (const auto& item : items) container->Add(MakeMetadataInfo(item));
  return container;
}

std::shared_ptr<DocumentWorkflow> MakeDocumentWorkflow(const proto::DocumentWorkflowV2& message) {
  return std::make_shared<DocumentWorkflow>(DocumentWorkflow{message.id(), message.isdefault()});
}

std::shared_ptr<DocumentTitle> MakeDocumentTitle(const proto::DocumentTitleV2& message) {
  auto title = std::make_shared<DocumentTitle>();
  title->Index = message.titleindex();
  title->IsFormal = message.isformal();
  title->XsdUrl = message.xsdurl();
  title->UserDataXsdUrl = message.userdataxsdurl();
  title->SignersInfo = std::make_shared<SignersInfo>(message.signerinfo());
  title->MetadataItems = MakeMetadataInfoContainer(message.metadataitems());
  title->EncryptedMetadataItems = MakeMetadataInfoContainer(message.encryptedmetadataitems());
  return title;
}

std::shared_ptr<DocumentVersion> MakeDocumentVersion(const proto::DocumentVersionV2& message) {
  auto version = std::make_shared<DocumentVersion>();
  version->SupportsContentPatching = message.supportscontentpatching();
  version->SupportsEncrypting = message.supportsencrypting();
  version->SupportsTemplateRecipientTitle = message.supportspredefinedrecipienttitle();
  version->SupportsCorrectionRequest = message.supportscorrectionrequest();
  version->IsActual = message.isactual();
  for (const auto& title : message.titles()) version->Titles.push_back(MakeDocumentTitle(title));
  for (const auto& workflow : message.workflows()) version->Workflows.push_back(MakeDocumentWorkflow(workflow));
  return version;
}

std::pair<std::string, std::shared_ptr<DocumentType>> MakeDocumentType(const proto::DocumentTypeDescriptionV2& message) {
  auto type = std::make_shared<DocumentType>();
  type->Title = message.title();
  type->RequiresFnsRegistration = message.requiresfnsregistration();
  for (const int docflow : message.supporteddocflows()) type->SupportedDocflows.push_back(ClampAbove(docflow, kDocflowUnknown));
  // Unlike metadata items, the first function and version of a name win.
  for (const auto& functionMessage : message.functions()) {
    auto function = std::make_shared<DocumentFunction>();
    for (const auto& versionMessage : functionMessage.versions()) {
      if (!function->Versions.contains(versionMessage.version()))
        function->Versions.emplace(versionMessage.version(), MakeDocumentVersion(versionMessage));
    }
    type->Functions.emplace(functionMessage.name(), std::move(function));
  }
  return {message.name(), std::move(type)};
}

std::shared_ptr<FlatDocumentTypeData> MakeEmptyFlatDocumentTypeData(const DocumentTypeId& id) {
  return std::make_shared<FlatDocumentTypeData>(FlatDocumentTypeData{id, std::make_shared<DocumentType>(),
                                                                     std::make_shared<DocumentFunction>(),
                                                                     std::make_shared<DocumentVersion>()});
}

FlatDocumentTitleData::FlatDocumentTitleData() : version(std::make_shared<DocumentVersion>()) {}

FlatDocumentTitleData::FlatDocumentTitleData(DocumentTypeId id, std::shared_ptr<DocumentVersion> version,
                                             std::size_t position)
    : id(std::move(id)), version(std::move(version)) {
  if (position >= this->version->Titles.size()) ThrowBadSubscript();
  title = this->version->Titles[position];
}

std::shared_ptr<DocumentWorkflow> FlatDocumentTitleData::GetDefaultWorkflow() const {
  const auto& workflows = version->Workflows;
  const auto found = std::find_if(workflows.begin(), workflows.end(),
                                  [](const std::shared_ptr<DocumentWorkflow>& workflow) { return workflow->IsDefault; });
  return found == workflows.end() ? nullptr : *found;
}

std::string FlatDocumentTitleData::GetCacheKey() const {
  return id.typeNamedId + id.function + id.version + std::to_string(title->Index);
}

std::string FlatDocumentTitleData::ToString() const {
  return "[" + id.typeNamedId + "; " + id.function + "; " + id.version + "; " + std::to_string(title->Index) + "]";
}

namespace {

std::vector<FlatDocumentTitleData> FlattenTitles(const DocumentTypeId& id,
                                                 const std::shared_ptr<DocumentVersion>& version) {
  std::vector<FlatDocumentTitleData> titles;
  titles.reserve(version->Titles.size());
  for (std::size_t position = 0; position < version->Titles.size(); ++position)
    titles.emplace_back(id, version, position);
  return titles;
}

}  // namespace

FlatDocumentTypeInfo::FlatDocumentTypeInfo(std::shared_ptr<FlatDocumentTypeData> data)
    : data(std::move(data)),
      titles(std::make_shared<const std::vector<FlatDocumentTitleData>>(
          FlattenTitles(this->data->Id, this->data->Version))) {}

FlatDocumentTitleData FlatDocumentTypeInfo::GetItem(std::size_t position) const { return ItemAt(position); }

const FlatDocumentTitleData& FlatDocumentTypeInfo::ItemAt(std::size_t position) const {
  if (position >= GetCount()) ThrowBadSubscript();
  return (*titles)[position];
}

DocumentVersionRecord::DocumentVersionRecord(std::shared_ptr<DocumentVersion> version, DocumentTypeId id)
    : version(std::move(version)), id(std::move(id)) {}

std::vector<FlatDocumentTitleData> DocumentVersionRecord::GetTitles() const { return FlattenTitles(id, version); }

DocumentFunctionRecord::DocumentFunctionRecord(std::shared_ptr<DocumentFunction> function, std::string typeName,
                                               std::string functionName)
    : function(std::move(function)), typeName(std::move(typeName)), functionName(std::move(functionName)) {}

std::vector<DocumentVersionRecord> DocumentFunctionRecord::GetVersions() const {
  std::vector<DocumentVersionRecord> versions;
  versions.reserve(function->Versions.size());
  for (const auto& [text, version] : function->Versions)
    versions.emplace_back(version, DocumentTypeId{typeName, functionName, text});
  return versions;
}

DocumentTypeRecord::DocumentTypeRecord(std::shared_ptr<DocumentType> type, std::string name)
    : type(std::move(type)), name(std::move(name)) {}

std::vector<DocumentFunctionRecord> DocumentTypeRecord::GetFunctions() const {
  std::vector<DocumentFunctionRecord> functions;
  functions.reserve(type->Functions.size());
  for (const auto& [functionName, function] : type->Functions) functions.emplace_back(function, name, functionName);
  return functions;
}

bool DocumentTypeRecord::TitlesComplete() const {
  for (const auto& [functionName, function] : type->Functions)
    for (const auto& [versionName, version] : function->Versions)
      for (const auto& title : version->Titles)
        if (!title || !title->SignersInfo) return false;
  return true;
}

}  // namespace core::zendra::document::description

#pragma once

// The descriptions of the document types that a box may exchange, built once
// from the service's catalogue and shared read-only between threads.

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/content/description/signers_info.h"

namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace Zendra::Api::Proto::Documents::Types {
class DocumentTypeDescriptionV2;
class DocumentVersionV2;
class DocumentTitleV2;
class DocumentWorkflowV2;
class DocumentMetadataItemV2;
}  // namespace Zendra::Api::Proto::Documents::Types

namespace core::zendra::document::description {

namespace proto = Zendra::Api::Proto::Documents::Types;

class MetadataInfo {
 public:
  MetadataInfo(std::string id, bool isRequired, int type, int source);

  const std::string& GetId() const { return Id; }
  bool IsRequired() const { return isRequired; }
  // 0 "String" .. 4 "Time"; 5 "UNKNOWN" for anything above.
  int GetType() const { return type; }
  // 0 "Xml", 1 "User"; 2 "UNKNOWN" for anything above.
  int GetSource() const { return source; }

 private:
  std::string Id;
  bool isRequired;
  int type;
  int source;
};

// Metadata items of a title by id, in byte order of the ids, one per id.
class MetadataInfoContainer {
 public:
  MetadataInfoContainer() = default;
  // The items already in id order, one per id.
  explicit MetadataInfoContainer(std::vector<std::shared_ptr<MetadataInfo>> byId) : items(std::move(byId)) {}

  // Inserts the item; an item with the same id is replaced (the last one wins).
  void Add(std::shared_ptr<MetadataInfo> item);
  // The item with this id, or a reference to an empty pointer.
  const std::shared_ptr<MetadataInfo>& Find(std::string_view id) const;
  const std::vector<std::shared_ptr<MetadataInfo>>& GetAll() const { return items; }

 private:
  // Sorted by id: a title has a few dozen items, read far more often than
  // built.
  std::vector<std::shared_ptr<MetadataInfo>> items;
};

struct DocumentWorkflow {
  int Id = 0;
  bool IsDefault = false;
};

struct DocumentTitle {
  int Index = 0;
  bool IsFormal = false;
  std::string XsdUrl;
  // Not empty when the title has dynamic content.
  std::string UserDataXsdUrl;
  std::shared_ptr<description::SignersInfo> SignersInfo;
  std::shared_ptr<MetadataInfoContainer> MetadataItems;
  std::shared_ptr<MetadataInfoContainer> EncryptedMetadataItems;
};

struct DocumentVersion {
  bool SupportsContentPatching = false;
  bool SupportsEncrypting = false;
  bool SupportsTemplateRecipientTitle = false;
  bool SupportsCorrectionRequest = false;
  bool IsActual = false;
  std::vector<std::shared_ptr<DocumentWorkflow>> Workflows;
  // The position in this vector is the title's position in the flat records.
  std::vector<std::shared_ptr<DocumentTitle>> Titles;
};

struct DocumentFunction {
  std::map<std::string, std::shared_ptr<DocumentVersion>> Versions;
};

struct DocumentType {
  std::string Title;
  bool RequiresFnsRegistration = false;
  // 0 "External", 1 "Internal"; 2 "UNKNOWN" for anything above.
  std::vector<int> SupportedDocflows;
  std::map<std::string, std::shared_ptr<DocumentFunction>> Functions;
};

struct DocumentTypeId {
  std::string typeNamedId;
  std::string function;
  std::string version;
};

// The type's name (not kept in the type) and the type.
std::pair<std::string, std::shared_ptr<DocumentType>> MakeDocumentType(const proto::DocumentTypeDescriptionV2& message);
std::shared_ptr<DocumentVersion> MakeDocumentVersion(const proto::DocumentVersionV2& message);
std::shared_ptr<DocumentTitle> MakeDocumentTitle(const proto::DocumentTitleV2& message);
std::shared_ptr<DocumentWorkflow> MakeDocumentWorkflow(const proto::DocumentWorkflowV2& message);
std::shared_ptr<MetadataInfo> MakeMetadataInfo(const proto::DocumentMetadataItemV2& message);
std::shared_ptr<MetadataInfoContainer> MakeMetadataInfoContainer(
    const google::protobuf::RepeatedPtrField<proto::DocumentMetadataItemV2>& items);

struct FlatDocumentTypeData {
  DocumentTypeId Id;
  std::shared_ptr<DocumentType> Type;
  std::shared_ptr<DocumentFunction> Function;
  std::shared_ptr<DocumentVersion> Version;
};

// For a type the catalogue does not know: the id with new empty descriptions.
std::shared_ptr<FlatDocumentTypeData> MakeEmptyFlatDocumentTypeData(const DocumentTypeId& id);

// One title of one type/function/version.
class FlatDocumentTitleData {
 public:
  // Empty ids, a new empty version and no title.
  FlatDocumentTitleData();
  // The title at this position of the version; throws std::out_of_range
  // "invalid vector subscript" past the end.
  FlatDocumentTitleData(DocumentTypeId id, std::shared_ptr<DocumentVersion> version, std::size_t position);

  const DocumentTypeId& GetId() const { return id; }
  const std::shared_ptr<DocumentVersion>& GetVersionDescription() const { return version; }
  const std::shared_ptr<DocumentTitle>& GetTitle() const { return title; }

  std::string_view GetFunction() const { return id.function; }
  std::string_view GetVersion() const { return id.version; }

  // The members below read the title: the record must have one.
  int GetTitleIndex() const { return title->Index; }
  bool IsFormal() const { return title->IsFormal; }
  std::string_view GetXsdUrl() const { return title->XsdUrl; }
  std::string_view GetUserDataXsdUrl() const { return title->UserDataXsdUrl; }
  const std::shared_ptr<SignersInfo>& GetSignersInfo() const { return title->SignersInfo; }
  const std::shared_ptr<MetadataInfoContainer>& GetMetadataItems() const { return title->MetadataItems; }
  const std::shared_ptr<MetadataInfoContainer>& GetEncryptedMetadataItems() const {
    return title->EncryptedMetadataItems;
  }
  // The version's first workflow marked default; an empty pointer when the
  // version marks none.
  std::shared_ptr<DocumentWorkflow> GetDefaultWorkflow() const;
  // Type, function, version and index with no separators.
  std::string GetCacheKey() const;
  // "[type; function; version; index]".
  std::string ToString() const;

 private:
  DocumentTypeId id;
  std::shared_ptr<DocumentVersion> version;
  std::shared_ptr<DocumentTitle> title;
};

// A type/function/version with one record per title, as documents carry it.
class FlatDocumentTypeInfo {
 public:
  // A type that was not found: no data and no titles.
  FlatDocumentTypeInfo() = default;
  explicit FlatDocumentTypeInfo(std::shared_ptr<FlatDocumentTypeData> data);

  const std::shared_ptr<FlatDocumentTypeData>& GetData() const { return data; }
  std::size_t GetCount() const { return titles ? titles->size() : 0; }
  // A copy; throws std::out_of_range "invalid vector subscript" past the end.
  FlatDocumentTitleData GetItem(std::size_t position) const;
  // The same record, not copied; valid while this info or a copy of it lives.
  const FlatDocumentTitleData& ItemAt(std::size_t position) const;

  std::string_view GetLabel() const { return data->Type->Title; }
  bool RequiresFnsRegistration() const { return data->Type->RequiresFnsRegistration; }
  std::span<const int> GetSupportedDocflows() const { return data->Type->SupportedDocflows; }
  bool SupportsContentPatching() const { return data->Version->SupportsContentPatching; }
  bool SupportsEncrypting() const { return data->Version->SupportsEncrypting; }
  bool SupportsTemplateRecipientTitle() const { return data->Version->SupportsTemplateRecipientTitle; }
  bool SupportsCorrectionRequest() const { return data->Version->SupportsCorrectionRequest; }
  bool IsActual() const { return data->Version->IsActual; }
  std::span<const std::shared_ptr<DocumentWorkflow>> GetWorkflows() const { return data->Version->Workflows; }

 private:
  std::shared_ptr<FlatDocumentTypeData> data;
  // Shared by copies: an info is copied into every document of its type.
  std::shared_ptr<const std::vector<FlatDocumentTitleData>> titles;
};

// What the host's catalogue objects hold.
class DocumentVersionRecord {
 public:
  DocumentVersionRecord(std::shared_ptr<DocumentVersion> version, DocumentTypeId id);

  const DocumentTypeId& GetId() const { return id; }
  const std::string& GetVersion() const { return id.version; }
  bool IsActual() const { return version->IsActual; }
  bool SupportsContentPatching() const { return version->SupportsContentPatching; }
  bool SupportsEncrypting() const { return version->SupportsEncrypting; }
  std::span<const std::shared_ptr<DocumentWorkflow>> GetWorkflows() const { return version->Workflows; }
  std::vector<FlatDocumentTitleData> GetTitles() const;

 private:
  std::shared_ptr<DocumentVersion> version;
  DocumentTypeId id;
};

class DocumentFunctionRecord {
 public:
  DocumentFunctionRecord(std::shared_ptr<DocumentFunction> function, std::string typeName, std::string functionName);

  const std::string& GetName() const { return functionName; }
  // In version order.
  std::vector<DocumentVersionRecord> GetVersions() const;

 private:
  std::shared_ptr<DocumentFunction> function;
  std::string typeName;
  std::string functionName;
};

class DocumentTypeRecord {
 public:
  DocumentTypeRecord(std::shared_ptr<DocumentType> type, std::string name);

  const std::string& GetName() const { return name; }
  const std::string& GetTitle() const { return type->Title; }
  bool RequiresFnsRegistration() const { return type->RequiresFnsRegistration; }
  std::span<const int> GetSupportedDocflows() const { return type->SupportedDocflows; }
  // In function-name order.
  std::vector<DocumentFunctionRecord> GetFunctions() const;
  // Whether every title of every version has its description and signers.
  bool TitlesComplete() const;

 private:
  std::shared_ptr<DocumentType> type;
  std::string name;
};

}  // namespace core::zendra::document::description

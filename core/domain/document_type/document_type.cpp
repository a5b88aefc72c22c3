/*
 * Turns the service's document type descriptions into a shared tree: a type holds functions by
 * name, a function holds versions by version text, and a version holds titles and workflows, each
 * title with id-sorted containers of metadata descriptions. All metadata descriptions of one type
 * are counted first and stored in one vector reserved to fit them; each container's pointers share
 * ownership of that vector while pointing into it, so it must not grow once filled. The flat title
 * data and the record classes then walk this tree, handing out one view per title with the type,
 * function and version names attached.
 */
#include "core/domain/document_type/document_type.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace core::zendra::document::description {

namespace {

// The last value of each range, which ClampAbove substitutes for anything larger.
constexpr int kDocflowUnknown = 2;
constexpr int kMetadataTypeUnknown = 5;
constexpr int kMetadataSourceUnknown = 2;

// Values beyond the named range are kept as the range's last name.
int ClampAbove(int value, int unknown) { return value > unknown ? unknown : value; }

// Raised for a title position at or past the end of a version's titles.
[[noreturn]] void ThrowBadSubscript() { throw std::out_of_range("invalid vector subscript"); }

// Orders a stored description before an id, for lower_bound over id-sorted items.
bool IdBefore(const std::shared_ptr<MetadataInfo>& item, std::string_view id) { return item->GetId() < id; }

MetadataInfo ReadMetadataInfo(const proto::DocumentMetadataItemV2& message) {
  // E.g. a message type of 8 is kept as 5 and a source of 4 as 2; smaller values, negative ones
  // included, pass unchanged.
  return MetadataInfo(message.id(), message.isrequired(), ClampAbove(message.type(), kMetadataTypeUnknown),
                      ClampAbove(message.source(), kMetadataSourceUnknown));
}

}  // namespace

MetadataInfo::MetadataInfo(std::string id, bool isRequired, int type, int source)
    : Id(std::move(id)), isRequired(isRequired), type(type), source(source) {}

// Keeps items sorted by id with one item per id: lower_bound finds where the id belongs, and an
// item already holding that id is replaced. E.g. adding b to [a, c] inserts at position 1; adding
// c again replaces the old c.
void MetadataInfoContainer::Add(std::shared_ptr<MetadataInfo> item) {
  const auto place = std::lower_bound(items.begin(), items.end(), std::string_view(item->GetId()), IdBefore);
  if (place != items.end() && (*place)->GetId() == item->GetId())
    *place = std::move(item);
  else
    items.insert(place, std::move(item));
}

const std::shared_ptr<MetadataInfo>& MetadataInfoContainer::Find(std::string_view id) const {
  // Static, so the reference returned for a missing id stays valid after the call.
  static const std::shared_ptr<MetadataInfo> empty;
  const auto found = std::lower_bound(items.begin(), items.end(), id, IdBefore);
  // lower_bound stops at the first id not below the one sought; anything but an exact match counts
  // as absent.
  return found == items.end() || (*found)->GetId() != id ? empty : *found;
}

std::shared_ptr<MetadataInfo> MakeMetadataInfo(const proto::DocumentMetadataItemV2& message) {
  // A lone description in its own allocation, outside any block.
  return std::make_shared<MetadataInfo>(ReadMetadataInfo(message));
}

namespace {

// The metadata items of the titles of one type: they live in one block that
// each item's pointer shares, since a catalogue holds tens of thousands of
// them. Reserved for every item beforehand, so that it never moves.
using MetadataBlock = std::shared_ptr<std::vector<MetadataInfo>>;

MetadataBlock NewMetadataBlock(std::size_t capacity) {
  auto block = std::make_shared<std::vector<MetadataInfo>>();
  // Reserving the whole count up front keeps element addresses stable while items are appended.
  block->reserve(capacity);
  return block;
}

std::size_t CountMetadataItems(const proto::DocumentTitleV2& title) {
  // Plain and encrypted descriptions both go into the block.
  return static_cast<std::size_t>(title.metadataitems_size() + title.encryptedmetadataitems_size());
}

std::size_t CountMetadataItems(const proto::DocumentVersionV2& version) {
  std::size_t count = 0;
  for (const auto& title : version.titles()) count += CountMetadataItems(title);
  return count;
}

std::shared_ptr<MetadataInfoContainer> MakeMetadataInfoContainer(
    const google::protobuf::RepeatedPtrField<proto::DocumentMetadataItemV2>& items, MetadataBlock& block) {
  // An empty list leaves the block untouched.
  if (items.empty()) return std::make_shared<MetadataInfoContainer>();
  // A block without room (never, when it was reserved for the type) is not
  // grown under the pointers into it: these items get one of their own.
  if (block->capacity() - block->size() < static_cast<std::size_t>(items.size()))
    block = NewMetadataBlock(static_cast<std::size_t>(items.size()));
  // Index in the block of this call's first item; earlier calls' items sit before it.
  const std::size_t first = block->size();
  for (const auto& item : items) block->push_back(ReadMetadataInfo(item));
  const std::span<MetadataInfo> given(block->data() + first, block->size() - first);

  // Positions in id order and then in the order given, so that of equal ids
  // the last one given ends its run.
  constexpr std::size_t kInlinePositions = 64;
  // Up to 64 positions sit on the stack; longer lists use the heap vector instead.
  std::uint32_t inlinePositions[kInlinePositions];
  std::vector<std::uint32_t> heapPositions;
  std::uint32_t* order = inlinePositions;
  if (given.size() > kInlinePositions) order = (heapPositions.resize(given.size()), heapPositions.data());
  for (std::uint32_t i = 0; i < given.size(); ++i) order[i] = i;
  // Ties on id break by given position, so of equal ids the later one always sorts after.
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const int compared = given[a].GetId().compare(given[b].GetId());
    return compared != 0 ? compared < 0 : a < b;
  };
  // The service sends most titles' items already in order.
  if (!std::is_sorted(order, order + given.size(), before)) std::sort(order, order + given.size(), before);

  std::vector<std::shared_ptr<MetadataInfo>> byId;
  byId.reserve(given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Skips an item when the next in order has the same id, so only the last given of each id is
    // kept. E.g. ids b, a, b at positions 0, 1, 2 sort to 1, 0, 2, and the result holds a from 1
    // and b from 2.
    if (i + 1 < given.size() && given[order[i + 1]].GetId() == given[order[i]].GetId()) continue;
    // Aliasing shared_ptr: it owns a share of the block but points at one element, so the block
    // lives as long as any of its descriptions.
    byId.emplace_back(block, &given[order[i]]);
  }
  return std::make_shared<MetadataInfoContainer>(std::move(byId));
}

std::shared_ptr<DocumentTitle> MakeDocumentTitle(const proto::DocumentTitleV2& message, MetadataBlock& block) {
  auto title = std::make_shared<DocumentTitle>();
  title->Index = message.titleindex();
  title->IsFormal = message.isformal();
  title->XsdUrl = message.xsdurl();
  title->UserDataXsdUrl = message.userdataxsdurl();
  title->SignersInfo = std::make_shared<SignersInfo>(message.signerinfo());
  // Both containers of a title draw on the same block.
  title->MetadataItems = MakeMetadataInfoContainer(message.metadataitems(), block);
  title->EncryptedMetadataItems = MakeMetadataInfoContainer(message.encryptedmetadataitems(), block);
  return title;
}

std::shared_ptr<DocumentVersion> MakeDocumentVersion(const proto::DocumentVersionV2& message, MetadataBlock& block) {
  auto version = std::make_shared<DocumentVersion>();
  version->SupportsContentPatching = message.supportscontentpatching();
  version->SupportsEncrypting = message.supportsencrypting();
  version->SupportsTemplateRecipientTitle = message.supportspredefinedrecipienttitle();
  version->SupportsCorrectionRequest = message.supportscorrectionrequest();
  version->IsActual = message.isactual();
  version->Titles.reserve(static_cast<std::size_t>(message.titles_size()));
  for (const auto& title : message.titles()) version->Titles.push_back(MakeDocumentTitle(title, block));
  version->Workflows.reserve(static_cast<std::size_t>(message.workflows_size()));
  for (const auto& workflow : message.workflows()) version->Workflows.push_back(MakeDocumentWorkflow(workflow));
  return version;
}

}  // namespace

std::shared_ptr<MetadataInfoContainer> MakeMetadataInfoContainer(
    const google::protobuf::RepeatedPtrField<proto::DocumentMetadataItemV2>& items) {
  // A block sized exactly for these items, so it has room for all of them.
  auto block = NewMetadataBlock(static_cast<std::size_t>(items.size()));
  return MakeMetadataInfoContainer(items, block);
}

std::shared_ptr<DocumentWorkflow> MakeDocumentWorkflow(const proto::DocumentWorkflowV2& message) {
  return std::make_shared<DocumentWorkflow>(DocumentWorkflow{message.id(), message.isdefault()});
}

std::shared_ptr<DocumentTitle> MakeDocumentTitle(const proto::DocumentTitleV2& message) {
  // Sized for the title's plain and encrypted items together.
  auto block = NewMetadataBlock(CountMetadataItems(message));
  return MakeDocumentTitle(message, block);
}

std::shared_ptr<DocumentVersion> MakeDocumentVersion(const proto::DocumentVersionV2& message) {
  auto block = NewMetadataBlock(CountMetadataItems(message));
  return MakeDocumentVersion(message, block);
}

std::pair<std::string, std::shared_ptr<DocumentType>> MakeDocumentType(const proto::DocumentTypeDescriptionV2& message) {
  auto type = std::make_shared<DocumentType>();
  type->Title = message.title();
  type->RequiresFnsRegistration = message.requiresfnsregistration();
  // Docflow values above the named range are kept as that range's last value (2).
  for (const int docflow : message.supporteddocflows()) type->SupportedDocflows.push_back(ClampAbove(docflow, kDocflowUnknown));
  // Counted over all functions and versions before any is built, so one block fits the whole type.
  std::size_t items = 0;
  for (const auto& functionMessage : message.functions())
    for (const auto& versionMessage : functionMessage.versions()) items += CountMetadataItems(versionMessage);
  auto block = NewMetadataBlock(items);
  // Unlike metadata items, the first function and version of a name win.
  for (const auto& functionMessage : message.functions()) {
    auto function = std::make_shared<DocumentFunction>();
    for (const auto& versionMessage : functionMessage.versions()) {
      if (!function->Versions.contains(versionMessage.version()))
        function->Versions.emplace(versionMessage.version(), MakeDocumentVersion(versionMessage, block));
    }
    // emplace keeps an existing entry, which is how the first function of a name wins; a later one
    // is built and then discarded.
    type->Functions.emplace(functionMessage.name(), std::move(function));
  }
  return {message.name(), std::move(type)};
}

std::shared_ptr<FlatDocumentTypeData> MakeEmptyFlatDocumentTypeData(const DocumentTypeId& id) {
  // Every part is a fresh empty object rather than null, so the data can be walked like a real
  // type.
  return std::make_shared<FlatDocumentTypeData>(FlatDocumentTypeData{id, std::make_shared<DocumentType>(),
                                                                     std::make_shared<DocumentFunction>(),
                                                                     std::make_shared<DocumentVersion>()});
}

// Only the version is made; the title is left default.
FlatDocumentTitleData::FlatDocumentTitleData() : version(std::make_shared<DocumentVersion>()) {}

FlatDocumentTitleData::FlatDocumentTitleData(DocumentTypeId id, std::shared_ptr<DocumentVersion> version,
                                             std::size_t position)
    : id(std::move(id)), version(std::move(version)) {
  // Checked before indexing, so a bad position throws out_of_range instead of reading past the
  // titles.
  if (position >= this->version->Titles.size()) ThrowBadSubscript();
  title = this->version->Titles[position];
}

std::shared_ptr<DocumentWorkflow> FlatDocumentTitleData::GetDefaultWorkflow() const {
  const auto& workflows = version->Workflows;
  const auto found = std::find_if(workflows.begin(), workflows.end(),
                                  [](const std::shared_ptr<DocumentWorkflow>& workflow) { return workflow->IsDefault; });
  // The first workflow marked default, or null when none is.
  return found == workflows.end() ? nullptr : *found;
}

std::string FlatDocumentTitleData::GetCacheKey() const {
  // Parts are joined with no separator: type T, function F, version 1 and title index 2 give TF12.
  return id.typeNamedId + id.function + id.version + std::to_string(title->Index);
}

std::string FlatDocumentTitleData::ToString() const {
  // The same parts bracketed and separated by semicolons, e.g. [T; F; 1; 2].
  return "[" + id.typeNamedId + "; " + id.function + "; " + id.version + "; " + std::to_string(title->Index) + "]";
}

namespace {

std::vector<FlatDocumentTitleData> FlattenTitles(const DocumentTypeId& id,
                                                 const std::shared_ptr<DocumentVersion>& version) {
  std::vector<FlatDocumentTitleData> titles;
  // One entry per title in order, each sharing the version and taking its own copy of the id.
  titles.reserve(version->Titles.size());
  for (std::size_t position = 0; position < version->Titles.size(); ++position)
    titles.emplace_back(id, version, position);
  return titles;
}

}  // namespace

// Uses this->data because the parameter has been moved from; the title list is built once here and
// held through a shared pointer to a const vector.
FlatDocumentTypeInfo::FlatDocumentTypeInfo(std::shared_ptr<FlatDocumentTypeData> data)
    : data(std::move(data)),
      titles(std::make_shared<const std::vector<FlatDocumentTitleData>>(
          FlattenTitles(this->data->Id, this->data->Version))) {}

// Returns a copy of the entry; ItemAt gives a reference and does the range check.
FlatDocumentTitleData FlatDocumentTypeInfo::GetItem(std::size_t position) const { return ItemAt(position); }

const FlatDocumentTitleData& FlatDocumentTypeInfo::ItemAt(std::size_t position) const {
  if (position >= GetCount()) ThrowBadSubscript();
  return (*titles)[position];
}

DocumentVersionRecord::DocumentVersionRecord(std::shared_ptr<DocumentVersion> version, DocumentTypeId id)
    : version(std::move(version)), id(std::move(id)) {}

// Built anew on each call rather than stored.
std::vector<FlatDocumentTitleData> DocumentVersionRecord::GetTitles() const { return FlattenTitles(id, version); }

DocumentFunctionRecord::DocumentFunctionRecord(std::shared_ptr<DocumentFunction> function, std::string typeName,
                                               std::string functionName)
    : function(std::move(function)), typeName(std::move(typeName)), functionName(std::move(functionName)) {}

// Each version record gets the full id: type name, function name and the version's text.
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
  // Each function record carries the type's name alongside the function's.
  for (const auto& [functionName, function] : type->Functions) functions.emplace_back(function, name, functionName);
  return functions;
}

// True only when every title of every version of every function exists and has signer info; a type
// with no functions passes.
bool DocumentTypeRecord::TitlesComplete() const {
  for (const auto& [functionName, function] : type->Functions)
    for (const auto& [versionName, version] : function->Versions)
      for (const auto& title : version->Titles)
        if (!title || !title->SignersInfo) return false;
  return true;
}

}  // namespace core::zendra::document::description

#pragma once

// The documents of a message to post: a title of a document type (its file
// name, type record, receipt and workflow wishes), the seller's part of a
// message (comment, links to other documents, metadata), and the seller
// titles of the pre-XSD types, which are named by a type triple that is
// resolved through the box's catalogue each time the message is built.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/document/document_id.h"
#include "core/domain/document_type/document_type.h"
#include "core/posting/attachment/signable_attachment.h"

namespace Zendra::Api::Proto::Events {
class DocumentAttachment;
class MessageToPost;
}  // namespace Zendra::Api::Proto::Events
namespace core::zendra::document::metadata {
class Metadata;
}

namespace core::zendra::posting::attachment {

using MetadataList = std::list<std::shared_ptr<document::metadata::Metadata>>;

// Appends an item with empty key and value; the host fills it afterwards.
std::shared_ptr<document::metadata::Metadata>& AddMetadataItem(MetadataList& list);

// The items to post, in list order: those whose key the title declares with
// source "User" (1), when the title marks them required or their value is
// not empty. A null title declares nothing.
std::vector<std::shared_ptr<document::metadata::Metadata>> SelectMetadataToPost(
    const MetadataList& list, const document::description::MetadataInfoContainer* title);

class TitleAttachment : public SignableAttachment {
 public:
  TitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName,
                  document::description::FlatDocumentTitleData record, bool isTest);
  TitleAttachment(std::shared_ptr<api::BoxContext> context, document::description::FlatDocumentTitleData record,
                  bool isTest);
  ~TitleAttachment() override;

  // Makes or replaces the content before it is posted or saved.
  virtual void GenerateContent() = 0;

  std::string_view GetFileName() const { return fileName; }
  void SetFileName(std::string value) { fileName = std::move(value); }
  bool NeedReceipt() const { return needReceipt; }
  void SetNeedReceipt(bool value) { needReceipt = value; }
  const std::optional<int>& GetWorkflowId() const { return workflowId; }
  void SetWorkflowId(int value) { workflowId = value; }
  const document::description::FlatDocumentTitleData& GetDocumentType() const { return documentType; }

  // GenerateContent, then the content.
  std::span<const std::byte> GetGeneratedContent();

 protected:
  void SetDocumentType(document::description::FlatDocumentTitleData record) { documentType = std::move(record); }

 private:
  std::string fileName;
  document::description::FlatDocumentTitleData documentType;
  bool needReceipt = false;
  std::optional<int> workflowId;
};

class SellerTitleAttachment : public TitleAttachment {
 public:
  // The type record is the first title of `type`: std::out_of_range
  // "invalid vector subscript" when it has none.
  SellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                        const document::description::FlatDocumentTypeInfo& type);
  SellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                        std::string fileName, const document::description::FlatDocumentTypeInfo& type);
  ~SellerTitleAttachment() override;

  // The type text the document to send shows.
  virtual std::string_view GetType() const = 0;
  // The type triple the document goes out under, as far as it is known
  // before the conversion (for usage statistics).
  virtual document::description::DocumentTypeId GetTypeTriple() const { return GetDocumentType().GetId(); }
  // Writes this document's part of the message.
  virtual void ToProto(Zendra::Api::Proto::Events::DocumentAttachment& out) = 0;
  // Settles what would fail the conversion with needSign, before any part of
  // the message is uploaded or signed: the type and the signability.
  virtual void Prepare(bool needSign);

  std::string_view GetComment() const { return comment; }
  void SetComment(std::string value) { comment = std::move(value); }
  bool NeedRecipientSignature() const { return needRecipientSignature; }
  void SetNeedRecipientSignature(bool value) { needRecipientSignature = value; }
  std::string_view GetCustomDocumentId() const { return customDocumentId; }
  void SetCustomDocumentId(std::string value) { customDocumentId = std::move(value); }
  std::string_view GetEditingSettingId() const { return editingSettingId; }
  void SetEditingSettingId(std::string value) { editingSettingId = std::move(value); }
  void AddInitialDocument(document::DocumentId id) { initialDocuments.push_back(std::move(id)); }
  void AddSubordinateDocument(document::DocumentId id) { subordinateDocuments.push_back(std::move(id)); }
  const std::vector<document::DocumentId>& GetInitialDocuments() const { return initialDocuments; }
  const std::vector<document::DocumentId>& GetSubordinateDocuments() const { return subordinateDocuments; }
  // The host's items.
  MetadataList& GetMetadata() { return metadata; }

  // The lock of the message this document belongs to. Whoever changes the
  // document from the host holds it, so a change waits while a send on
  // another thread converts the message. Unlocked when the document is in
  // no message.
  void ShareLock(std::shared_ptr<std::mutex> lock) { messageLock = std::move(lock); }
  std::unique_lock<std::mutex> Lock() const {
    return messageLock ? std::unique_lock<std::mutex>(*messageLock) : std::unique_lock<std::mutex>();
  }

  // Sets the need-sign flag, gives a signed document the message's power of
  // attorney, and appends this document's part to DocumentAttachments.
  void AddToMessage(Zendra::Api::Proto::Events::MessageToPost& message, bool needSign,
                    std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

  // The common writer every ToProto ends with: the type triple, the texts
  // and flags that are set, the linked ids, the selected metadata (the
  // host's items, then `kindItems`), then the signed content.
  void FillDocumentAttachment(Zendra::Api::Proto::Events::DocumentAttachment& out,
                              const MetadataList& kindItems = {}) const;

 private:
  std::string comment;
  bool needRecipientSignature = false;
  std::string customDocumentId;
  std::string editingSettingId;
  std::vector<document::DocumentId> initialDocuments;
  std::vector<document::DocumentId> subordinateDocuments;
  MetadataList metadata;
  std::shared_ptr<std::mutex> messageLock;
};

// The seller titles of the pre-XSD types: named by TypeNamedId, Function
// and Version. Each conversion resolves the triple through the box's
// catalogue (an empty Function or Version takes the catalogue's first at its
// level) and builds the kind's metadata items afresh, so posting the same
// document twice posts its items once each time.
class OldSellerTitleAttachment : public SellerTitleAttachment {
 public:
  OldSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::string_view typeNamedId,
                           std::string_view function, std::string_view version);
  OldSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                           std::string fileName, std::string_view typeNamedId, std::string_view function,
                           std::string_view version);
  ~OldSellerTitleAttachment() override;

  std::string_view GetType() const override { return typeNamedId; }
  void ToProto(Zendra::Api::Proto::Events::DocumentAttachment& out) override;
  void Prepare(bool needSign) override;
  // The stored triple: the record is only resolved at the conversion.
  document::description::DocumentTypeId GetTypeTriple() const override {
    return {typeNamedId, function, version};
  }

  // Appends the kind's own items to `items`.
  virtual void AddMetadata(MetadataList& items) const = 0;

  std::string_view GetTypeNamedId() const { return typeNamedId; }
  std::string_view GetFunction() const { return function; }
  std::string_view GetVersion() const { return version; }
  // A triple the host writes is one it names: from then on a Function or
  // Version the catalogue lacks is refused rather than replaced.
  void SetTypeNamedId(std::string value) {
    typeNamedId = std::move(value);
    strictTriple = true;
  }
  void SetFunction(std::string value) {
    function = std::move(value);
    strictTriple = true;
  }
  void SetVersion(std::string value) {
    version = std::move(value);
    strictTriple = true;
  }

  // The recipient's box; the package send task writes it before posting.
  std::string buyerBoxId;

 protected:
  // When set, a Function or Version the catalogue lacks is refused instead
  // of resolved to the first one: the host named them.
  bool strictTriple = false;

 private:
  // The catalogue record of the triple. An empty or unknown TypeNamedId
  // (and, when strictTriple, an unknown Function or Version) raises
  // E_UNSUPPORTED_DOCUMENT_TYPE: a document never goes out under a type
  // the host did not name.
  document::description::FlatDocumentTitleData Resolve() const;

  std::string typeNamedId;
  std::string function;
  std::string version;
};

}  // namespace core::zendra::posting::attachment

#pragma once

// The formalized seller titles the host fills through a content model:
// invoices and their revisions and corrections, the universal transfer and
// correction documents, the waybills and acceptance certificates. While a
// model is held, each conversion (and each save) has the service generate the
// title XML from it, with the seller's and the buyer's boxes, and posts those
// bytes. Without a model the content goes out as the host gave it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/posting/attachment/title_attachment.h"
#include "core/posting/attachment/with_content_representation.h"

namespace core::zendra::content::old {
class Invoice;
class InvoiceCorrection;
class UtdSellerTitle;
class UcdSellerTitle;
class TovTorgSellerTitle;
struct Act552SellerTitle;
struct ActSellerTitle;
struct Torg12SellerTitle;
}  // namespace core::zendra::content::old

namespace core::zendra::posting::attachment {

// What a kind stores for the catalogue lookup.
struct SellerTitleKind {
  std::string_view typeNamedId;
  std::string_view function;
  std::string_view defaultVersion;
  // Stored whatever version the kind is given.
  bool fixedVersion = false;
};

template <typename T>
class ModelSellerTitleAttachment : public OldSellerTitleAttachment, public WithContentRepresentation<T> {
 public:
  using Model = T;

  // With a model: the service's XML of it replaces the content. A failed
  // generation leaves the content as it was.
  void GenerateContent() override {
    if (!this->GetRepresentation()) return;
    std::vector<std::byte> out;
    GenerateContent(out);
    SetContent(std::move(out));
  }
  // Generates into `out` from the model, which is set; the content stays.
  void GenerateContent(std::vector<std::byte>& out) override = 0;
  void AddMetadata(MetadataList&) const override {}

 protected:
  ModelSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                             std::string_view version, std::shared_ptr<T> model)
      : OldSellerTitleAttachment(std::move(context), kind.typeNamedId, kind.function, StoredVersion(kind, version)),
        WithContentRepresentation<T>(std::move(model)) {}
  ModelSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                             std::string fileName, const SellerTitleKind& kind, std::string_view version)
      : OldSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kind.typeNamedId,
                                 kind.function, StoredVersion(kind, version)) {}

 private:
  static std::string_view StoredVersion(const SellerTitleKind& kind, std::string_view version) {
    return kind.fixedVersion || version.empty() ? kind.defaultVersion : version;
  }
};

// The families: how a kind reads given XML into its model and which service
// call generates its XML. The kinds below differ only in what they store.

class InvoiceFamilyAttachment : public ModelSellerTitleAttachment<content::old::Invoice> {
 public:
  void GenerateContent(std::vector<std::byte>& out) override;
  using ModelSellerTitleAttachment::GenerateContent;

 protected:
  InvoiceFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                          std::string_view version);
  InvoiceFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                          std::string fileName, bool read, const SellerTitleKind& kind, std::string_view version);

 private:
  // The kind's own type name, whatever type the host later stores.
  std::string_view invoiceType;
};

class InvoiceCorrectionFamilyAttachment : public ModelSellerTitleAttachment<content::old::InvoiceCorrection> {
 public:
  void GenerateContent(std::vector<std::byte>& out) override;
  using ModelSellerTitleAttachment::GenerateContent;

 protected:
  InvoiceCorrectionFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                                    std::string_view version);
  InvoiceCorrectionFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                    std::string fileName, bool read, const SellerTitleKind& kind,
                                    std::string_view version);

 private:
  // The kind's own type name, whatever type the host later stores.
  std::string_view invoiceType;
};

class UtdFamilyAttachment : public ModelSellerTitleAttachment<content::old::UtdSellerTitle> {
 public:
  void GenerateContent(std::vector<std::byte>& out) override;
  using ModelSellerTitleAttachment::GenerateContent;

 protected:
  UtdFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                      std::string_view version);
  UtdFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                      std::string fileName, bool read, const SellerTitleKind& kind, std::string_view version);
};

class UcdFamilyAttachment : public ModelSellerTitleAttachment<content::old::UcdSellerTitle> {
 public:
  void GenerateContent(std::vector<std::byte>& out) override;
  using ModelSellerTitleAttachment::GenerateContent;

 protected:
  UcdFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                      std::string_view version);
  UcdFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                      std::string fileName, bool read, const SellerTitleKind& kind, std::string_view version);
};

#define ZENDRA_MODEL_KIND(Class, Family)                                                                         \
  class Class : public Family {                                                                                  \
   public:                                                                                                       \
    Class(std::shared_ptr<api::BoxContext> context, std::string_view version);                                  \
    Class(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName, bool read, \
          std::string_view version);                                                                             \
  };

ZENDRA_MODEL_KIND(InvoiceSellerAttachment, InvoiceFamilyAttachment)
ZENDRA_MODEL_KIND(InvoiceRevisionSellerAttachment, InvoiceFamilyAttachment)
// Always stores "invoicecor_05_02_02", whatever version it is given.
ZENDRA_MODEL_KIND(InvoiceCorrectionSellerAttachment, InvoiceCorrectionFamilyAttachment)
ZENDRA_MODEL_KIND(InvoiceCorrectionRevisionSellerAttachment, InvoiceCorrectionFamilyAttachment)
ZENDRA_MODEL_KIND(InvoiceUtdSellerAttachment, UtdFamilyAttachment)
ZENDRA_MODEL_KIND(UniversalTransferDocumentSellerAttachment, UtdFamilyAttachment)
ZENDRA_MODEL_KIND(UniversalTransferDocumentRevisionSellerAttachment, UtdFamilyAttachment)
ZENDRA_MODEL_KIND(XmlAcceptanceCertificateUtdSellerAttachment, UtdFamilyAttachment)
ZENDRA_MODEL_KIND(XmlTorg12UtdSellerAttachment, UtdFamilyAttachment)
ZENDRA_MODEL_KIND(InvoiceUcdSellerAttachment, UcdFamilyAttachment)
ZENDRA_MODEL_KIND(UniversalCorrectionDocumentSellerAttachment, UcdFamilyAttachment)
ZENDRA_MODEL_KIND(UniversalCorrectionDocumentRevisionSellerAttachment, UcdFamilyAttachment)
#undef ZENDRA_MODEL_KIND

#define ZENDRA_MODEL_KIND(Class, Model)                                                                          \
  class Class : public ModelSellerTitleAttachment<Model> {                                                       \
   public:                                                                                                       \
    Class(std::shared_ptr<api::BoxContext> context, std::string_view version);                                  \
    Class(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName, bool read, \
          std::string_view version);                                                                             \
    void GenerateContent(std::vector<std::byte>& out) override;                                                 \
    using ModelSellerTitleAttachment::GenerateContent;                                                           \
  };

ZENDRA_MODEL_KIND(TovTorgSellerAttachment, content::old::TovTorgSellerTitle)
ZENDRA_MODEL_KIND(RezruSellerAttachment, content::old::Act552SellerTitle)
// These two let the model build the message first, so the boxes set after it
// win over the model's own; and they generate with a fixed version.
ZENDRA_MODEL_KIND(XmlAcceptanceCertificateSellerAttachment, content::old::ActSellerTitle)
ZENDRA_MODEL_KIND(XmlTorg12SellerAttachment, content::old::Torg12SellerTitle)
#undef ZENDRA_MODEL_KIND

}  // namespace core::zendra::posting::attachment

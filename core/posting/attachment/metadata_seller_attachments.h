#pragma once

// The seller titles that post a file the host already has, unchanged, under
// a fixed type, with the few header values of their kind as metadata items;
// and the one that posts under the type the host names ("Document").

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/posting/attachment/title_attachment.h"
#include "foundation/core/utils/datetime.h"

namespace core::zendra::posting::attachment {

// The file kinds keep their bytes: nothing to generate.
class FileSellerTitleAttachment : public OldSellerTitleAttachment {
 public:
  using OldSellerTitleAttachment::OldSellerTitleAttachment;
  void GenerateContent() override {}
};

// DocumentNumber and DocumentDate, which every metadata kind has.
class NumberedFileAttachment : public FileSellerTitleAttachment {
 public:
  using FileSellerTitleAttachment::FileSellerTitleAttachment;

  const std::string& GetDocumentNumber() const { return DocumentNumber; }
  void SetDocumentNumber(std::string value) { DocumentNumber = std::move(value); }
  const utils::DateTime& GetDocumentDate() const { return DocumentDate; }
  void SetDocumentDate(const utils::DateTime& value) { DocumentDate = value; }

 protected:
  void Append(MetadataList& items, std::string key, std::string value) const;
  void AppendFileName(MetadataList& items) const;
  void AppendNumber(MetadataList& items) const { Append(items, "DocumentNumber", DocumentNumber); }
  void AppendDate(MetadataList& items) const { Append(items, "DocumentDate", DocumentDate.ToString()); }

 private:
  std::string DocumentNumber;
  utils::DateTime DocumentDate;
};

// Grounds, Total and Vat of the acts and waybills.
class TotalsFileAttachment : public NumberedFileAttachment {
 public:
  using NumberedFileAttachment::NumberedFileAttachment;

  const std::string& GetGrounds() const { return Grounds; }
  void SetGrounds(std::string value) { Grounds = std::move(value); }
  const std::string& GetTotal() const { return Total; }
  void SetTotal(std::string value) { Total = std::move(value); }
  // As "%f" writes it, whatever the process locale: 12.5 -> "12.500000".
  void SetTotal(double value);
  const std::string& GetVat() const { return Vat; }
  void SetVat(std::string value) { Vat = std::move(value); }
  void SetVat(double value);

 protected:
  void AppendGrounds(MetadataList& items) const { Append(items, "Grounds", Grounds); }
  void AppendTotal(MetadataList& items) const { Append(items, "TotalSum", Total); }
  void AppendVat(MetadataList& items) const { Append(items, "TotalVat", Vat); }

 private:
  std::string Grounds;
  std::string Total;
  std::string Vat;
};

// The spelling of the class name is the established one.
class AccetanceCertificateSellerAttachment : public TotalsFileAttachment {
 public:
  AccetanceCertificateSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                       std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class ProformaInvoiceSellerAttachment : public TotalsFileAttachment {
 public:
  ProformaInvoiceSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                  std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class Torg12SellerAttachment : public TotalsFileAttachment {
 public:
  Torg12SellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                         std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class ContractSellerAttachment : public NumberedFileAttachment {
 public:
  ContractSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                           std::string fileName);
  void AddMetadata(MetadataList& items) const override;

  const std::string& GetContractType() const { return ContractType; }
  void SetContractType(std::string value) { ContractType = std::move(value); }
  const std::string& GetContractPrice() const { return ContractPrice; }
  void SetContractPrice(std::string value) { ContractPrice = std::move(value); }

 private:
  std::string ContractType;
  std::string ContractPrice;
};

// The five kinds with only a number and a date.
class CertificateRegistrySellerAttachment : public NumberedFileAttachment {
 public:
  CertificateRegistrySellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                      std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class NonformalizedSellerAttachment : public NumberedFileAttachment {
 public:
  NonformalizedSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class PriceListAgreementSellerAttachment : public NumberedFileAttachment {
 public:
  PriceListAgreementSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                     std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

class ServiceDetailsSellerAttachment : public NumberedFileAttachment {
 public:
  ServiceDetailsSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                 std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

// Posts the date before the number.
class ReconciliationActSellerAttachment : public NumberedFileAttachment {
 public:
  ReconciliationActSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                    std::string fileName);
  void AddMetadata(MetadataList& items) const override;
};

// Any type the host names by its triple (all three empty at first). Its
// Function and Version, when set, must be in the catalogue.
class OldUniversalSellerTitleAttachment : public FileSellerTitleAttachment {
 public:
  OldUniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                    std::string fileName);
  std::string_view GetType() const override { return "Document"; }
  void AddMetadata(MetadataList&) const override {}
};

}  // namespace core::zendra::posting::attachment

#pragma once

// The buyer titles of TovTorg waybills and of universal transfer and
// correction documents: their messages carry the same fields under the same
// numbers, so both titles share this layout and its conversion, and each
// names the members as its own host objects do.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/employee.h"
#include "core/content/common/extended_signer.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class TovTorgBuyerTitleInfo;
class UniversalTransferDocumentBuyerTitleInfo;
}  // namespace Zendra::Api::Proto::Invoicing

namespace core::zendra::content::old {

class NewerBuyerTitle {
 public:
  static constexpr std::uint32_t kCreator = 0x1;
  static constexpr std::uint32_t kCreatorBase = 0x2;

  std::uint32_t presence = 0;
  // Named DocumentCreator and DocumentCreatorBase by the TovTorg title.
  std::string Creator;
  std::string CreatorBase;
  ZENDRA_PRESENT_TEXT(OperationCode, 0x4)
  ZENDRA_PRESENT_TEXT(OperationContent, 0x8)
  ZENDRA_PRESENT_DATE(AcceptanceDate, 0x10)

 public:
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  std::shared_ptr<part::Employee> Employee = std::make_shared<part::Employee>();
  std::shared_ptr<part::OtherIssuer> OtherIssuer = std::make_shared<part::OtherIssuer>();
  // Named AdditionalInfo by the TovTorg title and AdditionalInfoId by the
  // universal one.
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfo = std::make_shared<part::AdditionalInfoId>();

  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  const std::shared_ptr<part::Employee>& GetEmployee() const { return Employee; }
  const std::shared_ptr<part::OtherIssuer>& GetOtherIssuer() const { return OtherIssuer; }
  std::shared_ptr<common::ExtendedSigner> AddSigner();

 protected:
  void StoreCreator(std::string text) {
    Creator = std::move(text);
    presence |= kCreator;
  }
  void StoreCreatorBase(std::string text) {
    CreatorBase = std::move(text);
    presence |= kCreatorBase;
  }
  // Each field the message has, with its bit; dates by DateTime(text, 0).
  static void Read(const Zendra::Api::Proto::Invoicing::TovTorgBuyerTitleInfo& message, NewerBuyerTitle& title);
  static void Read(const Zendra::Api::Proto::Invoicing::UniversalTransferDocumentBuyerTitleInfo& message,
                   NewerBuyerTitle& title);
};

class TovTorgBuyerTitle : public NewerBuyerTitle {
 public:
  const std::string& GetDocumentCreator() const { return Creator; }
  void SetDocumentCreator(std::string text) { StoreCreator(std::move(text)); }
  const std::string& GetDocumentCreatorBase() const { return CreatorBase; }
  void SetDocumentCreatorBase(std::string text) { StoreCreatorBase(std::move(text)); }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfo() const { return AdditionalInfo; }

  static std::unique_ptr<TovTorgBuyerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::TovTorgBuyerTitleInfo& message);
};

// Also the buyer title of the universal correction document.
class UtdBuyerTitle : public NewerBuyerTitle {
 public:
  const std::string& GetCreator() const { return Creator; }
  void SetCreator(std::string text) { StoreCreator(std::move(text)); }
  const std::string& GetCreatorBase() const { return CreatorBase; }
  void SetCreatorBase(std::string text) { StoreCreatorBase(std::move(text)); }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfo; }

  static std::unique_ptr<UtdBuyerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::UniversalTransferDocumentBuyerTitleInfo& message);
};

}  // namespace core::zendra::content::old

#pragma once

// The buyer title of an acceptance certificate in the 552 format, read from
// the message the service parses it into. It is never sent back.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/extended_signer.h"
#include "core/content/old/utils/presence_fields.h"

namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificate552BuyerTitleInfo;
}

namespace core::zendra::content::old {

class Act552BuyerTitle {
 public:
  std::uint32_t presence = 0;
  std::vector<std::shared_ptr<common::ExtendedSigner>> Signers;
  ZENDRA_PRESENT_TEXT(DocumentCreator, 0x1)
  ZENDRA_PRESENT_TEXT(DocumentCreatorBase, 0x2)
  ZENDRA_PRESENT_TEXT(OperationType, 0x4)
  ZENDRA_PRESENT_TEXT(OperationContent, 0x10)
  ZENDRA_PRESENT_DATE(AcceptanceDate, 0x20)
  ZENDRA_PRESENT_DATE(CreatedThingAcceptDate, 0x40)
  ZENDRA_PRESENT_TEXT(CreatedThingInfo, 0x80)

 public:
  std::shared_ptr<part::AdditionalInfoId> AdditionalInfoId = std::make_shared<part::AdditionalInfoId>();

  std::vector<std::shared_ptr<common::ExtendedSigner>>& GetSigners() { return Signers; }
  const std::shared_ptr<part::AdditionalInfoId>& GetAdditionalInfoId() const { return AdditionalInfoId; }
  std::shared_ptr<common::ExtendedSigner> AddSigner();

  // Dates by DateTime(text, 1).
  static std::unique_ptr<Act552BuyerTitle> FromProto(
      const Zendra::Api::Proto::Invoicing::AcceptanceCertificate552BuyerTitleInfo& message);
};

}  // namespace core::zendra::content::old

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceCorrectionItem;
}

namespace core::zendra::content::old::part {

// A line of the older invoice correction title: its values before and after
// the correction and the resulting increase and decrease. Once subscribed to
// its two value parts it recomputes its differences as they change.
class InvoiceCorrectionItem : public utils::IItemSubscriber {
 public:
  const std::string& GetProduct() const { return Product; }
  const std::shared_ptr<ItemFields>& GetOriginalValues() const { return OriginalValues; }
  const std::shared_ptr<ItemFields>& GetCorrectedValues() const { return CorrectedValues; }
  const std::shared_ptr<AmountsDiff>& GetAmountsInc() const { return AmountsInc; }
  const std::shared_ptr<AmountsDiff>& GetAmountsDec() const { return AmountsDec; }
  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  void SetProduct(std::string text) { Product = std::move(text); }
  // Appends a new empty pair and returns it.
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // An unchanged total gives 0 in both differences, and so does an unchanged
  // amount without VAT; other differences are absent on the side that did
  // not move. Raises the stod errors for a value text without a number.
  void OnItemChanged(const std::string& field) override;

  // The product when not empty, every additional info, both value parts and
  // both differences always (an entirely absent one as an empty field).
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceCorrectionItem& message) const;

  std::string Product;
  std::shared_ptr<ItemFields> OriginalValues = std::make_shared<ItemFields>();
  std::shared_ptr<ItemFields> CorrectedValues = std::make_shared<ItemFields>();
  std::shared_ptr<AmountsDiff> AmountsInc = std::make_shared<AmountsDiff>();
  std::shared_ptr<AmountsDiff> AmountsDec = std::make_shared<AmountsDiff>();
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;
};

}  // namespace core::zendra::content::old::part

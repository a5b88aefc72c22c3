#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/item_fields.h"
#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class ExtendedInvoiceCorrectionItem;
}

namespace core::zendra::content::old::part {

// A line of the universal correction document's table: its values before
// and after the correction, the resulting increase and decrease, and its
// accounts. Once subscribed to its two value parts it recomputes its
// differences as they change.
class ExtendedInvoiceCorrectionItem : public utils::IItemSubscriber {
 public:
  const std::string& GetProduct() const { return Product; }
  const std::shared_ptr<ItemFields>& GetOriginalValues() const { return OriginalValues; }
  const std::shared_ptr<ItemFields>& GetCorrectedValues() const { return CorrectedValues; }
  const std::shared_ptr<AmountsDiff>& GetAmountsInc() const { return AmountsInc; }
  const std::shared_ptr<AmountsDiff>& GetAmountsDec() const { return AmountsDec; }
  const std::string& GetItemAccountDebit() const { return ItemAccountDebit; }
  const std::string& GetItemAccountCredit() const { return ItemAccountCredit; }
  std::vector<std::shared_ptr<StructedAdditionalInfo>>& GetStructedAdditionalInfos() { return StructedAdditionalInfos; }
  void SetProduct(std::string text) { Product = std::move(text); }
  void SetItemAccountDebit(std::string text) { ItemAccountDebit = std::move(text); }
  void SetItemAccountCredit(std::string text) { ItemAccountCredit = std::move(text); }
  // Appends a new empty pair and returns it.
  std::shared_ptr<StructedAdditionalInfo> AddStructedAdditionalInfo();

  // A difference is absent on the side that did not move; an unchanged
  // amount gives 0 as its increase. Raises the stod errors for a value text
  // without a number.
  void OnItemChanged(const std::string& field) override;

  // Product and accounts (empty when absent), the value parts and
  // differences the message has (nothing is published), every additional
  // info.
  static void FromProto(const Zendra::Api::Proto::Invoicing::ExtendedInvoiceCorrectionItem& message,
                        ExtendedInvoiceCorrectionItem& item);
  // The product and accounts when not empty, both value parts always, each
  // difference when not empty, every additional info.
  void ToProto(Zendra::Api::Proto::Invoicing::ExtendedInvoiceCorrectionItem& message) const;

  std::string Product;
  std::shared_ptr<ItemFields> OriginalValues = std::make_shared<ItemFields>();
  std::shared_ptr<ItemFields> CorrectedValues = std::make_shared<ItemFields>();
  std::shared_ptr<AmountsDiff> AmountsInc = std::make_shared<AmountsDiff>();
  std::shared_ptr<AmountsDiff> AmountsDec = std::make_shared<AmountsDiff>();
  std::string ItemAccountDebit;
  std::string ItemAccountCredit;
  std::vector<std::shared_ptr<StructedAdditionalInfo>> StructedAdditionalInfos;
};

}  // namespace core::zendra::content::old::part

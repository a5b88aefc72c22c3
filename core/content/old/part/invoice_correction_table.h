#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/content/old/part/correction_totals.h"
#include "core/content/old/part/extended_invoice_correction_item.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/publishing.h"

namespace Zendra::Api::Proto::Invoicing {
class InvoiceCorrectionTable;
}

namespace core::zendra::content::old::part {

// The lines and totals of the universal correction document. Lines added
// while ManualInitialization is false are subscribed, and their changes
// update the totals while it stays false (CorrectionTotals). Always owned
// by a std::shared_ptr: it subscribes to its lines through one.
class InvoiceCorrectionTable : public utils::IItemSubscriber,
                               public CorrectionTotals::LineOwner,
                               public std::enable_shared_from_this<InvoiceCorrectionTable> {
 public:
  const std::vector<std::shared_ptr<ExtendedInvoiceCorrectionItem>>& GetItems() const { return Items; }
  const std::shared_ptr<TotalsDiff>& GetTotalsInc() const { return TotalsInc; }
  const std::shared_ptr<TotalsDiff>& GetTotalsDec() const { return TotalsDec; }
  bool GetManualInitialization() const { return ManualInitialization; }
  // Connects or disconnects no line already there.
  void SetManualInitialization(bool manual) { ManualInitialization = manual; }

  // Appends a new line and returns it. Unless ManualInitialization is true,
  // the line subscribes to its values before and after, then the table does;
  // a table not owned by a std::shared_ptr raises std::bad_weak_ptr and is
  // left as it was.
  std::shared_ptr<ExtendedInvoiceCorrectionItem> AddItem();
  // No lines.
  bool IsEmpty() const { return Items.empty(); }

  // Recomputes the totals' amount named by the field from every line.
  void OnItemChanged(const std::string& field) override;

  // The totals the message has, then one new line per entry through AddItem;
  // the message's totals and differences are taken as they are.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceCorrectionTable& message,
                        InvoiceCorrectionTable& table);
  // Each totals part that is not empty, then every line.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceCorrectionTable& message) const;

  std::vector<std::shared_ptr<ExtendedInvoiceCorrectionItem>> Items;
  std::shared_ptr<TotalsDiff> TotalsInc = std::make_shared<TotalsDiff>();
  std::shared_ptr<TotalsDiff> TotalsDec = std::make_shared<TotalsDiff>();
  bool ManualInitialization = false;

 private:
  // Line `index` changed the amount named by the field.
  void OnLineChanged(std::size_t index, const void* line, const std::string& field) override;

  CorrectionTotals totals_;
};

}  // namespace core::zendra::content::old::part

#pragma once

// The invoice table of the universal transfer document: its lines and totals.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto::Invoicing {
class InvoiceTable;
}

namespace core::zendra::content::old::part {

struct ExtendedInvoiceItem;

struct InvoiceTable {
  static constexpr std::uint32_t kTotalWithVatExcluded = 0x1;
  static constexpr std::uint32_t kVat = 0x2;
  static constexpr std::uint32_t kTotal = 0x4;
  static constexpr std::uint32_t kTotalNet = 0x8;

  // Appends the message's lines, then copies each total it has with its bit.
  static void FromProto(const Zendra::Api::Proto::Invoicing::InvoiceTable& message, InvoiceTable& table);
  // The totals whose bit is set, then every line.
  void ToProto(Zendra::Api::Proto::Invoicing::InvoiceTable& message) const;

  // No total set and no lines.
  bool IsEmpty() const { return presence == 0 && Items.empty(); }

  std::vector<std::shared_ptr<ExtendedInvoiceItem>>& GetItems() { return Items; }
  const std::vector<std::shared_ptr<ExtendedInvoiceItem>>& GetItems() const { return Items; }
  const std::string& GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }
  const std::string& GetVat() const { return Vat; }
  const std::string& GetTotal() const { return Total; }
  const std::string& GetTotalNet() const { return TotalNet; }

  // Doubles are written with two decimals kept (100 stores "100.00").
  void SetTotalWithVatExcluded(std::string text) { Set(TotalWithVatExcluded, std::move(text), kTotalWithVatExcluded); }
  void SetTotalWithVatExcluded(double value);
  void SetVat(std::string text) { Set(Vat, std::move(text), kVat); }
  void SetVat(double value);
  void SetTotal(std::string text) { Set(Total, std::move(text), kTotal); }
  void SetTotal(double value);
  void SetTotalNet(std::string text) { Set(TotalNet, std::move(text), kTotalNet); }
  // Eleven decimals, trailing zeros dropped (100 stores "100").
  void SetTotalNet(double value);

  // Appends a new empty line and returns it.
  std::shared_ptr<ExtendedInvoiceItem> AddItem();

  std::uint32_t presence = 0;
  std::vector<std::shared_ptr<ExtendedInvoiceItem>> Items;
  std::string TotalWithVatExcluded;
  std::string Vat;
  std::string Total;
  std::string TotalNet;

 private:
  void Set(std::string& field, std::string text, std::uint32_t bit) {
    field = std::move(text);
    presence |= bit;
  }
};

}  // namespace core::zendra::content::old::part

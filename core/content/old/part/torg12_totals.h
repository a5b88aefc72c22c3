#pragma once

// The totals of a Torg-12 goods table. They follow every goods line they
// subscribed to while ManualInitialization is false; while it is true the
// lines' changes are ignored for good (switching back recomputes nothing)
// and the totals keep what is written into them.

#include <cstdint>
#include <string>

#include "core/content/old/part/torg_amount.h"
#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::part {

class Torg12Totals final : public utils::ISubscriber {
 public:
  // "total", "parcelsQuantity", "vat", "totalWithVatExcluded",
  // "grossQuantity" and "quantity" add the difference to their total.
  void OnPublished(const std::string& field, double value) override;
  // The same for the amount a name stands for.
  void Add(TorgAmount amount, double difference);

  bool GetManualInitialization() const { return ManualInitialization; }
  std::int32_t GetParcelsQuantity() const { return ParcelsQuantity; }
  double GetGrossQuantity() const { return GrossQuantity; }
  double GetQuantity() const { return Quantity; }
  double GetVat() const { return Vat; }
  double GetTotal() const { return Total; }
  double GetTotalWithVatExcluded() const { return TotalWithVatExcluded; }

  void SetManualInitialization(bool value) { ManualInitialization = value; }
  void SetParcelsQuantity(std::int32_t value) { ParcelsQuantity = value; }
  void SetGrossQuantity(double value) { GrossQuantity = value; }
  void SetQuantity(double value) { Quantity = value; }
  void SetVat(double value) { Vat = value; }
  void SetTotal(double value) { Total = value; }
  void SetTotalWithVatExcluded(double value) { TotalWithVatExcluded = value; }

 private:
  bool ManualInitialization = false;
  std::int32_t ParcelsQuantity = 0;
  double GrossQuantity = 0;
  double Quantity = 0;
  double Vat = 0;
  double Total = 0;
  double TotalWithVatExcluded = 0;
};

inline void Torg12Totals::Add(TorgAmount amount, double difference) {
  if (ManualInitialization) return;
  switch (amount) {
    case TorgAmount::Total:
      Total += difference;
      break;
    case TorgAmount::ParcelsQuantity:
      ParcelsQuantity = AddParcels(ParcelsQuantity, difference);
      break;
    case TorgAmount::Vat:
      Vat += difference;
      break;
    case TorgAmount::TotalWithVatExcluded:
      TotalWithVatExcluded += difference;
      break;
    case TorgAmount::GrossQuantity:
      GrossQuantity += difference;
      break;
    case TorgAmount::Quantity:
      Quantity += difference;
      break;
  }
}

}  // namespace core::zendra::content::old::part

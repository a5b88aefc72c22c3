#pragma once

// The figures of a Torg-12 waybill as a whole, with their texts in words.
// It follows every goods line it subscribed to (total, parcels, gross and net
// quantities) and has no switch: it always accumulates, also on top of
// values written into it directly.

#include <cstdint>
#include <string>

#include "core/content/old/part/torg_amount.h"
#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::part {

class Torg12Commons final : public utils::ISubscriber {
 public:
  // "total", "parcelsQuantity", "grossQuantity" and "quantity" add the
  // difference to their sum; other names change nothing.
  void OnPublished(const std::string& field, double value) override;
  // The same for the amount a name stands for.
  void Add(TorgAmount amount, double difference);

  double GetTotalGrossQuantity() const { return TotalGrossQuantity; }
  double GetTotalQuantity() const { return TotalQuantity; }
  double GetTotalSum() const { return TotalSum; }
  std::int32_t GetTotalParcelsQuantity() const { return TotalParcelsQuantity; }
  const std::string& GetTotalParcelsQuantityInWords() const { return TotalParcelsQuantityInWords; }
  const std::string& GetTotalGrossQuantityInWords() const { return TotalGrossQuantityInWords; }
  const std::string& GetTotalQuantityInWords() const { return TotalQuantityInWords; }
  const std::string& GetTotalSumInWords() const { return TotalSumInWords; }

  void SetTotalGrossQuantity(double value) { TotalGrossQuantity = value; }
  void SetTotalQuantity(double value) { TotalQuantity = value; }
  void SetTotalSum(double value) { TotalSum = value; }
  void SetTotalParcelsQuantity(std::int32_t value) { TotalParcelsQuantity = value; }
  void SetTotalParcelsQuantityInWords(std::string text) { TotalParcelsQuantityInWords = std::move(text); }
  void SetTotalGrossQuantityInWords(std::string text) { TotalGrossQuantityInWords = std::move(text); }
  void SetTotalQuantityInWords(std::string text) { TotalQuantityInWords = std::move(text); }
  void SetTotalSumInWords(std::string text) { TotalSumInWords = std::move(text); }

 private:
  double TotalGrossQuantity = 0;
  double TotalQuantity = 0;
  double TotalSum = 0;
  std::int32_t TotalParcelsQuantity = 0;
  std::string TotalParcelsQuantityInWords;
  std::string TotalGrossQuantityInWords;
  std::string TotalQuantityInWords;
  std::string TotalSumInWords;
};

inline void Torg12Commons::Add(TorgAmount amount, double difference) {
  switch (amount) {
    case TorgAmount::Total:
      TotalSum += difference;
      break;
    case TorgAmount::ParcelsQuantity:
      TotalParcelsQuantity = AddParcels(TotalParcelsQuantity, difference);
      break;
    case TorgAmount::GrossQuantity:
      TotalGrossQuantity += difference;
      break;
    case TorgAmount::Quantity:
      TotalQuantity += difference;
      break;
    case TorgAmount::TotalWithVatExcluded:
    case TorgAmount::Vat:
      break;
  }
}

}  // namespace core::zendra::content::old::part

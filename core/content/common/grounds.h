#pragma once

// The grounds of a title: the document on which an operation rests.

#include <cstdint>
#include <string>

#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class GroundInfo;
}

namespace core::zendra::content::old::part {

// One ground of a newer title; each setter sets its field's presence bit.
class GroundInfo {
 public:
  static constexpr std::uint32_t kName = 1;
  static constexpr std::uint32_t kNumber = 2;
  static constexpr std::uint32_t kDate = 4;
  static constexpr std::uint32_t kInfo = 8;

  const std::string& GetName() const { return Name; }
  const std::string& GetNumber() const { return Number; }
  const core::utils::DateTime& GetDate() const { return Date; }
  const std::string& GetInfo() const { return Info; }
  void SetName(std::string text) { Set(Name, kName, std::move(text)); }
  void SetNumber(std::string text) { Set(Number, kNumber, std::move(text)); }
  void SetDate(const core::utils::DateTime& date) {
    Date = date;
    presence |= kDate;
  }
  void SetInfo(std::string text) { Set(Info, kInfo, std::move(text)); }

  // Each field the message has, with its bit; the date by DateTime(text, 0).
  static void FromProto(const Zendra::Api::Proto::Invoicing::GroundInfo& message, GroundInfo& ground);
  // Each field whose bit is set; the date as its text whatever its value.
  // Owners send every ground of a list: there is no emptiness test.
  void ToProto(Zendra::Api::Proto::Invoicing::GroundInfo& message) const;

  std::uint32_t presence = 0;
  std::string Name;
  std::string Number;
  core::utils::DateTime Date;
  std::string Info;

 private:
  void Set(std::string& field, std::uint32_t bit, std::string text) {
    field = std::move(text);
    presence |= bit;
  }
};

// The ground of a Torg-12 seller title; an empty text is an absent one.
struct Grounds {
  std::string Name;
  std::string Number;
  core::utils::DateTime Date;
};

}  // namespace core::zendra::content::old::part

#pragma once

// A country of origin with its customs declaration, on a line of the
// universal transfer document's table.

#include <cstdint>
#include <string>
#include <utility>

namespace Zendra::Api::Proto::Invoicing {
class CustomsDeclaration;
}

namespace core::zendra::content::old::part {

struct CustomDeclaration {
  static constexpr std::uint32_t kCountryCode = 0x1;
  static constexpr std::uint32_t kDeclarationNumber = 0x2;

  // Copies each field the message has, with its bit.
  static void FromProto(const Zendra::Api::Proto::Invoicing::CustomsDeclaration& message,
                        CustomDeclaration& declaration);
  // The fields whose bit is set.
  void ToProto(Zendra::Api::Proto::Invoicing::CustomsDeclaration& message) const;

  const std::string& GetCountryCode() const { return CountryCode; }
  const std::string& GetDeclarationNumber() const { return DeclarationNumber; }

  void SetCountryCode(std::string text) {
    CountryCode = std::move(text);
    presence |= kCountryCode;
  }
  void SetDeclarationNumber(std::string text) {
    DeclarationNumber = std::move(text);
    presence |= kDeclarationNumber;
  }

  std::uint32_t presence = 0;
  std::string CountryCode;
  std::string DeclarationNumber;
};

}  // namespace core::zendra::content::old::part

#pragma once

#include <memory>
#include <string>

#include "core/content/common/address.h"

namespace Zendra::Api::Proto::Invoicing {
class OrganizationInfo;
}

namespace core::zendra::content::old::part {

// The organization details of the older titles (seller, buyer, shipper,
// consignee, payer, ...). An empty text is an absent one.
struct OrganizationInfo {
  // Department, Okdp and FnsParticipantId are not looked at; Kpp and Okopf
  // only for a legal entity.
  bool IsEmpty() const;
  // The non-empty texts (Kpp and Okopf never for a sole proprietor), the flag
  // always, the address only when it is not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::OrganizationInfo& message) const;

  bool IsSoleProprietor = false;
  std::shared_ptr<common::Address> Address = std::make_shared<common::Address>();
  std::string Name;
  std::string Inn;
  std::string Kpp;
  std::string Okopf;
  std::string BankAccountNumber;
  std::string BankName;
  std::string BankId;
  std::string Phone;
  std::string Fax;
  std::string Okpo;
  // Only the shipper of a Torg-12 seller title fills these two.
  std::string Department;
  std::string Okdp;
  std::string FnsParticipantId;
};

}  // namespace core::zendra::content::old::part

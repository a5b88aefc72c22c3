#pragma once

// The seller title of an act of works done, older format.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/content/common/attorney.h"
#include "core/content/common/official.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/signer.h"
#include "core/content/old/part/act_item.h"
#include "foundation/core/utils/datetime.h"

namespace Zendra::Api::Proto::Invoicing {
class AcceptanceCertificateSellerTitleInfo;
}

namespace core::zendra::content::old {

// The three totals start at 0, not absent. BuyerBoxId is never read from XML.
struct ActSellerTitle {
  // Bytes that do not parse raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; number
  // and converter errors propagate and the half-read title is dropped.
  static std::unique_ptr<ActSellerTitle> FromXml(const void* data, std::size_t size);
  // Fills this title from each "Документ" in turn.
  void ReadXml(const void* data, std::size_t size);

  // The date always (also 0001-01-01), the buyer's box always, one work
  // description always; parts only when not empty. With items the totals of
  // the description are the sums of the items that carry each amount, the
  // stored total standing in when none does; without items the total is 0.
  std::unique_ptr<Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo> ToProto() const;
  // The same into a fresh `message`, which may live on an arena.
  void ToProto(Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo& message) const;

  core::utils::DateTime& GetDate() { return Date; }
  core::utils::DateTime& GetWorkStartDate() { return WorkStartDate; }
  core::utils::DateTime& GetWorkEndDate() { return WorkEndDate; }
  core::utils::DateTime& GetSignatureDate() { return SignatureDate; }
  double& GetTotalWithVatExcluded() { return TotalWithVatExcluded; }
  double& GetVat() { return Vat; }
  double& GetTotal() { return Total; }
  std::string& GetTitle() { return Title; }
  std::string& GetNumber() { return Number; }
  std::string& GetAdditionalInfo() { return AdditionalInfo; }
  std::shared_ptr<part::OrganizationInfo>& GetSeller() { return Seller; }
  std::string& GetBuyerBoxId() { return BuyerBoxId; }
  std::shared_ptr<common::Official>& GetOfficial() { return Official; }
  std::shared_ptr<part::Attorney>& GetAttorney() { return Attorney; }
  std::shared_ptr<common::Signer>& GetSigner() { return Signer; }
  std::vector<std::shared_ptr<part::ActItem>>& GetItems() { return Items; }

  core::utils::DateTime Date;
  core::utils::DateTime WorkStartDate;
  core::utils::DateTime WorkEndDate;
  core::utils::DateTime SignatureDate;
  double TotalWithVatExcluded = 0.0;
  double Vat = 0.0;
  double Total = 0.0;
  std::string Title;
  std::string Number;
  std::string AdditionalInfo;
  std::shared_ptr<part::OrganizationInfo> Seller = std::make_shared<part::OrganizationInfo>();
  std::string BuyerBoxId;
  std::shared_ptr<common::Official> Official = std::make_shared<common::Official>();
  std::shared_ptr<part::Attorney> Attorney = std::make_shared<part::Attorney>();
  std::shared_ptr<common::Signer> Signer = std::make_shared<common::Signer>();
  std::vector<std::shared_ptr<part::ActItem>> Items;
};

}  // namespace core::zendra::content::old

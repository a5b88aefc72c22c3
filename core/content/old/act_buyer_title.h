#pragma once

// The buyer title of an act of works done, older format.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/content/common/attorney.h"
#include "core/content/common/official.h"
#include "core/content/common/signer.h"
#include "foundation/core/utils/datetime.h"

namespace core::zendra::content::old {

// The presence mask tells which of the complaints, the additional
// information and the signature date were given; the getters return the
// stored value whatever it says.
class ActBuyerTitle {
 public:
  static constexpr std::uint32_t kComplaints = 0x1;
  static constexpr std::uint32_t kAdditionalInfo = 0x2;
  static constexpr std::uint32_t kSignatureDate = 0x4;

  // Bytes that do not parse raise E_ZENDRA_OBJECT_SCHEME_PARSE_XML; converter
  // errors propagate and the half-read title is dropped.
  static std::unique_ptr<ActBuyerTitle> FromXml(const void* data, std::size_t size);
  void ReadXml(const void* data, std::size_t size);

  std::uint32_t GetPresence() const { return presence; }
  const std::string& GetComplaints() const { return Complaints; }
  const std::string& GetAdditionalInfo() const { return AdditionalInfo; }
  const core::utils::DateTime& GetSignatureDate() const { return SignatureDate; }
  const std::shared_ptr<common::Official>& GetOfficial() const { return Official; }
  const std::shared_ptr<part::Attorney>& GetAttorney() const { return Attorney; }
  const std::shared_ptr<common::Signer>& GetSigner() const { return Signer; }

  void SetComplaints(std::string text) {
    Complaints = std::move(text);
    presence |= kComplaints;
  }
  void SetAdditionalInfo(std::string text) {
    AdditionalInfo = std::move(text);
    presence |= kAdditionalInfo;
  }
  void SetSignatureDate(const core::utils::DateTime& date) {
    SignatureDate = date;
    presence |= kSignatureDate;
  }

 private:
  std::uint32_t presence = 0;
  std::string Complaints;
  std::string AdditionalInfo;
  core::utils::DateTime SignatureDate;
  std::shared_ptr<common::Official> Official = std::make_shared<common::Official>();
  std::shared_ptr<part::Attorney> Attorney = std::make_shared<part::Attorney>();
  std::shared_ptr<common::Signer> Signer = std::make_shared<common::Signer>();
};

}  // namespace core::zendra::content::old

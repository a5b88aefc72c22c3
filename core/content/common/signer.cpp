#include "core/content/common/signer.h"

#include "core/content/common/official_fields.h"
#include "crypto/certificate.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::common {

namespace {
// A natural person's INN has 12 digits, a legal entity's 10.
bool IsSoleProprietorInn(const std::string& inn) { return inn.size() > 10; }
}  // namespace

// Each signer gets its own copy of the placeholder name, so that editing one
// box's default signer leaves every other one as it was.
Signer::Signer(std::string inn) {
  const common::Official& placeholder = PlaceholderOfficial();
  Official->FullName = std::make_shared<common::FullName>(*placeholder.FullName);
  Official->JobTitle = placeholder.JobTitle;
  IsSoleProprietor = IsSoleProprietorInn(inn);
  Inn = std::move(inn);
}

Signer::Signer(std::shared_ptr<core::utils::crypto::Certificate> certificate, std::string inn)
    : Certificate(std::move(certificate)) {
  Official = common::Official::FromCertificateSubject(Certificate->GetSubject());
  IsSoleProprietor = IsSoleProprietorInn(inn);
  Inn = std::move(inn);
  if (*IsSoleProprietor) Official->SetJobTitle("индивидуальный предприниматель");
}

bool Signer::IsEmpty() const {
  return !SoleProprietorRegistrationCertificate && !Inn && !IsSoleProprietor && Official->IsEmpty();
}

void Signer::ToProto(Zendra::Api::Proto::Invoicing::Signer& message) const {
  if (Certificate) {
    std::vector<std::byte> der = Certificate->GetRawData();
    message.set_signercertificate(reinterpret_cast<const char*>(der.data()), der.size());
    return;
  }
  auto& details = *message.mutable_signerdetails();
  if (Inn) details.set_inn(*Inn);
  if (SoleProprietorRegistrationCertificate) details.set_soleproprietorregistrationcertificate(*SoleProprietorRegistrationCertificate);
  WriteOfficialFields(*Official, details);
}

}  // namespace core::zendra::content::common

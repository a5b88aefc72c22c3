/*
 * Serializes officials through the field writer shared with signer details, builds one from a
 * certificate subject, and keeps a placeholder name and a placeholder official as statics built on
 * first use.
 */
#include "core/content/common/official.h"

#include "core/content/common/official_fields.h"
#include "crypto/certificate.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::common {

bool Official::IsEmpty() const { return FullName->IsEmpty() && !JobTitle; }

void Official::ToProto(Zendra::Api::Proto::Invoicing::Official& message) const { WriteOfficialFields(*this, message); }

std::shared_ptr<Official> Official::FromCertificateSubject(const core::utils::crypto::CertificateOwnerInfo& subject) {
  auto official = std::make_shared<Official>();
  official->FullName = common::FullName::FromText(subject.Name);
  // An empty subject job title becomes an engaged "-", so an official made here never counts as
  // empty.
  official->SetJobTitle(subject.JobTitle.empty() ? std::string("-") : subject.JobTitle);
  return official;
}

const FullName& PlaceholderFullName() {
  // Built once on the first call; the language runs this initialization only once, even across
  // threads.
  static const FullName name = [] {
    common::FullName placeholder;
    placeholder.SetSurname("Иванов");
    placeholder.SetFirstName("Иван");
    placeholder.SetPatronymic("Иванович");
    return placeholder;
  }();
  return name;
}

const Official& PlaceholderOfficial() {
  static const Official official = [] {
    Official placeholder;
    // Copied, so the placeholder official does not share the name object returned by
    // PlaceholderFullName.
    placeholder.FullName = std::make_shared<common::FullName>(PlaceholderFullName());
    placeholder.SetJobTitle("Тестовая должность");
    return placeholder;
  }();
  return official;
}

}  // namespace core::zendra::content::common

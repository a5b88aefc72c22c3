#pragma once

// What a box posts as a signer's extended details: the details, for one
// certificate and one document title type.

#include <memory>
#include <string>

#include "core/content/common/extended_signer_details.h"

namespace Zendra::Api::Proto::Invoicing::Signers {
class ExtendedSignerDetailsToPost;
}

namespace core::zendra::api {

class ExtendedSignerDetailsToSet {
 public:
  // The title types the service keeps no details for: Absent and UNKNOWN.
  static constexpr int kAbsentTitle = -1;
  static constexpr int kUnknownTitle = 14;

  int GetDocumentTitleType() const { return DocumentTitleType; }
  // Raises E_ZENDRA_CLIENT_UNSUPPORTED_DOCUMENT_TITLE_TYPE for -1 and 14 and
  // keeps the stored type.
  void SetDocumentTitleType(int documentTitleType);
  // The engaged texts of Details and its three numbers.
  void ToProto(Zendra::Api::Proto::Invoicing::Signers::ExtendedSignerDetailsToPost& message) const;

  std::string CertificateThumbprint;
  std::shared_ptr<content::common::ExtendedSignerDetails> Details =
      std::make_shared<content::common::ExtendedSignerDetails>();
  // Never set, it stays UNKNOWN, and a post asks with it: the service decides.
  int DocumentTitleType = kUnknownTitle;
};

}  // namespace core::zendra::api

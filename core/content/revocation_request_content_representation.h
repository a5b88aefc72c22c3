#pragma once

#include <memory>
#include <string>

#include "core/content/common/signer.h"

namespace Zendra::Api::Proto::Invoicing {
class RevocationRequestInfo;
}

namespace core::zendra::content::representation {

// The content of a revocation offer, from which the service generates the
// offer's XML: a comment and the signer.
class RevocationRequestContentRepresentation {
 public:
  static std::unique_ptr<RevocationRequestContentRepresentation> Create();

  // An empty comment and a new signer whose official has an empty name.
  RevocationRequestContentRepresentation();

  // The comment unless empty; the signer unless it is empty by its own test.
  void ToProto(Zendra::Api::Proto::Invoicing::RevocationRequestInfo& message) const;

  std::string Comment;
  std::shared_ptr<common::Signer> Signer;
};

}  // namespace core::zendra::content::representation

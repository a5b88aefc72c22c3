#pragma once

// The signer block that generation requests of reply documents (receipts,
// refusals to sign, requests for correction) carry: a tree of the schema
// the program carries, filled from the reply's signer and written as XML.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/representation/xml_representation.h"

namespace core::utils::crypto {
class Certificate;
}

namespace core::zendra::content::representation {

// The carried schema: ASCII text whose declaration names windows-1251.
extern const char kSignerSchema[];
extern const std::size_t kSignerSchemaLength;

// The empty tree of the carried schema, built on the first call in the
// process (concurrent first callers wait for it) and kept; callers fill
// Clones of it.
const xsd::XmlRepresentation& SignerRepresentation();

struct ReplySigner {
  // The power of attorney the block names. A power of attorney to attach
  // that is empty or sent as a file (sending type 2) is not written at all,
  // so it has no value here.
  struct PowerOfAttorney {
    bool useDefault = false;
    // Written only when the default one is not used.
    std::string registrationNumber;
    std::string issuerInn;
  };

  std::shared_ptr<utils::crypto::Certificate> certificate;
  std::string jobTitle;
  std::optional<PowerOfAttorney> powerOfAttorney;

  // With a certificate: its thumbprint, the job title as "Position" with
  // source "Certificate", and the power of attorney when there is one.
  // Without: the fixed test names in "Fio" and source "Manual"; no power of
  // attorney.
  std::vector<std::byte> ToXml() const;
};

}  // namespace core::zendra::content::representation

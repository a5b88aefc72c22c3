#pragma once

#include <cstddef>
#include <vector>

#include "core/domain/power_of_attorney/poa_id.h"

namespace Zendra::Api::Proto::PowersOfAttorney {
class PowerOfAttorneyContentV2;
}
namespace core::utils::fs {
class File;
}

namespace core::zendra::power_of_attorney {

// A power of attorney's XML and its detached signature, under its id.
struct PowerOfAttorneyContent {
  PowerOfAttorneyContent(POAId id, std::vector<std::byte> content, std::vector<std::byte> signature);
  // Content and signature empty.
  explicit PowerOfAttorneyContent(POAId id);
  // The message's default id (empty texts) when it has none.
  explicit PowerOfAttorneyContent(const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyContentV2& message);

  // Writes the content as the whole file, then the signature as the whole
  // file named like it with ".sgn" added, in the same directory. A failed
  // second write leaves the first file written.
  void Save(const core::utils::fs::File& file) const;

  POAId id;
  std::vector<std::byte> content;
  std::vector<std::byte> signature;
};

}  // namespace core::zendra::power_of_attorney

#pragma once

// One fuzz input for the schema builder and the representation reader: the
// bytes are built as a schema, and the same bytes fill the carried signer
// tree and, when they built, their own tree, which is then written back.
// Failures that hostile input may cause are expected and swallowed; anything
// else (a crash, a sanitizer report, an unexpected exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "core/content/representation/reply_signer.h"
#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/liberror/exception.h"

inline void RunRepresentationFuzzInput(const uint8_t* data, size_t size) {
  namespace xsd = core::zendra::content::representation::xsd;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  auto fill = [&](xsd::XmlRepresentation& tree) {
    try {
      xsd::XmlRepresentation::FillFromXml(bytes, tree);
      (void)tree.ToXml();
    } catch (const core::utils::exception::Exception&) {
    } catch (const liberror::Exception&) {  // text the converter cannot read
    }
  };

  const auto signer = core::zendra::content::representation::SignerRepresentation().Clone();
  fill(*signer);
  try {
    const auto tree = xsd::BuildRepresentationFromXsd(bytes);
    fill(*tree->Clone());
  } catch (const core::utils::exception::Exception&) {
  } catch (const std::invalid_argument&) {  // a maxOccurs that is no number
  } catch (const std::out_of_range&) {
  }
}

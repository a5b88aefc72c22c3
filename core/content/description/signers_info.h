#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Zendra::Api::Proto::Documents::Types {
class SignerInfoV2;
}

namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}

namespace core::zendra::document::description {

// Which signers one title of the type catalogue takes, and a cache of the
// title's signers XSD. The cache is filled by the box context from any thread
// that needs it, so it is guarded; the first bytes stored stay for the life of
// the record, because views of them may already be held elsewhere.
class SignersInfo {
 public:
  // Positions of SignerKinds; position 0 is never set.
  static constexpr std::size_t kSigner = 1;
  static constexpr std::size_t kExtendedSigner = 2;
  static constexpr std::size_t kDynamicSigner = 3;

  explicit SignersInfo(const Zendra::Api::Proto::Documents::Types::SignerInfoV2& message);

  SignersInfo(const SignersInfo&) = delete;
  SignersInfo& operator=(const SignersInfo&) = delete;

  const std::string& GetSignersXsdUrl() const { return signersXsdUrl; }
  const std::bitset<4>& GetSignerKinds() const { return signerKinds; }
  std::int32_t GetDocumentTitleType() const { return documentTitleType; }
  std::int32_t GetSignerType() const { return signerType; }

  bool HasSignersXsd() const;
  // Stores the schema bytes unless some are stored already; bytes once stored
  // are never replaced, so every view handed out stays valid.
  void SetSignersXsd(std::vector<std::byte>&& bytes);
  // A view of the stored bytes, valid while this record lives; empty when none.
  std::span<const std::byte> GetSignersXsd() const;

 private:
  std::string signersXsdUrl;
  std::bitset<4> signerKinds;
  std::int32_t documentTitleType;
  std::int32_t signerType;

  mutable std::mutex lock;
  std::vector<std::byte> signersXsd;
  // Filled by the XSD representation code (HasSignersRepresentation,
  // SetSignersRepresentation, CloneSignersRepresentation come with it).
  std::shared_ptr<content::representation::xsd::XmlRepresentation> signersRepresentation;
};

}  // namespace core::zendra::document::description

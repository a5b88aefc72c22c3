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
// the record once a tree is built from them, because views of them may then
// be held elsewhere.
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
  // Replaces the schema bytes unless a tree is stored: bytes that did not
  // build are replaced by the next download, and bytes with a tree are kept
  // for the life of the record, since views of them are handed out only then.
  void SetSignersXsd(std::vector<std::byte>&& bytes);
  // A view of the stored bytes, valid while this record lives; empty when none.
  std::span<const std::byte> GetSignersXsd() const;

  bool HasSignersRepresentation() const;
  void SetSignersRepresentation(std::shared_ptr<content::representation::xsd::XmlRepresentation> representation);
  // A Clone of the stored tree; callers test HasSignersRepresentation first
  // (an empty pointer when there is none).
  std::shared_ptr<content::representation::xsd::XmlRepresentation> CloneSignersRepresentation() const;

 private:
  std::string signersXsdUrl;
  std::bitset<4> signerKinds;
  std::int32_t documentTitleType;
  std::int32_t signerType;

  mutable std::mutex lock;
  std::vector<std::byte> signersXsd;
  // The empty tree built from signersXsd; never filled itself.
  std::shared_ptr<content::representation::xsd::XmlRepresentation> signersRepresentation;
};

}  // namespace core::zendra::document::description
